// Serves generated PHP pages with PHP's own web server and with Apache and mod_php, as
// publishers' hosts run them, on the loopback interface, and checks where each one
// really sends the visitor.

#include "ApacheServer.h"
#include "Files.h"
#include "HttpGet.h"
#include "Needs.h"
#include "Page.h"
#include "PhpServer.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The fixture owns one temporary document root that both servers are started on, so a page written
// once can be fetched through either port; each test row picks its server by the "server" string.
class tst_PhpPage : public QObject
{
    Q_OBJECT

private slots:
    // PHP's server must start or the whole case fails, but Apache's failure text is only stored,
    // and each Apache row then passes it to BREVASTO_NEEDS.
    void initTestCase();

    void redirectsToTheLink_data();
    void redirectsToTheLink();
    void options_data();
    void options();
    void tags_data();
    void tags();
    void forwardQuery_data();
    void forwardQuery();

private:
    // Adds the link rows for one server name. It is called once for "php -S" and once for
    // "apache", so each row's name starts with the server, e.g. "apache, plain".
    static void addRows(const QString &server);
    // Makes the PHP page of a link, puts it on the server and asks for it with `query`.
    Response visit(const QString &server, const QByteArray &link, const brevasto::PageOptions &options = {},
                   const QByteArray &query = {});

    // Both servers serve this directory, and visit writes every page into it.
    QTemporaryDir m_root;
    PhpServer m_php;
    ApacheServer m_apache;
    // Empty when Apache started; otherwise the message each Apache row gives BREVASTO_NEEDS.
    QString m_apacheFailure;
    // Numbers the page files so each visit writes a new one (go1.php, go2.php, ...) and never
    // reads a page another row wrote.
    int m_pages = 0;
};

void tst_PhpPage::initTestCase()
{
    QVERIFY(m_root.isValid());
    BREVASTO_NEEDS(!QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty(),
                   "php is not installed (Debian package php-cli)");
    const QString failure = m_php.start(m_root.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_apacheFailure = m_apache.start(m_root.path());
}

Response tst_PhpPage::visit(const QString &server, const QByteArray &link,
                            const brevasto::PageOptions &options, const QByteArray &query)
{
    // The link is passed as a view of exactly link.size() bytes, so its length comes from the
    // array and not from a terminating NUL.
    const std::string page = brevasto::PageText(brevasto::MakePage(
        brevasto::PageType::Php, std::string_view(link.constData(), std::size_t(link.size())), options));
    // Pre-increment, so the first page is go1.php.
    const QString name = QStringLiteral("go%1.php").arg(++m_pages);
    WriteFile(m_root.filePath(name), QByteArray::fromStdString(page));
    // Any server string other than "apache" goes to PHP's port. The query is appended as it is, so
    // it must carry its own "?": "?sub=9" requests "/go3.php?sub=9", and an empty query requests
    // just "/go3.php".
    return Get(server == u"apache"_s ? m_apache.port() : m_php.port(), "/" + name.toLatin1() + query);
}

void tst_PhpPage::redirectsToTheLink_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("expected");
    for (const QString &server : {u"php -S"_s, u"apache"_s})
        addRows(server);
}

