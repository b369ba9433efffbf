// Every page type in real browsers: headless Chromium and headless Firefox open each
// generated page from a local server, and must then ask that server for exactly what they
// ask for when sent to the link directly; and a script link in a page never runs. Each
// browser is launched once, for every page at once, each page in a frame of its own and
// each link landing on a path of its own; the two browsers run side by side.

#include "Needs.h"
#include "Page.h"
#include "PhpServer.h"

#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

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
    QByteArray link;
} ScriptRows[] = {
    // %1 stands for the server's origin, %2 for the kind's mark
    {"javascript", "javascript:location='%1/landing/%2ran-1/'"},
    {"mixed case, leading blanks", " \x01JaVaScRiPt:location='%1/landing/%2ran-2/'"},
    {"tab and line break inside", "java\tscr\nipt:location='%1/landing/%2ran-3/'"},
};

// Pages that forward the visitor's query: each opened with the visit's query and
// fragment, where it must land as the expected address does when opened directly.
const struct
{
    const char *name;
    QByteArray path;     // the link, after the server's origin
    QByteArray visit;    // after the page's address
    QByteArray expected; // the address the merge gives, after the server's origin
} ForwardRows[] = {
    {"after the link's own, before its fragment", "/landing/f1/p?id=7#top", "?sub=9&id=evil#visit",
     "/landing/f1/p?id=7&sub=9#top"},
    {"the visit's fragment where the link has none", "/landing/f2/p", "?q=caf%C3%A9&x=%20y+z#visit",
     "/landing/f2/p?q=caf%C3%A9&x=%20y+z#visit"},
    {"keys compared decoded", "/landing/f3/p?a+b=1&", "?a%20b=2&c=3&&", "/landing/f3/p?a+b=1&c=3"},
    {"quotes, and keys every script object has", "/landing/f4/it's?q=\"x\"",
     "?__proto__=1&constructor=2&toString=3&hasOwnProperty=4",
     "/landing/f4/it's?q=\"x\"&__proto__=1&constructor=2&toString=3&hasOwnProperty=4"},
    {"no query in the visit", "/landing/f5/p?a=1", "", "/landing/f5/p?a=1"},
    // As PHP's urldecode reads keys: %XX in either case is one byte, UTF-8 or not.
    {"keys that are no UTF-8, in either case", "/landing/f6/p?%FF=1&%c3=0", "?%ff=2&%C3=3&%FF=4&n=5",
     "/landing/f6/p?%FF=1&%c3=0&n=5"},
    {"escapes that are none", "/landing/f7/p?%zz=1&%2541=2", "?%zz=3&%41=4&%2541=5&%%41=6",
     "/landing/f7/p?%zz=1&%2541=2&%41=4&%%41=6"},
};

// Fixed parameters put into every link of LinkRows, with characters a query must encode.
const brevasto::PageOptions Tagged{.tags = {{"utm_source", "news letter"}, {"sub", "a&b=\"c\" \xC3\xBC#"}}};

// How each page is served: the charset its server declares.
const char *const Charsets[] = {"utf-8", "none", "windows-1252"};

// Logs the browser and the target of every request as it arrives, answers the landing paths itself
// (with a script that reports the address's #fragment, which no browser sends),
// serves each HTML page under /CHARSET/ with that charset declared, or with none at all
// under /none/ (as many servers do, leaving the browser to guess), and leaves the PHP
// pages to PHP's server.
const char Router[] = R"php(<?php
$browser = str_contains($_SERVER['HTTP_USER_AGENT'] ?? '', 'Firefox/') ? 'firefox' : 'chromium';
file_put_contents(__DIR__ . '/requests.log', $browser . ' ' . $_SERVER['REQUEST_URI'] . "\n", FILE_APPEND | LOCK_EX);
if (strncmp($_SERVER['REQUEST_URI'], '/landing/', 9) === 0) {
    header('Content-Type: text/html; charset=utf-8');
    // At once and waited for, so that the report is in before the landing has loaded.
    echo "<script>if (location.hash) { var report = new XMLHttpRequest(); report.open('GET', '/hash' + location.pathname + '?' + encodeURIComponent(location.hash), false); report.send(); }</script>\n";
    return true;
}
if (strncmp($_SERVER['REQUEST_URI'], '/hash/', 6) === 0) {
    header('Content-Type: text/plain');
    return true;
}
if (preg_match('#^/(utf-8|none|windows-1252)/(page[0-9]+\\.html)(\\?|$)#', $_SERVER['REQUEST_URI'], $page)) {
    ini_set('default_charset', '');
    header('Content-Type: text/html' . ($page[1] == 'none' ? '' : '; charset=' . $page[1]));
    readfile(__DIR__ . '/' . $page[2]);
    return true;
}
return false;
)php";

