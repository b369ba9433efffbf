// The rules files of --batch --format in the servers they are for: Apache reads the
// .htaccess (mod_rewrite), nginx includes its file and Caddy imports its own, all on the
// loopback interface, and each must send /NAME exactly to the link with the row's status.
// Cloudflare Pages' and Netlify's own local servers (wrangler, netlify dev) serve their
// _redirects, and the server of Firebase's hosting emulator its firebase.json; Vercel's
// own routing code reads vercel.json; Cloudflare's bulk list is read back by its
// documented syntax.

#include "ApacheServer.h"
#include "BatchRows.h"
#include "CaddyServer.h"
#include "Files.h"
#include "FirebaseServer.h"
#include "HostileLinks.h"
#include "HttpGet.h"
#include "Needs.h"
#include "NetlifyServer.h"
#include "NginxServer.h"
#include "Rules.h"
#include "WranglerServer.h"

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
     "https://shop.example/%41%20?q=100%25&r=%zz&s=%", "firebase"},
    // A double quote goes as %22 into Apache's rule, as browsers send it anyway.
    {"quotes and backslashes", "quotes", "https://shop.example/a\"b\\c'd?e=\"\\\\\"", 308, {},
     "https://shop.example/a\"b\\c'd?e=\"\\\\\"", "firebase", "https://shop.example/a%22b\\c'd?e=%22\\\\%22"},
    {"what the servers would expand", "expand", "https://shop.example/$1/%1/${x}/%{HTTP_HOST}?y=$z&w=${", 303, {},
     "https://shop.example/$1/%1/${x}/%{HTTP_HOST}?y=$z&w=${", "nginx firebase cloudflare-bulk vercel"},
    // Vercel's router puts what its source matched in place of these.
    {"$1 and $name for Vercel", "dollars", "https://shop.example/p?x=$1&y=$name&z=$", 0, {},
     "https://shop.example/p?x=$1&y=$name&z=$", "nginx vercel"},
    // Blanks go as %20 into Apache's rule, as browsers send them anyway.
    {"blanks", "blanks", "  https://shop.example/a b?q=c  d \t", 0, {}, "https://shop.example/a b?q=c  d", "",
     "https://shop.example/a%20b?q=c%20%20d"},
    {"non-ASCII", "accents", "https://shop.example/gr\xC3\xB6\xC3\x9F" "e?q=\xC3\xA9", 0, {},
     "https://shop.example/gr%C3%B6%C3%9Fe?q=%C3%A9"},
    // Netlify's sources end at a blank, and hold no "?", "#" or "%" it matches.
    // Netlify ends a name at any white space (and took "a" for the name of a row "a b"
    // that stood before it): names hold none, in any format.
    {"a name with a blank and an accent", "my caf\xC3\xA9", "https://shop.example/cafe", 0, {},
     "https://shop.example/cafe", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"a name with a no-break space", "a\xC2\xA0" "b", "https://evil.example/nbsp", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"a name with an ideographic space", "a\xE3\x80\x80" "b", "https://evil.example/ideographic", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"a name with a byte order mark", "a\xEF\xBB\xBF" "b", "https://evil.example/bom", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"a name with a next line", "a\xC2\x85" "b", "https://evil.example/nel", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"the shorter name", "a", "https://good.example/a", 0, {}, "https://good.example/a"},
    // "/" is the rule of the folder's own address (the site's, for Apache's .htaccess in it).
    {"the folder's own address", "/", "https://blog.example/", 0, {}, "https://blog.example/"},
    {"a name with an accent", "caf\xC3\xA9", "https://shop.example/cafe", 0, {}, "https://shop.example/cafe"},
    {"a name of regular expression characters", "a.b(c)+[d]^{2}$", "https://shop.example/regex", 0, {},
     "https://shop.example/regex", "cloudflare"},
    {"a name of regular expression characters but ^", "a.b(c)+[d]{2}$|x", "https://shop.example/regex2", 0, {},
     "https://shop.example/regex2"},
    // Firebase Hosting's decoding of the path fails at a "%" that begins no escape, and
    // Vercel's patterns match the path a browser sends, where "%" may begin one.
    {"a name with quotes and a percent sign", "say\"100%\"'now'", "https://shop.example/quotes", 0, {},
     "https://shop.example/quotes", "firebase vercel netlify"},
    {"tags", "tagged", "https://shop.example/p?tag=old#top", 0, {"tag", "me-21", "utm_source", "news letter"},
     "https://shop.example/p?tag=me-21&utm_source=news%20letter#top"},
    {"braces and semicolons", "conf", "https://shop.example/{a};b?c={d};#e", 0, {},
     "https://shop.example/{a};b?c={d};#e"},
    // nginx's longest word is 4094 bytes; Apache's longest .htaccess line 8191:
    // RewriteRule "^edge$" "LINK" [R=302,NE,QSD,L]
    {"the longest word nginx reads", "word", "https://shop.example/" + QByteArray(4073, 'a'), 0, {},
     "https://shop.example/" + QByteArray(4073, 'a'), "cloudflare"},
    {"one byte more for nginx", "word2", "https://shop.example/" + QByteArray(4074, 'a'), 0, {},
     "https://shop.example/" + QByteArray(4074, 'a'), "nginx cloudflare"},
    {"the longest line Apache reads", "edge", "https://shop.example/" + QByteArray(8129, 'a'), 0, {},
     "https://shop.example/" + QByteArray(8129, 'a'), "nginx cloudflare vercel"},
    {"8 KB long", "long", "https://shop.example/" + QByteArray(8192, 'a'), 0, {},
     "https://shop.example/" + QByteArray(8192, 'a'), "htaccess nginx cloudflare vercel"},
    // Cloudflare Pages reads redirects of 1000 characters: "/go/cf LINK 302".
    {"the longest line Cloudflare reads", "cf", "https://shop.example/" + QByteArray(968, 'a'), 0, {},
     "https://shop.example/" + QByteArray(968, 'a')},
    {"one character more for Cloudflare", "cf2", "https://shop.example/" + QByteArray(968, 'a'), 0, {},
     "https://shop.example/" + QByteArray(968, 'a'), "cloudflare"},
    // Caddy reads "{$" as an environment variable wherever it stands, and its quotes
    // cannot hold a link with both of these.
    {"an environment variable for Caddy", "env", "https://shop.example/{$HOME}", 0, {},
     "https://shop.example/{$HOME}", "nginx caddy vercel"},
    {"a backtick", "tick", "https://shop.example/a`b?c=\"d\"", 0, {}, "https://shop.example/a`b?c=\"d\"", "", "https://shop.example/a`b?c=%22d%22"},
    {"a backtick and a backslash", "tick2", "https://shop.example/a`b\\", 0, {}, "https://shop.example/a`b\\", "caddy"},
    // Cloudflare Pages reads "*" as a splat and ":" as a placeholder, with no escape.
    {"a name of wildcards", "star*?", "https://shop.example/star", 0, {}, "https://shop.example/star", "cloudflare netlify"},
    // Vercel reads ":name" and "(" in a destination's path and query values as parts of the
    // source, and refuses the file; a colon before anything else is a colon.
    {"a parameter in the path", "colon", "https://shop.example/wiki/A:B", 0, {}, "https://shop.example/wiki/A:B",
     "vercel"},
    {"an encoded parameter in a query value", "colon2", "https://shop.example/?t=10%3A30", 0, {},
     "https://shop.example/?t=10%3A30", "vercel"},
    {"a group in the path", "group", "https://shop.example/a(b)", 0, {}, "https://shop.example/a(b)", "vercel"},
    // Firebase reads "/:word" of a destination as a segment, and then matches nothing.
    {"a parameter after a slash", "slashcolon", "https://shop.example/p/:id/x", 0, {},
     "https://shop.example/p/:id/x", "vercel firebase"},
    // What path-to-regexp cannot read, Vercel lets be.
    {"an open parenthesis in a query", "paren", "https://shop.example/?x=(", 0, {}, "https://shop.example/?x=("},
    {"an encoded open parenthesis", "paren2", "https://shop.example/?x=%28", 0, {}, "https://shop.example/?x=%28"},
    {"a group in a query", "paren3", "https://shop.example/?x=(1)", 0, {}, "https://shop.example/?x=(1)", "vercel"},
    {"an IPv6 host", "ipv6", "https://[2001:db8::1]/p", 0, {}, "https://[2001:db8::1]/p"},
    {"an IPv6 host with a port", "ipv6b", "https://[::ffff:127.0.0.1]:8443/p", 0, {},
     "https://[::ffff:127.0.0.1]:8443/p"},
    // Cloudflare Pages drops a rule to http://, and puts a "/" of its own after the query of
    // a link without a path: the link gets the "/" a browser gives it.
    {"an http:// link", "httplink", "http://shop.example/x", 0, {}, "http://shop.example/x", "cloudflare"},
    {"no path, a query", "noquery", "https://shop.example?x=1", 0, {}, "https://shop.example?x=1"},
    {"no path, a fragment", "nofragment", "https://shop.example#f", 0, {}, "https://shop.example#f"},
    {"no path at all", "nopath", "https://shop.example", 0, {}, "https://shop.example"},
    {"a path of two slashes", "twoslashes", "https://shop.example//double", 0, {}, "https://shop.example//double",
     "cloudflare"},
    // Caddy sent a backslash it was given before "}": "}" begins no placeholder.
    {"a closing brace", "x}", "https://shop.example/x}", 0, {}, "https://shop.example/x}"},
    // Caddy reads "\}" as "}" only in a text that holds "{".
    {"a backslash before a closing brace", "bs}", "https://shop.example/x\\}", 0, {}, "https://shop.example/x\\}"},
    {"a backslash before a brace, and a brace", "bs{", "https://shop.example/{a\\}", 0, {},
     "https://shop.example/{a\\}", "caddy"},
    {"brackets in a name", "[x", "https://shop.example/bracket", 0, {}, "https://shop.example/bracket"},
    {"a range in a name", "[z-a]", "https://shop.example/range", 0, {}, "https://shop.example/range"},
    // No browser opens these; Netlify's server stopped for good on them, Cloudflare's
    // answered 502, and Vercel read what follows such a host as a path.
    {"a port over 65535", "bigport", "https://shop.example:99999/x", 0, {}, "https://shop.example:99999/x",
     "netlify cloudflare vercel"},
    {"an encoded @ in the host", "hostat", "https://shop.example%40evil.example/", 0, {},
     "https://shop.example%40evil.example/", "netlify cloudflare vercel"},
    {"an encoded # in the host", "hosthash", "https://evil.example%23.shop.example/", 0, {},
     "https://evil.example%23.shop.example/", "netlify cloudflare vercel"},
    {"a colon alone and a port", "port", "https://shop.example:8443/p?t=10:&u=:", 0, {},
     "https://shop.example:8443/p?t=10:&u=:"},
    // A pattern's end after it would make "{$" of it, which Caddy reads as a variable.
    {"a name ending in a brace", "brace{", "https://shop.example/brace", 0, {}, "https://shop.example/brace"},
    {"a bare ? at the end", "bare", "https://shop.example/x?", 0, {}, "https://shop.example/x?", "htaccess cloudflare netlify"},
    // mod_rewrite drops one "&" that ends a query; the rule keeps it all the same.
    {"a query ending in &", "amp", "https://shop.example/p?a=1&", 0, {}, "https://shop.example/p?a=1&"},
    {"a query of & alone", "amp2", "https://shop.example/p?&", 0, {}, "https://shop.example/p?&", "netlify"},
    {"& before a fragment", "amp3", "https://shop.example/p?a=1&#top", 0, {}, "https://shop.example/p?a=1&#top"},
    {"a scheme in capitals", "caps", "HTTPS://shop.example/Up", 0, {}, "https://shop.example/Up"},
    // Servers take a link that does not begin with scheme:// for a path on the publisher's
    // site (Apache with the server's folder before it); browsers open these elsewhere.
    {"no slashes after the scheme", "noslash", "https:evil.example/x", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"backslashes after the scheme", "backslash", "https:\\\\evil.example\\x", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"one slash after the scheme", "oneslash", "http:/evil.example/x", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"a dot path after one slash", "dots", "https:/../x", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"javascript", "script", "javascript:alert(1)", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"data", "data", "data:text/html,x", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"a quote first", "quote", "\"https://evil.example/x", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    {"protocol-relative", "relative", "//evil.example/x", 0, {}, "", "htaccess nginx netlify caddy cloudflare vercel firebase cloudflare-bulk"},
    // clang-format on
};