void tst_PhpPage::addRows(const QString &server)
{
    // Returns the new row with the server already streamed in, so each row below adds only the
    // link and the expected Location.
    const auto newRow = [&server](const char *name) -> QTestData & {
        return QTest::addRow("%s, %s", qPrintable(server), name) << server;
    };

    const QByteArray shop = "http://shop.example/"_ba;
    const QByteArray longLink = shop + QByteArray(8192, 'a') + "?b="_ba + QByteArray(200, 'c');

    newRow("plain") << shop + "item/42"_ba << shop + "item/42"_ba;
    newRow("query and fragment") << shop + "p?id=7&ref=a%20b#top"_ba << shop + "p?id=7&ref=a%20b#top"_ba;
    newRow("double quote") << shop + R"(a"b"")"_ba << shop + R"(a"b"")"_ba;
    newRow("dollar") << shop + "?x=$HOME&y=$_GET[1]&z=$"_ba << shop + "?x=$HOME&y=$_GET[1]&z=$"_ba;
    newRow("braced dollar") << shop + "{$x}/${y}/{${'z'}}"_ba << shop + "{$x}/${y}/{${'z'}}"_ba;
    newRow("backslash") << shop + R"(a\b\\c\x41\n\"\)"_ba << shop + R"(a\b\\c\x41\n\"\)"_ba;
    newRow("apostrophe") << shop + "it's"_ba << shop + "it's"_ba;
    newRow("blanks inside") << shop + "a b  c"_ba << shop + "a b  c"_ba;
    // Tab, CR and LF inside the link are dropped, not encoded: "shop.\texample" becomes
    // "shop.example" and "a\r\nb\nc\rd" becomes "abcd".
    newRow("tab and line breaks inside") << "http://shop.\texample/a\r\nb\nc\rd"_ba << shop + "abcd"_ba;
    // Other control bytes are percent-encoded in upper case (0x1B gives %1B). The literal is split
    // after each escape because \x takes every following hex digit, and "b" and "c" are hex
    // digits.
    newRow("other controls inside") << shop
                                           + "a\x01"
                                             "b\x1b"
                                             "c\x7f"_ba
                                    << shop + "a%01b%1Bc%7F"_ba;
    // Blanks, tabs and line breaks at either end are trimmed, leaving shop + "x".
    newRow("blanks and tabs around") << " \t  "_ba + shop + "x \t\t \r\n"_ba << shop + "x"_ba;
    // A UTF-8 no-break space at the ends is kept, unlike the ASCII blanks trimmed in the row
    // above.
    newRow("no-break space at both ends") << "\xC2\xA0"_ba + shop + "\xC2\xA0"_ba
                                          << "\xC2\xA0"_ba + shop + "\xC2\xA0"_ba;
    // Non-ASCII bytes pass through unencoded. The literal is split again so that "e" is not read
    // as a further hex digit of the preceding escape.
    newRow("non-ASCII") << shop
                               + "gr\xC3\xB6\xC3\x9F"
                                 "e/\xE6\x97\xA5\xE6\x9C\xAC?q=\xC3\xA9"_ba
                        << shop
                               + "gr\xC3\xB6\xC3\x9F"
                                 "e/\xE6\x97\xA5\xE6\x9C\xAC?q=\xC3\xA9"_ba;
    // Wherever "0url0" stands in the link (start, middle, end, after one character, twice), it
    // must come back unchanged.
    newRow("placeholder at the start") << "0url0"_ba + shop << "0url0"_ba + shop;
    newRow("placeholder in the middle") << "http://a/0url0/b"_ba
                                        << "http://a/0url0/b"_ba;
    newRow("placeholder at the end") << shop + "b0url0"_ba << shop + "b0url0"_ba;
    newRow("placeholder after one character") << "x0url0"_ba
                                              << "x0url0"_ba;
    newRow("placeholder twice at the start") << "0url00url0x"_ba
                                             << "0url00url0x"_ba;
    newRow("8 KB long") << longLink << longLink;
    // An empty link still gets a 302 with a single Location header, and that header is empty.
    newRow("empty") << QByteArray() << QByteArray();
    // These two three-byte sequences are percent-encoded byte by byte, unlike the non-ASCII row
    // above, which is left as it is.
    newRow("line separators") << shop
                                     + "a\xE2\x80\xA8"
                                       "b\xE2\x80\xA9"
                                       "c"_ba
                              << shop + "a%E2%80%A8b%E2%80%A9c"_ba;
    // A link of blanks only trims down to nothing and gives the same empty Location as the "empty"
    // row.
    newRow("blanks only") << "  \t "_ba << QByteArray();
}