// Firefox's preferences (name, value) for a throwaway profile: nothing that would reach outside the
// loopback interface or delay the start.
const char *const FirefoxPreferences[] = {
    "\"app.normandy.enabled\", false",
    "\"app.update.enabled\", false",
    "\"browser.aboutwelcome.enabled\", false",
    "\"browser.discovery.enabled\", false",
    "\"browser.region.network.url\", \"\"",
    "\"browser.safebrowsing.blockedURIs.enabled\", false",
    "\"browser.safebrowsing.downloads.enabled\", false",
    "\"browser.safebrowsing.malware.enabled\", false",
    "\"browser.safebrowsing.phishing.enabled\", false",
    "\"browser.shell.checkDefaultBrowser\", false",
    "\"browser.startup.homepage_override.mstone\", \"ignore\"",
    "\"browser.startup.page\", 0",
    "\"datareporting.healthreport.uploadEnabled\", false",
    "\"datareporting.policy.dataSubmissionEnabled\", false",
    "\"extensions.update.enabled\", false",
    "\"network.captive-portal-service.enabled\", false",
    "\"network.connectivity-service.enabled\", false",
    "\"network.proxy.type\", 0",
    "\"network.trr.mode\", 5",
    "\"services.settings.server\", \"http://127.0.0.1:9/\"",
    "\"toolkit.telemetry.reportingpolicy.firstRun\", false",
};

const char *const Browsers[] = {"chromium", "firefox"};

} // namespace

class tst_Browser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void landsWhereTheLinkLands_data();
    void landsWhereTheLinkLands();
    void scriptLinksNeverRun_data();
    void scriptLinksNeverRun();
    void forwardsTheVisitorsQuery_data();
    void forwardsTheVisitorsQuery();

private:
    // The link of a row for the kind of page marked `mark`: the mark leads its landing
    // path, so one browser launch tells every kind apart.
    QByteArray link(int row, const QByteArray &mark) const;
    // An address of this server's /landing/KEY/... with the kind's mark put in.
    QByteArray marked(const QByteArray &path, const QByteArray &mark) const;
    // The page's address, the HTML pages under the folder of the charset they are sent with.
    QByteArray writePage(brevasto::PageType type, const QByteArray &link, const char *charset = nullptr,
                         const brevasto::PageOptions &options = {});
    // Opens every address in a frame of one page, in each browser at once, and keeps the
    // landing requests each made.
    struct Expected
    {
        int landings = 0;
        int reports = 0; // of a landing's #fragment
    };
    void land(const QList<QByteArray> &addresses, Expected expected);
    void startChromium(QProcess &browser, const QString &index);
    void startFirefox(QProcess &browser, const QString &index);

    QTemporaryDir m_root;
    QTemporaryDir m_chromiumProfile;
    QTemporaryDir m_firefoxProfile;
    PhpServer m_server;
    QString m_chromium;
    QString m_firefox;
    int m_pages = 0;
    // The kinds of page ("direct", "php", "java, none", ...) and the mark of each.
    QStringList m_kinds;
    // By browser, then kind, the landing requests by link (its mark taken out).
    QHash<QString, QHash<QString, QHash<QString, QStringList>>> m_landed;
    QHash<QString, QString> m_problems; // by browser, why it landed nowhere
};

namespace {

QByteArray Mark(int kind)
{
    return 'k' + QByteArray::number(kind) + '-';
}

} // namespace