brevasto::PageOptions Options(int row)
{
    brevasto::PageOptions options{.status = Rows[row].status};
    for (qsizetype i = 0; i + 1 < Rows[row].tags.size(); i += 2)
        options.tags.push_back({Rows[row].tags[i].toStdString(), Rows[row].tags[i + 1].toStdString()});
    return options;
}

// Where the names are published: a rules file at the site's root matches the folder
// before each name, Apache's .htaccess (in the folder itself) the name alone.
constexpr std::string_view Site = "example.com/go/";

QByteArray Folder(const QString &server)
{
    return server == QLatin1String("htaccess") ? QByteArray() : QByteArray("/go");
}

std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The path a browser asks for, following a link to /NAME: what it percent-encodes in a
// path encoded, and "%" as %25 (a link written for the name says so).
QByteArray BrowserPath(const QByteArray &name)
{
    QByteArray path(1, '/');
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code <= 0x20 || code >= 0x7F || QByteArrayView("\"#<>?`{}%").contains(c))
            path += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        else
            path += c;
    }
    return path;
}

// Where Firebase's hosting emulator sends a visitor for a link: the visitor's query put
// after the link's (after an "&" even when the link's query ends the link), and the whole
// encoded again as JavaScript's encodeURI does, "%" included. Firebase's documentation
// promises neither; the rule holds the link as it is.
QByteArray EmulatorLocation(const QByteArray &link, const QByteArray &visitorQuery)
{
    const QByteArray withQuery = link + (link.contains('?') ? '&' : '?') + visitorQuery;
    QByteArray encoded;
    for (const char c : withQuery) {
        if (std::isalnum(static_cast<unsigned char>(c)) || QByteArrayView(";,/?:@&=+$-_.!~*'()#").contains(c))
            encoded += c;
        else
            encoded +=
                '%' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, '0');
    }
    return encoded;
}

