// The rules files of --batch --format in the servers they are for: Apache reads the
// .htaccess (mod_rewrite) and nginx includes its file, both on the loopback interface, and
// each must send /NAME exactly to the link with the row's status. Netlify's _redirects
// is read back by its documented syntax.

#include "ApacheServer.h"
#include "Files.h"
#include "HttpGet.h"
#include "Needs.h"
#include "NginxServer.h"
#include "Rules.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const struct
{
    const char *row;
    QByteArray name;
    QByteArray link;
    int status;                  // 0: the default
    QByteArrayList tags;         // key, value, ...
    QByteArray location;         // where the visitor is sent
    const char *refusedBy = "";  // the formats that cannot carry the link
    QByteArray apacheLocation{}; // where Apache sends the visitor, when not to `location`
} Rows[] = {
    // clang-format off
    {"plain", "go", "https://shop.example/item/42", 0, {}, "https://shop.example/item/42"},
    {"query and fragment", "qf", "https://shop.example/p?id=7&ref=a%20b#top", 301, {},
     "https://shop.example/p?id=7&ref=a%20b#top"},
    {"percent signs", "pct", "https://shop.example/%41%20?q=100%25&r=%zz&s=%", 307, {},
     "https://shop.example/%41%20?q=100%25&r=%zz&s=%"},
    // A double quote goes as %22 into Apache's rule, as browsers send it anyway.
    {"quotes and backslashes", "quotes", "https://shop.example/a\"b\\c'd?e=\"\\\\\"", 308, {},
     "https://shop.example/a\"b\\c'd?e=\"\\\\\"", "", "https://shop.example/a%22b\\c'd?e=%22\\\\%22"},
    {"what the servers would expand", "expand", "https://shop.example/$1/%1/${x}/%{HTTP_HOST}?y=$z&w=${", 303, {},
     "https://shop.example/$1/%1/${x}/%{HTTP_HOST}?y=$z&w=${", "nginx"},
    // Blanks go as %20 into Apache's rule, as browsers send them anyway.
    {"blanks", "blanks", "  https://shop.example/a b?q=c  d \t", 0, {}, "https://shop.example/a b?q=c  d", "",
     "https://shop.example/a%20b?q=c%20%20d"},
    {"non-ASCII", "accents", "https://shop.example/gr\xC3\xB6\xC3\x9F" "e?q=\xC3\xA9", 0, {},
     "https://shop.example/gr%C3%B6%C3%9Fe?q=%C3%A9"},
    {"a name with a blank and an accent", "my caf\xC3\xA9", "https://shop.example/cafe", 0, {},
     "https://shop.example/cafe"},
    {"a name of regular expression characters", "a.b(c)+[d]^{2}$", "https://shop.example/regex", 0, {},
     "https://shop.example/regex"},
    {"a name with quotes and a percent sign", "say \"100%\" 'now'", "https://shop.example/quotes", 0, {},
     "https://shop.example/quotes"},
    {"tags", "tagged", "https://shop.example/p?tag=old#top", 0, {"tag", "me-21", "utm_source", "news letter"},
     "https://shop.example/p?tag=me-21&utm_source=news%20letter#top"},
    {"braces and semicolons", "conf", "https://shop.example/{a};b?c={d};#e", 0, {},
     "https://shop.example/{a};b?c={d};#e"},
    // nginx's longest word is 4094 bytes; Apache's longest .htaccess line 8191:
    // RewriteRule "^edge$" "LINK" [R=302,NE,QSD,L]
    {"the longest word nginx reads", "word", "https://shop.example/" + QByteArray(4073, 'a'), 0, {},
     "https://shop.example/" + QByteArray(4073, 'a')},
    {"one byte more for nginx", "word2", "https://shop.example/" + QByteArray(4074, 'a'), 0, {},
     "https://shop.example/" + QByteArray(4074, 'a'), "nginx"},
    {"the longest line Apache reads", "edge", "https://shop.example/" + QByteArray(8129, 'a'), 0, {},
     "https://shop.example/" + QByteArray(8129, 'a'), "nginx"},
    {"8 KB long", "long", "https://shop.example/" + QByteArray(8192, 'a'), 0, {},
     "https://shop.example/" + QByteArray(8192, 'a'), "htaccess nginx"},
    {"a bare ? at the end", "bare", "https://shop.example/x?", 0, {}, "https://shop.example/x?", "htaccess"},
    // mod_rewrite drops one "&" that ends a query; the rule keeps it all the same.
    {"a query ending in &", "amp", "https://shop.example/p?a=1&", 0, {}, "https://shop.example/p?a=1&"},
    {"a query of & alone", "amp2", "https://shop.example/p?&", 0, {}, "https://shop.example/p?&"},
    {"& before a fragment", "amp3", "https://shop.example/p?a=1&#top", 0, {}, "https://shop.example/p?a=1&#top"},
    {"a scheme in capitals", "caps", "HTTPS://shop.example/Up", 0, {}, "https://shop.example/Up"},
    // Servers take a link that does not begin with scheme:// for a path on the publisher's
    // site (Apache with the server's folder before it); browsers open these elsewhere.
    {"no slashes after the scheme", "noslash", "https:evil.example/x", 0, {}, "", "htaccess nginx netlify"},
    {"backslashes after the scheme", "backslash", "https:\\\\evil.example\\x", 0, {}, "", "htaccess nginx netlify"},
    {"one slash after the scheme", "oneslash", "http:/evil.example/x", 0, {}, "", "htaccess nginx netlify"},
    {"a dot path after one slash", "dots", "https:/../x", 0, {}, "", "htaccess nginx netlify"},
    {"javascript", "script", "javascript:alert(1)", 0, {}, "", "htaccess nginx netlify"},
    {"data", "data", "data:text/html,x", 0, {}, "", "htaccess nginx netlify"},
    {"a quote first", "quote", "\"https://evil.example/x", 0, {}, "", "htaccess nginx netlify"},
    {"protocol-relative", "relative", "//evil.example/x", 0, {}, "", "htaccess nginx netlify"},
    // clang-format on
};

