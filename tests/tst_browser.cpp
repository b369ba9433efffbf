// Every page type in a real browser: headless Chromium opens each generated page from a
// local server, and must then ask that server for exactly what it asks for when it is
// sent to the link directly; and a script link in a page never runs. One browser launch
// opens every link of a kind at once, each in a frame of its own, and each link lands on
// a path of its own, so the whole table costs one launch for each kind of page.

#include "Needs.h"
#include "Page.h"
#include "PhpServer.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int BrowserWaitMs = 60000;

// The links' addresses after the server's origin; every one lands on this server, on a
// path of its own: /landing/KEY/...
const struct
{
    const char *name;
    QByteArray path;
} LinkRows[] = {
    {"plain", "/landing/1/product?id=42"},
    {"double quotes", "/landing/2/a\"b?q=\"x\""},
    {"apostrophes", "/landing/3/it's?q='x'"},
    {"both quotes and ampersands", "/landing/4/?a=1&b=\"2\"&c='3'"},
    {"angle brackets", "/landing/5/<tag>?q=<b>&r=</script>"},
    {"backslashes", "/landing/6/a\\b?q=c\\d\\"},
    {"blanks", "/landing/7/a b?q=c  d"},
    {"fragment", "/landing/8/page?x=1#section-2"},
    {"non-ASCII", "/landing/9/gr\xC3\xB6\xC3\x9F"
                  "e/\xE6\x97\xA5?q=\xC3\xA9&e=\xF0\x9F\x98\x80"},
    {"placeholder", "/landing/10/0url0?x=0url0"},
    {"8 KB long", "/landing/11/" + QByteArray(8192, 'a')},
    {"entity names", "/landing/12/?a=1&copy=2&quot;=3&amp;lt=4"},
    {"percent signs", "/landing/13/%41%20?q=100%"},
    {"dollars and braces", "/landing/14/{$x}?y=$z"},
    {"script-like", "/landing/15/');alert(1);('?q=\\');"},
    {"line separators", "/landing/16/a\xE2\x80\xA8"
                        "b\xE2\x80\xA9"
                        "c"},
    {"tab and line break", "/landing/17/a\tb\nc"},
    {"non-ASCII host", "/landing/18/x"}, // the host is made below
    {"one accented letter", "/landing/19/caf\xC3\xA9"},
    {"one accented letter in the query", "/landing/20/?q=caf\xC3\xA9"},
};

// Script that would tell this server it ran; the browser's URL parser skips leading
// controls and blanks, drops tabs and line breaks, and ignores case in the scheme.
const struct
{
    const char *name;
    QByteArray link; // %1 stands for the server's origin
} ScriptRows[] = {
    {"javascript", "javascript:location='%1/landing/ran-1/'"},
    {"mixed case, leading blanks", " \x01JaVaScRiPt:location='%1/landing/ran-2/'"},
    {"tab and line break inside", "java\tscr\nipt:location='%1/landing/ran-3/'"},
};

// How each page is served: the charset its server declares.
const char *const Charsets[] = {"utf-8", "none", "windows-1252"};

// Logs the target of every request as it arrives, answers the landing paths itself,
// serves each HTML page under /CHARSET/ with that charset declared, or with none at all
// under /none/ (as many servers do, leaving the browser to guess), and leaves the PHP
// pages to PHP's server.
const char Router[] = R"php(<?php
file_put_contents(__DIR__ . '/requests.log', $_SERVER['REQUEST_URI'] . "\n", FILE_APPEND | LOCK_EX);
if (strncmp($_SERVER['REQUEST_URI'], '/landing/', 9) === 0) {
    header('Content-Type: text/plain');
    echo "landed\n";
    return true;
}
if (preg_match('#^/(utf-8|none|windows-1252)/(page[0-9]+\\.html)$#', $_SERVER['REQUEST_URI'], $page)) {
    ini_set('default_charset', '');
    header('Content-Type: text/html' . ($page[1] == 'none' ? '' : '; charset=' . $page[1]));
    readfile(__DIR__ . '/' . $page[2]);
    return true;
}
return false;
)php";

} // namespace