const QString Tools = QStringLiteral(BREVASTO_NPM_TOOLS);

// The generated rows: the same in every run, unless BREVASTO_CORPUS_SEED names another
// seed (scripts/fuzz.sh does, with more rows).
unsigned CorpusSeed()
{
    bool number = false;
    const unsigned seed = qEnvironmentVariable("BREVASTO_CORPUS_SEED").toUInt(&number);
    return number ? seed : 20261213;
}

int CorpusRows()
{
    bool number = false;
    const int rows = qEnvironmentVariableIntValue("BREVASTO_CORPUS_ROWS", &number);
    return number ? rows : 150;
}

} // namespace

// A server that is not installed is a need (a skip in a developer's run); Node.js tools
// installed on a Node.js they do not run on are a broken install, and fail.
#define BREVASTO_NEEDS_SERVER(server)                                                                        \
    do {                                                                                                     \
        if (QStringList{u"firebase"_s, u"cloudflare"_s, u"netlify"_s, u"vercel"_s}.contains(server))         \
            QVERIFY2(m_toolsMismatch.isEmpty(), qPrintable(m_toolsMismatch));                                \
        BREVASTO_NEEDS(m_failures.value(server).isEmpty(), qPrintable(m_failures.value(server)));            \
    } while (false)

class tst_ServerRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void redirects_data();
    void redirects();
    void onlyTheNameMatches_data();
    void onlyTheNameMatches();
    void redirectLines_data();
    void redirectLines();
    void vercelRoutes();
    void failureReason_data();
    void failureReason();
    void hostileCorpus_data();
    void hostileCorpus();