void tst_Browser::initTestCase()
{
    m_chromium = QStandardPaths::findExecutable(u"chromium"_s);
    m_firefox = QStandardPaths::findExecutable(u"firefox-esr"_s);
    BREVASTO_NEEDS(!m_chromium.isEmpty(), "chromium is not installed (Debian package chromium)");
    BREVASTO_NEEDS(!m_firefox.isEmpty(), "firefox-esr is not installed (Debian package firefox-esr)");
    BREVASTO_NEEDS(!QStandardPaths::findExecutable(u"php"_s).isEmpty(),
                   "php is not installed (Debian package php-cli)");
    QVERIFY(m_root.isValid() && m_chromiumProfile.isValid() && m_firefoxProfile.isValid());
    QFile router(m_root.filePath(u"router.php"_s));
    QVERIFY(router.open(QIODevice::WriteOnly));
    router.write(Router);
    router.close();
    const QString failure = m_server.start(m_root.path(), router.fileName());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QList<QByteArray> addresses;
    // Of the addresses, those that must land, and those whose landing reports a fragment.
    Expected expected;
    const auto expect = [&expected](const QByteArray &landing) {
        ++expected.landings;
        expected.reports += landing.contains('#') ? 1 : 0;
    };
    const auto addKind = [this](const QString &kind) {
        m_kinds += kind;
        return Mark(int(m_kinds.size()) - 1);
    };
    const auto addLinks = [&](const QString &kind, const auto &address) {
        const QByteArray mark = addKind(kind);
        for (int row = 0; row < int(std::size(LinkRows)); ++row) {
            addresses += address(link(row, mark));
            expect(LinkRows[row].path);
        }
    };
    const auto cleaned = [](const QByteArray &link) {
        return brevasto::CleanLink(
            brevasto::TrimLink(std::string_view(link.constData(), std::size_t(link.size()))));
    };
    addLinks(u"direct"_s, [](const QByteArray &link) { return link; });
    addLinks(u"php"_s, [this](const QByteArray &link) { return writePage(brevasto::PageType::Php, link); });
    // Tags land where the tagged link lands when opened directly.
    addLinks(u"direct, tags"_s, [&cleaned](const QByteArray &link) {
        return QByteArray::fromStdString(brevasto::TaggedLink(cleaned(link), Tagged.tags));
    });
    addLinks(u"php, tags"_s, [this](const QByteArray &link) {
        return writePage(brevasto::PageType::Php, link, nullptr, Tagged);
    });
    for (const auto &[type, name] :
         {std::pair{brevasto::PageType::Standard, "standard"}, {brevasto::PageType::Java, "java"}}) {
        for (const char *charset : Charsets) {
            const QByteArray mark = addKind(u"%1, %2"_s.arg(QLatin1String(name), QLatin1String(charset)));
            for (int row = 0; row < int(std::size(LinkRows)); ++row) {
                addresses += writePage(type, link(row, mark), charset);
                expect(LinkRows[row].path);
            }
            if (type == brevasto::PageType::Java) {
                for (const auto &script : ScriptRows)
                    addresses += writePage(type,
                                           QByteArray(script.link)
                                               .replace("%1", m_server.origin().toLatin1())
                                               .replace("%2", mark),
                                           charset);
            }
        }
        // Asking search engines to keep away changes nothing for visitors.
        addLinks(u"%1, noindex"_s.arg(QLatin1String(name)),
                 [&](const QByteArray &link) { return writePage(type, link, "utf-8", {.noindex = true}); });
        addLinks(u"%1, tags"_s.arg(QLatin1String(name)),
                 [&](const QByteArray &link) { return writePage(type, link, "utf-8", Tagged); });
    }

    const QByteArray direct = addKind(u"direct, forward"_s);
    for (const auto &row : ForwardRows) {
        addresses += marked(row.expected, direct);
        expect(row.expected);
    }
    for (const auto &[type, name] :
         {std::pair{brevasto::PageType::Php, "php"}, {brevasto::PageType::Java, "java"}}) {
        const QByteArray mark = addKind(u"%1, forward"_s.arg(QLatin1String(name)));
        for (const auto &row : ForwardRows) {
            addresses += writePage(type, marked(row.path, mark),
                                   type == brevasto::PageType::Php ? nullptr : "utf-8", {.forward = true})
                         + row.visit;
            expect(row.expected);
        }
    }
    land(addresses, expected);
}

void tst_Browser::cleanupTestCase()
{
    m_server.stop();
}

QByteArray tst_Browser::marked(const QByteArray &path, const QByteArray &mark) const
{
    return m_server.origin().toLatin1() + "/landing/" + mark + path.mid(9);
}

QByteArray tst_Browser::link(int row, const QByteArray &mark) const
{
    const QByteArray path = "/landing/" + mark + QByteArray(LinkRows[row].path).mid(9);
    // "localhost" with a non-ASCII letter would not resolve; an IDNA host that the
    // server's address stands behind is out of reach, so this row spells the host with a
    // percent-encoded ASCII letter, which the host parser decodes first.
    if (QByteArray(LinkRows[row].name) == "non-ASCII host")
        return "http://127.0.0.%31:" + QByteArray::number(m_server.port()) + path;
    return m_server.origin().toLatin1() + path;
}