class tst_Browser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void landsWhereTheLinkLands_data();
    void landsWhereTheLinkLands();
    void scriptLinksNeverRun_data();
    void scriptLinksNeverRun();

private:
    QByteArray link(int row) const;
    // Opens every address in a frame of one page in one browser launch; the landing
    // requests made, by the key of their path. `charset` is the page's declared encoding,
    // which frames of the same origin that declare none take over.
    QHash<QString, QStringList> land(const QList<QByteArray> &addresses, const QByteArray &charset);
    // The page's address, the HTML pages under the folder of the charset they are sent with.
    QByteArray writePage(brevasto::PageType type, const QByteArray &link, const char *charset = nullptr);

    QTemporaryDir m_root;
    QTemporaryDir m_profile;
    PhpServer m_server;
    QString m_chromium;
    int m_pages = 0;
    // By kind ("direct", "php", "java, none", ...), the landings by link.
    QHash<QString, QHash<QString, QStringList>> m_landed;
};

void tst_Browser::initTestCase()
{
    m_chromium = QStandardPaths::findExecutable(u"chromium"_s);
    BREVASTO_NEEDS(!m_chromium.isEmpty(), "chromium is not installed (Debian package chromium)");
    BREVASTO_NEEDS(!QStandardPaths::findExecutable(u"php"_s).isEmpty(),
                   "php is not installed (Debian package php-cli)");
    QVERIFY(m_root.isValid() && m_profile.isValid());
    QFile router(m_root.filePath(u"router.php"_s));
    QVERIFY(router.open(QIODevice::WriteOnly));
    router.write(Router);
    router.close();
    const QString failure = m_server.start(m_root.path(), router.fileName());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QList<QByteArray> direct;
    for (int row = 0; row < int(std::size(LinkRows)); ++row)
        direct += link(row);
    m_landed[u"direct"_s] = land(direct, "utf-8");

    QList<QByteArray> php;
    for (int row = 0; row < int(std::size(LinkRows)); ++row)
        php += writePage(brevasto::PageType::Php, link(row));
    m_landed[u"php"_s] = land(php, "utf-8");

    for (const auto &[type, name] :
         {std::pair{brevasto::PageType::Standard, "standard"}, {brevasto::PageType::Java, "java"}}) {
        for (const char *charset : Charsets) {
            QList<QByteArray> addresses;
            for (int row = 0; row < int(std::size(LinkRows)); ++row)
                addresses += writePage(type, link(row), charset);
            if (type == brevasto::PageType::Java) {
                for (const auto &script : ScriptRows)
                    addresses += writePage(
                        type, QByteArray(script.link).replace("%1", m_server.origin().toLatin1()), charset);
            }
            m_landed[u"%1, %2"_s.arg(QLatin1String(name), QLatin1String(charset))] = land(addresses, "utf-8");
        }
    }
}

QByteArray tst_Browser::link(int row) const
{
    // "localhost" with a non-ASCII letter would not resolve; an IDNA host that the
    // server's address stands behind is out of reach, so this row spells the host with a
    // percent-encoded ASCII letter, which the host parser decodes first.
    if (QByteArray(LinkRows[row].name) == "non-ASCII host")
        return "http://127.0.0.%31:" + QByteArray::number(m_server.port()) + LinkRows[row].path;
    return m_server.origin().toLatin1() + LinkRows[row].path;
}