private:
    // What a browser lands on, each line compared by Node.js's URL (the WHATWG parser):
    // "ok", or what it landed on instead.
    QByteArrayList landings(const QByteArrayList &lines);

    quint16 port(const QString &server) const
    {
        if (server == u"htaccess"_s)
            return m_apache.port();
        if (server == u"nginx"_s)
            return m_nginx.port();
        if (server == u"caddy"_s)
            return m_caddy.port();
        if (server == u"netlify"_s)
            return m_netlify.port();
        return server == u"firebase"_s ? m_firebase.port() : m_wrangler.port();
    }
    QString errorLog(const QString &server) const
    {
        if (server == u"htaccess"_s)
            return m_apache.errorLog();
        if (server == u"nginx"_s)
            return m_nginx.errorLog();
        return server == u"caddy"_s ? m_caddy.errorLog() : QString();
    }

    QTemporaryDir m_root;
    ApacheServer m_apache;
    NginxServer m_nginx;
    CaddyServer m_caddy;
    FirebaseServer m_firebase;
    WranglerServer m_wrangler;
    NetlifyServer m_netlify;
    QHash<int, QByteArray> m_whatwg;        // each row's location as a browser's URL parser writes it
    QHash<QString, QString> m_failures;     // why a server does not run, by format
    QString m_toolsMismatch;                // why the Node.js tools cannot run on their Node.js
    QHash<QString, QByteArrayList> m_lines; // the lines of each _redirects file, by row
    std::vector<HostileLink> m_corpus;
    QHash<QString, QList<int>> m_corpusWritten; // by format: the generated rows it carries
    QHash<QString, int> m_corpusRefused;
};