QByteArray tst_Browser::writePage(brevasto::PageType type, const QByteArray &link, const char *charset,
                                  const brevasto::PageOptions &options)
{
    const std::string page = brevasto::PageText(
        brevasto::MakePage(type, std::string_view(link.constData(), std::size_t(link.size())), options));
    const QString name =
        u"page%1.%2"_s.arg(++m_pages).arg(type == brevasto::PageType::Php ? u"php"_s : u"html"_s);
    QFile file(m_root.filePath(name));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(page.data(), qint64(page.size())) != qint64(page.size()))
        return {};
    return m_server.origin().toLatin1() + (charset ? '/' + QByteArray(charset) : QByteArray()) + '/'
           + name.toLatin1();
}

void tst_Browser::startChromium(QProcess &browser, const QString &index)
{
    browser.start(m_chromium,
                  {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--disable-quic"_s,
                   u"--no-first-run"_s, u"--disable-background-networking"_s, u"--disable-component-update"_s,
                   u"--disable-sync"_s, u"--user-data-dir="_s + m_chromiumProfile.path(), index});
}

void tst_Browser::startFirefox(QProcess &browser, const QString &index)
{
    QFile preferences(m_firefoxProfile.filePath(u"user.js"_s));
    if (!preferences.open(QIODevice::WriteOnly))
        return;
    for (const char *preference : FirefoxPreferences)
        preferences.write("user_pref(" + QByteArray(preference) + ");\n");
    preferences.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"MOZ_HEADLESS"_s, u"1"_s);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    browser.setProcessEnvironment(environment);
    browser.start(m_firefox,
                  {u"--headless"_s, u"--no-remote"_s, u"--profile"_s, m_firefoxProfile.path(), index});
}

void tst_Browser::land(const QList<QByteArray> &addresses, Expected expected)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n";
    for (const QByteArray &address : addresses) {
        const std::string src =
            brevasto::HtmlAttribute(std::string_view(address.constData(), address.size()));
        page += "<iframe src=\"" + QByteArray::fromStdString(src) + "\"></iframe>\n";
    }
    page += "</body></html>\n";
    QFile file(m_root.filePath(u"index.htm"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(page), page.size());
    file.close();
    const QString index = m_server.origin() + u"/index.htm"_s;
    const QString log = m_root.filePath(u"requests.log"_s);

    // Each browser in a process group of its own, so that its helper processes end with it.
    QProcess chromium, firefox;
    for (QProcess *browser : {&chromium, &firefox}) {
        // What they say is noise about the missing desktop bus and graphics.
        browser->setStandardOutputFile(QProcess::nullDevice());
        browser->setStandardErrorFile(QProcess::nullDevice());
        browser->setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    }
    startChromium(chromium, index);
    startFirefox(firefox, index);
    for (QProcess *browser : {&chromium, &firefox})
        QVERIFY2(browser->waitForStarted(BrowserWaitMs), qPrintable(browser->errorString()));

    // Neither browser ends by itself: each is done when every link has landed through it,
    // every landing with a fragment has reported it (a busy browser may take its time),
    // and a while has passed with no request at all (long enough for any script that
    // should not run to show itself).
    const auto done = [&log, expected](const char *browser) {
        QFile requests(log);
        if (!requests.open(QIODevice::ReadOnly))
            return false;
        const QByteArray all = requests.readAll();
        return all.count(QByteArray(browser) + " /landing/") >= expected.landings
               && all.count(QByteArray(browser) + " /hash/landing/") >= expected.reports;
    };
    QDeadlineTimer deadline(BrowserWaitMs);
    qint64 lastSize = -1;
    QElapsedTimer quiet;
    quiet.start();
    while (!deadline.hasExpired()) {
        QTest::qWait(100);
        const qint64 size = QFileInfo(log).size();
        if (size != lastSize) {
            lastSize = size;
            quiet.restart();
        }
        if (quiet.elapsed() > 1000 && done("chromium") && done("firefox"))
            break;
    }
    for (QProcess *browser : {&chromium, &firefox}) {
        if (browser->state() != QProcess::NotRunning) {
            ::kill(-pid_t(browser->processId()), SIGKILL);
            browser->waitForFinished(BrowserWaitMs);
        }
    }

    QFile requests(log);
    QVERIFY(requests.open(QIODevice::ReadOnly));
    for (const QByteArray &line : requests.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        QByteArray target = line.mid(blank + 1);
        // A landing's report of its #fragment counts as part of the landing.
        const QByteArray report = target.startsWith("/hash/landing/") ? "/hash"_ba : QByteArray();
        target.remove(0, report.size());
        if (blank < 0 || !target.startsWith("/landing/"))
            continue;
        // /landing/kN-KEY/...: kind N, the link's key; the landing as the direct one's.
        const QByteArray mark = target.mid(9).split('-').value(0);
        const int kind = mark.mid(1).toInt();
        const QByteArray unmarked = "/landing/" + target.mid(9 + mark.size() + 1);
        m_landed[QString::fromLatin1(line.left(blank))][m_kinds.value(kind)]
                [QString::fromLatin1(unmarked.split('/').value(2))] += QString::fromLatin1(report + unmarked);
    }
    for (const char *browser : Browsers)
        if (m_landed[QLatin1String(browser)].isEmpty())
            m_problems[QLatin1String(browser)] = u"%1 landed nowhere"_s.arg(QLatin1String(browser));
}