brevasto::PageOptions Options(int row)
{
    brevasto::PageOptions options{.status = Rows[row].status};
    for (qsizetype i = 0; i + 1 < Rows[row].tags.size(); i += 2)
        options.tags.push_back({Rows[row].tags[i].toStdString(), Rows[row].tags[i + 1].toStdString()});
    return options;
}

std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

class tst_ServerRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void redirects_data();
    void redirects();
    void onlyTheNameMatches_data();
    void onlyTheNameMatches();
    void netlifyLines_data();
    void netlifyLines();

private:
    QTemporaryDir m_root;
    ApacheServer m_apache;
    NginxServer m_nginx;
    QString m_apacheFailure;
    QString m_nginxFailure;
    QByteArrayList m_netlify; // the lines of the _redirects file, by row
};

void tst_ServerRules::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Each format's file: its head, then the rule of every row it can carry.
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        QByteArray text(kind.head.data(), qsizetype(kind.head.size()));
        for (int row = 0; row < int(std::size(Rows)); ++row) {
            const bool refused = QByteArray(Rows[row].refusedBy).split(' ').contains(kind.name.data());
            const std::string problem =
                brevasto::RuleProblem(kind.format, View(Rows[row].name), View(Rows[row].link), Options(row));
            QVERIFY2(problem.empty() != refused, Rows[row].row);
            if (kind.format == brevasto::RulesFormat::Netlify && refused)
                m_netlify += QByteArray(); // keeps the lines in step with the rows
            if (refused)
                continue;
            const QByteArray rule = QByteArray::fromStdString(
                brevasto::Rule(kind.format, View(Rows[row].name), View(Rows[row].link), Options(row)));
            text += rule;
            if (kind.format == brevasto::RulesFormat::Netlify)
                m_netlify += rule;
        }
        WriteFile(m_root.filePath(QString::fromLatin1(kind.fileName)), text);
    }
    m_apacheFailure = m_apache.start(m_root.path());
    m_nginxFailure = m_nginx.start(m_root.path(), m_root.filePath(u"redirects.conf"_s));
}