void tst_ServerRules::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Each format's file: its head, then the rule of every row it can carry. (Netlify and
    // Cloudflare both read a _redirects file: each gets a folder of its own.)
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        const QString format = QString::fromLatin1(kind.name);
        const bool lines =
            kind.fileName == "_redirects" || kind.format == brevasto::RulesFormat::CloudflareBulk;
        QByteArray text(kind.head.data(), qsizetype(kind.head.size()));
        for (int row = 0; row < int(std::size(Rows)); ++row) {
            const bool refused = QByteArray(Rows[row].refusedBy).split(' ').contains(kind.name.data());
            const std::string problem = brevasto::RuleProblem(kind.format, View(Rows[row].name),
                                                              View(Rows[row].link), Options(row), Site);
            QVERIFY2(problem.empty() != refused, qPrintable(format + u": "_s + QLatin1String(Rows[row].row)));
            if (lines && refused)
                m_lines[format] += QByteArray(); // keeps the lines in step with the rows
            if (refused)
                continue;
            const QByteArray rule = QByteArray::fromStdString(
                brevasto::Rule(kind.format, View(Rows[row].name), View(Rows[row].link), Options(row), Site));
            if (text.size() > qsizetype(kind.head.size()))
                text += QByteArray(kind.separator.data(), qsizetype(kind.separator.size()));
            text += rule;
            if (lines)
                m_lines[format] += rule;
        }
        // Then the generated rows, each written where the format can carry it.
        if (m_corpus.empty())
            m_corpus = HostileLinks(CorpusSeed(), CorpusRows());
        for (int row = 0; row < int(m_corpus.size()); ++row) {
            const HostileLink &hostile = m_corpus[std::size_t(row)];
            // As --batch judges a row: what the format can carry, then what a name may be.
            if (!brevasto::RuleProblem(kind.format, View(hostile.name), View(hostile.link), {}, Site).empty()
                || !brevasto::NameProblem(hostile.name, {}).isEmpty()) {
                ++m_corpusRefused[format];
                continue;
            }
            if (text.size() > qsizetype(kind.head.size()))
                text += QByteArray(kind.separator.data(), qsizetype(kind.separator.size()));
            text += QByteArray::fromStdString(
                brevasto::Rule(kind.format, View(hostile.name), View(hostile.link), {}, Site));
            m_corpusWritten[format] += row;
        }
        text += QByteArray(kind.tail.data(), qsizetype(kind.tail.size()));
        const QString folder = lines ? m_root.filePath(format) : m_root.path();
        QVERIFY(QDir().mkpath(folder));
        WriteFile(folder + u'/' + QString::fromLatin1(kind.fileName), text);
    }
    if (ToolsInstalled(Tools))
        m_toolsMismatch = ToolsNodeMismatch(Tools);
    m_failures[u"htaccess"_s] = m_apache.start(m_root.path());
    m_failures[u"nginx"_s] = m_nginx.start(m_root.path(), m_root.filePath(u"redirects.conf"_s));
    m_failures[u"caddy"_s] = m_caddy.start(m_root.path(), m_root.filePath(u"redirects.caddy"_s));
    m_failures[u"firebase"_s] = m_firebase.start(Tools, m_root.filePath(u"firebase.json"_s), m_root.path());
    m_failures[u"cloudflare"_s] = m_wrangler.start(Tools, m_root.filePath(u"cloudflare"_s));
    m_failures[u"netlify"_s] = m_netlify.start(Tools, m_root.filePath(u"netlify"_s));
    if (m_failures[u"cloudflare"_s].isEmpty() || m_failures[u"netlify"_s].isEmpty()) {
        // Each link as a browser's URL parser writes it.
        QProcess node;
        node.start(ToolsNode(Tools),
                   {u"-e"_s,
                    u"for (const l of require('fs').readFileSync(0, 'latin1').split('\\n').slice(0, -1)) "
                    "{ try { console.log(new URL(l).href) } catch { console.log('') } }"_s});
        for (const auto &row : Rows)
            node.write(row.location + '\n');
        node.closeWriteChannel();
        QVERIFY(node.waitForFinished(60000));
        const QByteArrayList hrefs = node.readAllStandardOutput().split('\n');
        for (int row = 0; row < int(std::size(Rows)); ++row)
            m_whatwg.insert(row, hrefs.value(row));
    }
}

void tst_ServerRules::redirects_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("row");
    for (const char *server : {"htaccess", "nginx", "caddy", "firebase", "cloudflare", "netlify"})
        for (int row = 0; row < int(std::size(Rows)); ++row)
            if (!QByteArray(Rows[row].refusedBy).split(' ').contains(server))
                QTest::addRow("%s, %s", server, Rows[row].row) << QString::fromLatin1(server) << row;
}

void tst_ServerRules::redirects()
{
    QFETCH(QString, server);
    QFETCH(int, row);
    const bool apache = server == u"htaccess"_s;
    BREVASTO_NEEDS_SERVER(server);

    // As a browser asks for the name, with a query of the visitor's own, which goes nowhere
    // (Cloudflare matches the path byte for byte, so it gets exactly a browser's).
    const QByteArray path =
        Folder(server)
        + (Rows[row].name == "/" ? QByteArray("/")
           : server == u"cloudflare"_s
               ? BrowserPath(Rows[row].name)
               : '/' + QUrl::toPercentEncoding(QString::fromUtf8(Rows[row].name), "()+^{}$'"))
        + "?from=visit";
    const Response response = Get(port(server), path);
    QVERIFY2(response.status == (Rows[row].status ? Rows[row].status : 302),
             qPrintable(QString::fromLatin1(response.raw.left(300)) + errorLog(server)));
    QByteArray expected =
        apache && !Rows[row].apacheLocation.isEmpty() ? Rows[row].apacheLocation : Rows[row].location;
    if (server == u"firebase"_s)
        expected = EmulatorLocation(expected, "from=visit");
    if (server == u"cloudflare"_s || server == u"netlify"_s) {
        // Cloudflare and Netlify send the link as a browser reads it (quotes and blanks
        // encoded, backslashes as slashes), and a link without a query gets the visitor's.
        expected = m_whatwg.value(row);
        if (!expected.contains('?')) {
            const qsizetype fragment = expected.contains('#') ? expected.indexOf('#') : expected.size();
            expected.insert(fragment, "?from=visit");
        }
    }
    QCOMPARE(response.locations, QList<QByteArray>{expected});
}

void tst_ServerRules::onlyTheNameMatches_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("path");
    for (const char *server : {"htaccess", "nginx", "caddy", "firebase", "cloudflare", "netlify"}) {
        // What a pattern, a prefix, a wildcard or a match in any case would wrongly take
        // for a name of the rules.
        for (const char *path :
             {"/goes", "/ago", "/go/x", "/aXb(c)+[d]^{2}$", "/abc", "/GO", "/starXY", "/Cf"})
            QTest::addRow("%s, %s", server, path) << QString::fromLatin1(server) << QByteArray(path);
    }
}