void tst_Browser::landsWhereTheLinkLands_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kind");

    QStringList kinds{u"php"_s, u"php, tags"_s};
    for (const char *type : {"standard", "java"}) {
        for (const char *charset : Charsets)
            kinds += u"%1, %2"_s.arg(QLatin1String(type), QLatin1String(charset));
        kinds += u"%1, noindex"_s.arg(QLatin1String(type));
        kinds += u"%1, tags"_s.arg(QLatin1String(type));
    }
    for (const char *browser : Browsers)
        for (int row = 0; row < int(std::size(LinkRows)); ++row)
            for (const QString &kind : kinds)
                QTest::addRow("%s, %s, %s", browser, LinkRows[row].name, qPrintable(kind))
                    << QString::fromLatin1(browser) << row << kind;
}

void tst_Browser::landsWhereTheLinkLands()
{
    QFETCH(QString, browser);
    QFETCH(int, row);
    QFETCH(QString, kind);

    QVERIFY2(!m_problems.contains(browser), qPrintable(m_problems.value(browser)));
    const auto &landed = m_landed[browser];
    const QString key = QString::fromLatin1(QByteArray(LinkRows[row].path).split('/').value(2));
    const QStringList direct =
        landed[kind.endsWith(u", tags"_s) ? u"direct, tags"_s : u"direct"_s].value(key);
    // One landing, and a report of its fragment where it has one.
    QCOMPARE(direct.size(), QByteArray(LinkRows[row].path).contains('#') ? 2 : 1);
    QCOMPARE(landed[kind].value(key), direct);
}

void tst_Browser::scriptLinksNeverRun_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kind");
    for (const char *browser : Browsers)
        for (int row = 0; row < int(std::size(ScriptRows)); ++row)
            for (const char *charset : Charsets)
                QTest::addRow("%s, %s, %s", browser, ScriptRows[row].name, charset)
                    << QString::fromLatin1(browser) << row << u"java, %1"_s.arg(QLatin1String(charset));
}

void tst_Browser::scriptLinksNeverRun()
{
    QFETCH(QString, browser);
    QFETCH(int, row);
    QFETCH(QString, kind);

    // A link someone else supplied never becomes script on the publisher's site: the
    // java page for it went to its harmless relative address, and nothing else.
    QVERIFY2(!m_problems.contains(browser), qPrintable(m_problems.value(browser)));
    QCOMPARE(m_landed[browser][kind].value(u"ran-%1"_s.arg(row + 1)), QStringList());
    QVERIFY(!m_landed[browser][kind].isEmpty()); // the pages of this kind did land
}

void tst_Browser::forwardsTheVisitorsQuery_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kind");
    for (const char *browser : Browsers)
        for (int row = 0; row < int(std::size(ForwardRows)); ++row)
            for (const char *type : {"php", "java"})
                QTest::addRow("%s, %s, %s", browser, ForwardRows[row].name, type)
                    << QString::fromLatin1(browser) << row << u"%1, forward"_s.arg(QLatin1String(type));
}

void tst_Browser::forwardsTheVisitorsQuery()
{
    QFETCH(QString, browser);
    QFETCH(int, row);
    QFETCH(QString, kind);

    QVERIFY2(!m_problems.contains(browser), qPrintable(m_problems.value(browser)));
    const auto &landed = m_landed[browser];
    const QString key = QString::fromLatin1(ForwardRows[row].path.split('/').value(2));
    const QStringList direct = landed[u"direct, forward"_s].value(key);
    QCOMPARE(direct.size(), ForwardRows[row].expected.contains('#') ? 2 : 1);
    QCOMPARE(landed[kind].value(key), direct);
}

BREVASTO_GUILESS_TEST_MAIN(tst_Browser)
#include "tst_browser.moc"