void tst_PhpPage::redirectsToTheLink()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, expected);

    if (server == u"apache"_s)
        BREVASTO_NEEDS(m_apacheFailure.isEmpty(), qPrintable(m_apacheFailure));

    const Response response = visit(server, link);
    // On a wrong status the failure message shows the first 2000 bytes of the raw response.
    QVERIFY2(response.status == 302, response.raw.left(2000).constData());
    // Exactly one Location header is expected; a duplicated one would make the size 2.
    QCOMPARE(response.locations.size(), 1);
    QCOMPARE(response.locations.first(), expected);
}

void tst_PhpPage::options_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<bool>("noindex");
    QTest::addColumn<int>("answered");
    QTest::addColumn<QByteArray>("cacheControl");

    for (const QString &server : {u"php -S"_s, u"apache"_s}) {
        const auto row = [&server](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", qPrintable(server), name) << server;
        };
        // Status 0 means no status was chosen, and the "defaults" row expects the answer to be
        // 302.
        row("defaults") << 0 << false << false << 302 << QByteArray();
        for (const int status : {301, 302, 303, 307, 308})
            row(QByteArray::number(status).constData()) << status << false << false << status << QByteArray();
        // With cache asked for, 302 and 307 answers carry "no-store", while 301 (and 308 in the
        // last row) carry "max-age=3600".
        row("cache, PHP's 302") << 0 << true << false << 302 << "no-store"_ba;
        row("cache, 307") << 307 << true << false << 307 << "no-store"_ba;
        row("cache, 301") << 301 << true << false << 301 << "max-age=3600"_ba;
        row("noindex") << 0 << false << true << 302 << QByteArray();
        row("everything, 308") << 308 << true << true << 308 << "max-age=3600"_ba;
    }
}

void tst_PhpPage::options()
{
    QFETCH(QString, server);
    QFETCH(int, status);
    QFETCH(bool, cache);
    QFETCH(bool, noindex);
    QFETCH(int, answered);
    QFETCH(QByteArray, cacheControl);

    if (server == u"apache"_s)
        BREVASTO_NEEDS(m_apacheFailure.isEmpty(), qPrintable(m_apacheFailure));

    // A link with the characters PHP and headers are touchy about.
    const QByteArray link = "http://shop.example/a\"b$c?d=1&e='f'"_ba;
    // The braced values fill the first three members of PageOptions in order; the query stays
    // empty.
    const Response response = visit(server, link, {status, cache, noindex});
    QVERIFY2(response.status == answered, response.raw.left(2000).constData());
    QCOMPARE(response.locations, QList<QByteArray>{link});
    QCOMPARE(response.headers.value("x-robots-tag"),
             noindex ? QList<QByteArray>{"noindex, nofollow"} : QList<QByteArray>());
    // Without an expected value the test checks only that no header equals "no-store". contains
    // compares whole list elements, so the header may be absent or carry anything else.
    if (cacheControl.isEmpty())
        QVERIFY(!response.headers.value("cache-control").contains("no-store"));
    else
        QCOMPARE(response.headers.value("cache-control"), QList<QByteArray>{cacheControl});
}

void tst_PhpPage::tags_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("php -S") << u"php -S"_s;
    QTest::newRow("apache") << u"apache"_s;
}

void tst_PhpPage::tags()
{
    QFETCH(QString, server);
    if (server == u"apache"_s)
        BREVASTO_NEEDS(m_apacheFailure.isEmpty(), qPrintable(m_apacheFailure));

    // The link's own parameters stay as they are; the tags replace or join them, encoded
    // so that "$", quotes and non-ASCII reach the header intact.
    brevasto::PageOptions options;
    // Expected: "tag" replaces the link's "tag=x%41" where it stands, and "utm_campaign" is added
    // before "#top" with blank as %20, quote as %22, "$" as %24 and the two UTF-8 bytes of the
    // umlaut as %C3%BC.
    options.tags = {{"tag", "me-21"}, {"utm_campaign", "summer \"$ale\" \xC3\xBC"}};
    const Response response = visit(server, "http://shop.example/p?id=7&tag=x%41#top", options);
    QVERIFY2(response.status == 302, response.raw.left(2000).constData());
    QCOMPARE(response.locations,
             QList<QByteArray>{
                 "http://shop.example/p?id=7&tag=me-21&utm_campaign=summer%20%22%24ale%22%20%C3%BC#top"});
}