QHash<QString, QStringList> tst_Browser::land(const QList<QByteArray> &addresses, const QByteArray &charset)
{
    QByteArray index = "<!DOCTYPE html><html><head><meta charset=\"" + charset + "\"></head><body>\n";
    for (const QByteArray &address : addresses) {
        const std::string src =
            brevasto::HtmlAttribute(std::string_view(address.constData(), address.size()));
        index += "<iframe src=\"" + QByteArray::fromStdString(src) + "\"></iframe>\n";
    }
    index += "</body></html>\n";
    const QString name = u"index%1.htm"_s.arg(++m_pages);
    QFile file(m_root.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(index) != index.size())
        return {};
    file.close();

    const QString log = m_root.filePath(u"requests.log"_s);
    QFile::remove(log);
    QProcess chromium;
    chromium.setProcessChannelMode(QProcess::MergedChannels);
    chromium.start(m_chromium,
                   {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--disable-quic"_s,
                    u"--no-first-run"_s, u"--disable-background-networking"_s,
                    u"--disable-component-update"_s, u"--disable-sync"_s,
                    u"--user-data-dir="_s + m_profile.path(),
                    // Waits for every refresh and script to move on before it ends.
                    u"--virtual-time-budget=10000"_s, u"--dump-dom"_s, m_server.origin() + u'/' + name});
    if (!chromium.waitForFinished(BrowserWaitMs)) {
        chromium.kill();
        chromium.waitForFinished(BrowserWaitMs);
        return {{u"(chromium did not finish)"_s, {}}};
    }
    QFile requests(log);
    if (!requests.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QStringList> landed;
    for (const QByteArray &line : requests.readAll().split('\n'))
        if (line.startsWith("/landing/"))
            landed[QString::fromLatin1(line.split('/').value(2))] += QString::fromLatin1(line);
    return landed;
}

QByteArray tst_Browser::writePage(brevasto::PageType type, const QByteArray &link, const char *charset)
{
    const std::string page = brevasto::PageText(
        brevasto::MakePage(type, std::string_view(link.constData(), std::size_t(link.size()))));
    const QString name =
        u"page%1.%2"_s.arg(++m_pages).arg(type == brevasto::PageType::Php ? u"php"_s : u"html"_s);
    QFile file(m_root.filePath(name));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(page.data(), qint64(page.size())) != qint64(page.size()))
        return {};
    return m_server.origin().toLatin1() + (charset ? '/' + QByteArray(charset) : QByteArray()) + '/'
           + name.toLatin1();
}

void tst_Browser::landsWhereTheLinkLands_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kind");

    QStringList kinds{u"php"_s};
    for (const char *type : {"standard", "java"})
        for (const char *charset : Charsets)
            kinds += u"%1, %2"_s.arg(QLatin1String(type), QLatin1String(charset));
    for (int row = 0; row < int(std::size(LinkRows)); ++row)
        for (const QString &kind : kinds)
            QTest::addRow("%s, %s", LinkRows[row].name, qPrintable(kind)) << row << kind;
}

void tst_Browser::landsWhereTheLinkLands()
{
    QFETCH(int, row);
    QFETCH(QString, kind);

    const QString key = QString::fromLatin1(QByteArray(LinkRows[row].path).split('/').value(2));
    const QStringList direct = m_landed[u"direct"_s].value(key);
    QCOMPARE(direct.size(), 1);
    QCOMPARE(m_landed[kind].value(key), direct);
}

void tst_Browser::scriptLinksNeverRun_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kind");
    for (int row = 0; row < int(std::size(ScriptRows)); ++row)
        for (const char *charset : Charsets)
            QTest::addRow("%s, %s", ScriptRows[row].name, charset)
                << row << u"java, %1"_s.arg(QLatin1String(charset));
}

void tst_Browser::scriptLinksNeverRun()
{
    QFETCH(int, row);
    QFETCH(QString, kind);

    // A link someone else supplied never becomes script on the publisher's site: the
    // java page for it went to its harmless relative address, and nothing else.
    QCOMPARE(m_landed[kind].value(u"ran-%1"_s.arg(row + 1)), QStringList());
    QVERIFY(!m_landed[kind].isEmpty()); // the launch itself went well
}

QTEST_GUILESS_MAIN(tst_Browser)
#include "tst_browser.moc"