void tst_ServerRules::redirects_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("row");
    for (const char *server : {"htaccess", "nginx"})
        for (int row = 0; row < int(std::size(Rows)); ++row)
            if (!QByteArray(Rows[row].refusedBy).split(' ').contains(server))
                QTest::addRow("%s, %s", server, Rows[row].row) << QString::fromLatin1(server) << row;
}

void tst_ServerRules::redirects()
{
    QFETCH(QString, server);
    QFETCH(int, row);
    const bool apache = server == u"htaccess"_s;
    BREVASTO_NEEDS((apache ? m_apacheFailure : m_nginxFailure).isEmpty(),
                   qPrintable(apache ? m_apacheFailure : m_nginxFailure));

    // As a browser asks for the name, with a query of the visitor's own, which goes nowhere.
    const QByteArray path =
        '/' + QUrl::toPercentEncoding(QString::fromUtf8(Rows[row].name), "()+^{}$'") + "?from=visit";
    const Response response = Get(apache ? m_apache.port() : m_nginx.port(), path);
    QVERIFY2(response.status == (Rows[row].status ? Rows[row].status : 302),
             qPrintable(QString::fromLatin1(response.raw.left(300))
                        + (apache ? m_apache.errorLog() : m_nginx.errorLog())));
    const QByteArray expected =
        apache && !Rows[row].apacheLocation.isEmpty() ? Rows[row].apacheLocation : Rows[row].location;
    QCOMPARE(response.locations, QList<QByteArray>{expected});
}

void tst_ServerRules::onlyTheNameMatches_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("path");
    for (const char *server : {"htaccess", "nginx"}) {
        // What a pattern or a prefix would wrongly take for a name of the rules.
        for (const char *path : {"/goes", "/ago", "/go/x", "/aXb(c)+[d]^{2}$", "/abc", "/GO"})
            QTest::addRow("%s, %s", server, path) << QString::fromLatin1(server) << QByteArray(path);
    }
}

void tst_ServerRules::onlyTheNameMatches()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, path);
    const bool apache = server == u"htaccess"_s;
    BREVASTO_NEEDS((apache ? m_apacheFailure : m_nginxFailure).isEmpty(),
                   qPrintable(apache ? m_apacheFailure : m_nginxFailure));

    const Response response = Get(apache ? m_apache.port() : m_nginx.port(),
                                  QUrl::toPercentEncoding(QString::fromLatin1(path), "/()+^{}$"));
    QCOMPARE(response.status, 404);
    QVERIFY(response.locations.isEmpty());
}

void tst_ServerRules::netlifyLines_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(Rows)); ++row)
        if (!QByteArray(Rows[row].refusedBy).split(' ').contains("netlify"))
            QTest::addRow("%s", Rows[row].row) << row;
}

void tst_ServerRules::netlifyLines()
{
    QFETCH(int, row);

    // A line is "from to status", parted by blanks; "from" is a percent-encoded path with
    // none of the placeholders (":name") or splats ("*") that would make it a pattern, and
    // "!" after the status applies the rule even where a file of the name is.
    QVERIFY(!m_netlify.isEmpty());
    const QByteArray line = m_netlify.value(row);
    QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, line.constData());
    const QList<QByteArray> fields = line.simplified().split(' ');
    QCOMPARE(fields.size(), 3);
    QVERIFY(fields[0].startsWith('/') && !fields[0].contains(':') && !fields[0].contains('*'));
    QCOMPARE(QByteArray::fromPercentEncoding(fields[0].mid(1)), Rows[row].name);
    QCOMPARE(fields[1], QByteArray(Rows[row].location).replace(' ', "%20"));
    QCOMPARE(fields[2], QByteArray::number(Rows[row].status ? Rows[row].status : 302) + '!');
}

BREVASTO_GUILESS_TEST_MAIN(tst_ServerRules)
#include "tst_serverrules.moc"