void tst_ServerRules::onlyTheNameMatches()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, path);
    BREVASTO_NEEDS_SERVER(server);

    const Response response =
        Get(port(server), Folder(server) + QUrl::toPercentEncoding(QString::fromLatin1(path), "/()+^{}$"));
    QCOMPARE(response.status, 404);
    QVERIFY(response.locations.isEmpty());
}

void tst_ServerRules::redirectLines_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("row");
    for (const char *format : {"netlify", "cloudflare", "cloudflare-bulk"})
        for (int row = 0; row < int(std::size(Rows)); ++row)
            if (!QByteArray(Rows[row].refusedBy).split(' ').contains(format))
                QTest::addRow("%s, %s", format, Rows[row].row) << QString::fromLatin1(format) << row;
}

void tst_ServerRules::redirectLines()
{
    QFETCH(QString, format);
    QFETCH(int, row);

    // A line is "from to status", parted by blanks; "from" is a percent-encoded path with
    // none of the placeholders (":name") or splats ("*") that would make it a pattern.
    // Netlify's "!" after the status applies the rule even where a file of the name is;
    // Cloudflare always does, and reads lines of 1000 characters at most.
    const QByteArrayList lines = m_lines.value(format);
    QVERIFY(!lines.isEmpty());
    const QByteArray line = lines.value(row);
    QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, line.constData());
    if (format == u"cloudflare-bulk"_s) {
        // SOURCE,TARGET,STATUS and four switches off, with RFC 4180 quotes where a URL holds
        // a comma or a quote; the source is the host and folder of --site and the name as
        // browsers ask for it.
        QList<QByteArray> fields{{}};
        bool quoted = false;
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && quoted && i + 2 < line.size() && line[i + 1] == '"')
                fields.last() += line[++i];
            else if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                fields += QByteArray();
            else
                fields.last() += c;
        }
        QCOMPARE(fields.size(), 7);
        QVERIFY(fields[0].startsWith("example.com/go/"));
        QCOMPARE(QByteArray::fromPercentEncoding(fields[0].mid(15)),
                 Rows[row].name == "/" ? QByteArray() : Rows[row].name);
        QCOMPARE(fields[1], Rows[row].location);
        QCOMPARE(fields[2], QByteArray::number(Rows[row].status ? Rows[row].status : 302));
        QCOMPARE(fields.mid(3), QList<QByteArray>(4, "false"));
        return;
    }
    if (format == u"cloudflare"_s)
        QVERIFY(line.size() - 1 <= 1000);
    const QList<QByteArray> fields = line.simplified().split(' ');
    QCOMPARE(fields.size(), 3);
    QVERIFY(fields[0].startsWith("/go/") && !fields[0].contains(':') && !fields[0].contains('*'));
    QCOMPARE(QByteArray::fromPercentEncoding(fields[0].mid(4)),
             Rows[row].name == "/" ? QByteArray() : Rows[row].name);
    QByteArray location = QByteArray(Rows[row].location).replace(' ', "%20");
    // Cloudflare's link is given the path "/" a browser gives a link without one, and its
    // backslashes before the query are written as the slashes a browser takes them for.
    if (format == u"cloudflare"_s) {
        for (qsizetype i = 0; i < location.size() && location[i] != '?' && location[i] != '#'; ++i)
            if (location[i] == '\\')
                location[i] = '/';
    }
    const qsizetype authority = location.indexOf("://") + 3;
    qsizetype path = authority;
    while (path < location.size() && !QByteArrayView("/?#").contains(location[path]))
        ++path;
    if (format == u"cloudflare"_s && (path == location.size() || location[path] != '/'))
        location.insert(path, '/');
    QCOMPARE(fields[1], location);
    QCOMPARE(fields[2], QByteArray::number(Rows[row].status ? Rows[row].status : 302)
                            + (format == u"netlify"_s ? "!" : ""));
}

void tst_ServerRules::vercelRoutes()
{
    // Vercel runs nowhere here; its own routing code (from npm, pinned in tests/npm) reads
    // the file as a deploy does: the schema, the checks that refuse a whole file, the routes
    // with their patterns. Each name must lead to its link and status, and nothing else.
    const QString tools = Tools;
    m_failures[u"vercel"_s] =
        ToolsInstalled(tools) && QFileInfo::exists(tools + u"/node_modules/@vercel/routing-utils"_s)
            ? QString()
            : ToolsMissing();
    BREVASTO_NEEDS_SERVER(u"vercel"_s);
    QByteArray input;
    QList<int> rows;
    for (int row = 0; row < int(std::size(Rows)); ++row) {
        if (!QByteArray(Rows[row].refusedBy).split(' ').contains("vercel")) {
            input += "name\tgo/" + (Rows[row].name == "/" ? QByteArray() : Rows[row].name) + '\n';
            rows += row;
        }
    }
    const QByteArrayList others{"/goes", "/ago", "/go/",    "/go/x", "/aXb(c)+[d]^{2}$",
                                "/abc",  "/GO",  "/starXY", "/Cf"};
    for (const QByteArray &path : others)
        input += "path\t/go" + path + '\n';
    QProcess process;
    process.start(ToolsNode(tools), {tools + u"/vercel-routes.js"_s, m_root.filePath(u"vercel.json"_s)});
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 0, errors.constData());
    const QByteArrayList answers = process.readAllStandardOutput().split('\n');
    QCOMPARE(answers.size(), rows.size() + others.size() + 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &row = Rows[rows[i]];
        QCOMPARE(answers[i], QByteArray::number(row.status ? row.status : 302) + '\t' + row.location);
    }
    for (qsizetype i = 0; i < others.size(); ++i)
        QCOMPARE(answers[rows.size() + i] + ' ' + others[i], "none " + others[i]);
}