void tst_PhpPage::forwardQuery_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("visit"); // the query the visitor came with, "?" included
    QTest::addColumn<QByteArray>("expected");

    const QByteArray shop = "http://shop.example/p"_ba;
    for (const QString &server : {u"php -S"_s, u"apache"_s}) {
        const auto row = [&server](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", qPrintable(server), name) << server;
        };
        // Without a visitor's query the link comes back untouched, fragment included.
        row("no visitor's query") << shop + "?id=7#top" << QByteArray() << shop + "?id=7#top";
        row("a bare question mark") << shop + "?id=7"
                                    << "?"_ba << shop + "?id=7";
        row("link without query") << shop << "?sub=9&x=%20y+z"_ba << shop + "?sub=9&x=%20y+z";
        row("after the link's own, before its fragment") << shop + "?id=7&tag=me-21#top"
                                                         << "?sub=9"_ba << shop + "?id=7&tag=me-21&sub=9#top";
        // Keys are compared after decoding: "%74ag" decodes to "tag" and "a%20b" to "a b", which
        // equals the link's "a+b", so both are dropped along with "tag=evil". "TAG=3" stays, which
        // shows the comparison is case-sensitive.
        row("the link's keys win, compared decoded")
            << shop + "?tag=me-21&a+b=1"
            << "?tag=evil&%74ag=x&a%20b=2&TAG=3&sub=9"_ba << shop + "?tag=me-21&a+b=1&TAG=3&sub=9";
        // The link's valueless "flag" still counts as a key, so the visitor's "flag=1" is dropped,
        // while the visitor's valueless "x" is kept as "x".
        row("a key without value in the link") << shop + "?flag"
                                               << "?flag=1&x"_ba << shop + "?flag&x";
        row("the visitor's own repeats kept") << shop << "?s=1&s=2&s[]=3"_ba << shop + "?s=1&s=2&s[]=3";
        // Empty pairs from "&&" and from the trailing "&" are left out, so only "x=1" joins "a=1".
        row("empty pairs left out") << shop + "?a=1"
                                    << "?&&x=1&"_ba << shop + "?a=1&x=1";
        row("link ending in ?") << shop + "?"
                                << "?x=1"_ba << shop + "?x=1";
        row("link ending in &") << shop + "?a=1&"
                                << "?x=1"_ba << shop + "?a=1&x=1";
        // The visitor's percent sequences, valid or not ("%zz", a lone "%"), are copied byte for
        // byte.
        row("%xx as they came") << shop << "?q=%C3%BC%2B%zz%&r=%23"_ba << shop + "?q=%C3%BC%2B%zz%&r=%23";
        row("characters PHP is touchy about") << "http://shop.example/a\"b$c?d=1&e='f'"_ba
                                              << "?g=$h&i=\\"_ba
                                              << "http://shop.example/a\"b$c?d=1&e='f'&g=$h&i=\\"_ba;
        // The visitor's text lands after "?" in the query, so the URL's host stays shop.example
        // even though the link has no path.
        row("no way to another host") << "http://shop.example"_ba
                                      << "?@evil.example/"_ba
                                      << "http://shop.example?@evil.example/"_ba;
    }
}

void tst_PhpPage::forwardQuery()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, visit);
    QFETCH(QByteArray, expected);
    if (server == u"apache"_s)
        BREVASTO_NEEDS(m_apacheFailure.isEmpty(), qPrintable(m_apacheFailure));

    // With a status of its own, as a publisher would send a permanent, forwarding link.
    const Response response = this->visit(server, link, {.status = 307, .forward = true}, visit);
    QVERIFY2(response.status == 307, response.raw.left(2000).constData());
    QCOMPARE(response.locations, QList<QByteArray>{expected});
}

BREVASTO_GUILESS_TEST_MAIN(tst_PhpPage)
#include "tst_phppage.moc"