void tst_ServerRules::failureReason_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");
    // netlify-cli on Node.js 18, word for word.
    QTest::newRow("after Node.js's warnings")
        << u"(node:14396) ExperimentalWarning: Importing JSON modules is an experimental feature and might "
           "change at any time\n(Use `node --trace-warnings ...` to show where the warning was created)\n"
           " \u203A   TypeError: Cannot read properties of undefined (reading 'getRandomValues')\n"_s
        << u"\u203A   TypeError: Cannot read properties of undefined (reading 'getRandomValues')"_s;
    QTest::newRow("after a tool's warning")
        << u"\u25B2 [WARNING] URLs should either be relative or use HTTPS\n\nX [ERROR] Address already in use"_s
        << u"X [ERROR] Address already in use"_s;
    QTest::newRow("nginx") << u"nginx: [emerg] unknown directive \"retrun\" in /tmp/x/redirects.conf:3"_s
                           << u"nginx: [emerg] unknown directive \"retrun\" in /tmp/x/redirects.conf:3"_s;
    QTest::newRow("a program that is not there")
        << u"sh: 1: exec: nosuch: not found\n"_s << u"sh: 1: exec: nosuch: not found"_s;
    QTest::newRow("no line says failed")
        << u"\nListening on 127.0.0.1:80\nbye\n"_s << u"Listening on 127.0.0.1:80"_s;
}

void tst_ServerRules::failureReason()
{
    QFETCH(QString, output);
    QFETCH(QString, reason);
    QCOMPARE(LoopbackServer::WhatFailed(output), reason);
}

QByteArrayList tst_ServerRules::landings(const QByteArrayList &lines)
{
    // Each line: the Location (encodeURI'd by Firebase's emulator, "firebase" then), the
    // address asked, and the link as the publisher gave it. A browser opens the link as
    // Node.js's URL parses it (an address on the site against the address asked), and
    // follows the Location against the address it asked.
    QProcess node;
    node.start(ToolsNode(Tools), {u"-e"_s, uR"(
const lines = require('fs').readFileSync(0, 'utf8').split('\n').slice(0, -1);
for (const line of lines) {
  let [mode, location, asked, link] = line.split('\t').map((f) => Buffer.from(f, 'base64').toString('latin1'));
  link = Buffer.from(link, 'latin1').toString('utf8');
  if (mode === 'firebase') {
    // Its emulator sends encodeURI() of the destination, with "&" after a query.
    location = decodeURI(location);
    if (location.includes('?') && location.endsWith('&')) location = location.slice(0, -1);
  }
  let want = null, got = null;
  // An address on the site resolves against the one asked, as a browser resolves it.
  try { want = new URL(link, asked).href; } catch {}
  try { got = new URL(location, asked).href; } catch {}
  console.log(want === null ? 'nowhere' : got === want ? 'ok' : 'lands on ' + got + ' for ' + want);
}
)"_s});
    for (const QByteArray &line : lines)
        node.write(line + '\n');
    node.closeWriteChannel();
    if (!node.waitForFinished(60000))
        return {"node did not finish"};
    QByteArrayList answers = node.readAllStandardOutput().split('\n');
    answers.removeLast();
    return answers;
}

void tst_ServerRules::hostileCorpus_data()
{
    QTest::addColumn<QString>("server");
    for (const char *server : {"htaccess", "nginx", "caddy", "firebase", "cloudflare", "netlify", "vercel"})
        QTest::newRow(server) << QString::fromLatin1(server);
}

void tst_ServerRules::hostileCorpus()
{
    // Every generated row is either refused for the format, or lands exactly where the
    // link itself does when a browser asks for its name as a browser sends it; and the
    // paths a rule must not take (another case, a trailing slash where the host has no
    // rule of its own for it, a path below, the page's name, a prefix, a suffix) get no
    // redirect.
    QFETCH(QString, server);
    const bool vercel = server == u"vercel"_s;
    if (vercel) {
        m_failures[server] =
            ToolsInstalled(Tools) && QFileInfo::exists(Tools + u"/node_modules/@vercel/routing-utils"_s)
                ? QString()
                : ToolsMissing();
    }
    BREVASTO_NEEDS_SERVER(server);
    const QList<int> written = m_corpusWritten.value(server);
    qInfo("%s: %lld written, %d refused, of %d", qPrintable(server), static_cast<long long>(written.size()),
          m_corpusRefused.value(server), int(m_corpus.size()));
    QVERIFY(!written.isEmpty());

    const auto base64 = [](const QByteArray &bytes) { return bytes.toBase64(); };
    const auto nearMisses = [&](const QByteArray &name) {
        QByteArrayList paths{"/extra", ".php"};
        QByteArrayList misses{name + "/extra", name + ".php", 'x' + name, name + 'x'};
        // Netlify, Cloudflare and Firebase take "/NAME/" for "/NAME" by their own design.
        // (Servers take "//" for "/" in any path: a name that ends in one has no other.)
        if ((server == u"htaccess"_s || server == u"nginx"_s || server == u"caddy"_s || vercel)
            && !name.endsWith('/'))
            misses += name + '/';
        if (const QByteArray other = name.toUpper() != name ? name.toUpper() : name.toLower(); other != name)
            misses += other;
        return misses;
    };

    QStringList faults;
    QByteArrayList lines;
    QList<int> asked;
    QByteArray vercelInput;
    for (const int row : written) {
        const HostileLink &hostile = m_corpus[std::size_t(row)];
        vercelInput += "name\tgo/" + hostile.name + '\n';
        for (const QByteArray &miss : nearMisses(hostile.name))
            vercelInput += "path\t/go" + BrowserPath(miss) + '\n';
    }
    QByteArrayList vercelAnswers;
    if (vercel) {
        QProcess process;
        process.start(ToolsNode(Tools), {Tools + u"/vercel-routes.js"_s, m_root.filePath(u"vercel.json"_s)});
        process.write(vercelInput);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        vercelAnswers = process.readAllStandardOutput().split('\n');
    }
    qsizetype answer = 0;
    QByteArray lastAsked = "nothing";
    for (const int row : written) {
        const HostileLink &hostile = m_corpus[std::size_t(row)];
        const QByteArray path = Folder(server) + BrowserPath(hostile.name);
        const QByteArray shown =
            "row " + QByteArray::number(row) + " (" + hostile.name + " -> " + hostile.link + ")";
        int status = 0;
        QByteArray location;
        if (vercel) {
            const QByteArrayList fields = vercelAnswers.value(answer++).split('\t');
            status = fields.value(0).toInt();
            location = fields.value(1);
        } else {
            const Response response = Get(port(server), path);
            lastAsked += ' ' + path;
            lastAsked = lastAsked.right(300);
            status = response.status;
            location = response.locations.value(0);
        }
        if (status == 0) {
            // A server that stopped answering answers nothing after: each request would
            // only wait its time out.
            faults += QString::fromUtf8(shown + ": no answer; the server stopped after " + lastAsked);
            break;
        }
        if (status != 302) {
            faults += QString::fromUtf8(shown + ": status " + QByteArray::number(status));
        } else {
            lines += base64(server == u"firebase"_s ? "firebase" : "plain") + '\t' + base64(location) + '\t'
                     + base64("http://127.0.0.1:" + QByteArray::number(port(server)) + path) + '\t'
                     + base64(hostile.link);
            asked += row;
        }
        for (const QByteArray &miss : nearMisses(hostile.name)) {
            if (!vercel)
                lastAsked = (lastAsked + ' ' + Folder(server) + BrowserPath(miss)).right(300);
            const bool redirected =
                vercel ? vercelAnswers.value(answer++) != "none"
                       : Get(port(server), Folder(server) + BrowserPath(miss)).status / 100 == 3;
            if (redirected)
                faults += QString::fromUtf8(shown + ": " + BrowserPath(miss) + " is redirected too");
        }
    }
    const QByteArrayList landed = landings(lines);
    QCOMPARE(landed.size(), asked.size());
    for (qsizetype i = 0; i < asked.size(); ++i) {
        // A link no browser opens leads nowhere, through the rule or not (and was warned of);
        // Netlify's and Cloudflare's servers fail on one, and Vercel may refuse its file.
        const bool failsTheServer = server == u"netlify"_s || server == u"cloudflare"_s || vercel;
        if (landed[i] != "ok" && (landed[i] != "nowhere" || failsTheServer)) {
            const HostileLink &hostile = m_corpus[std::size_t(asked[i])];
            faults += QString::fromUtf8("row " + QByteArray::number(asked[i]) + " (" + hostile.name + " -> "
                                        + hostile.link + "): " + landed[i]);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(u"%1 of %2 rows:\n"_s.arg(faults.size()).arg(written.size())
                                          + faults.mid(0, 25).join(u'\n')));
}

BREVASTO_GUILESS_TEST_MAIN(tst_ServerRules)
#include "tst_serverrules.moc"
