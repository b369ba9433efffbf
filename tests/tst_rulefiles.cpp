// Reading rules files back: the redirects of one exact path each, as Brevasto writes them
// and as people write them by hand, and what is no such redirect, with its line.

#include "RuleFiles.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Flattens a read into comparable lines: each rule as "line: name -> link status", then each
// skipped part as "line: left out". Rules always come first, whatever their lines, so the expected
// lists put "12: deep/path" before "9: left out".
QStringList Described(const brevasto::ReadRules &read)
{
    QStringList described;
    for (const brevasto::ReadRule &rule : read.rules)
        described += u"%1: %2 -> %3 %4"_s.arg(rule.line)
                         .arg(QString::fromUtf8(rule.name), QString::fromUtf8(rule.link))
                         .arg(rule.status);
    for (const brevasto::SkippedPart &part : read.skipped)
        described += u"%1: left out"_s.arg(part.line);
    return described;
}

// A non-owning view: valid only while the QByteArray lives and is not changed.
std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

class tst_RuleFiles : public QObject
{
    Q_OBJECT

private slots:
    void byHand_data();
    void byHand();
    void roundTrip_data();
    void roundTrip();
    void formatOfFile();
};

void tst_RuleFiles::byHand_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("read"); // rules, then what was left out

    QTest::newRow("Apache") << u"htaccess"_s
                            << "# ours\r\nRewriteEngine On\r\n"
                               "Redirect 301 /old https://a.example/new\n"
                               "RedirectPermanent /perm https://a.example/p\n"
                               "RedirectTemp /temp https://a.example/t\n"
                               "Redirect /plain https://a.example/plain\n"
                               "RewriteRule ^shop$ https://a.example/shop [R=301,L]\n"
                               "RewriteRule \"^/quoted\\.html$\" \"https://a.example/q?x=1\\%22\" [R,L]\n"
                               "RewriteCond %{HTTP_HOST} ^www\n"
                               "RewriteRule ^cond$ https://a.example/c [R=301,L]\n"
                               "RewriteRule ^blog/(.*)$ https://a.example/$1 [R=301,L]\n"
                               "Redirect 301 /deep/path https://a.example/d\n"
                               "Header set X-Frame-Options DENY\n"
                               "Redirect gone /gone\n"
                               "RewriteRule ^inside$ /index.php [L]\n"_ba
                            << QStringList{u"3: old -> https://a.example/new 301"_s,
                                           u"4: perm -> https://a.example/p 301"_s,
                                           u"5: temp -> https://a.example/t 302"_s,
                                           u"6: plain -> https://a.example/plain 302"_s,
                                           u"7: shop -> https://a.example/shop 301"_s,
                                           u"8: quoted.html -> https://a.example/q?x=1%22 302"_s,
                                           // A path of several parts is a name too.
                                           u"12: deep/path -> https://a.example/d 301"_s, u"9: left out"_s,
                                           u"10: left out"_s, u"11: left out"_s, u"13: left out"_s,
                                           u"14: left out"_s, u"15: left out"_s};
    // Only "location =" with a return and rewrite ... permanent (301) become rules; the quoted
    // path and link lose their quotes and \" becomes ". Skipped: the capture rewrite (7), the
    // prefix location (8), $request_uri (9) and server_tokens (11). The comment (10) and braces
    // are not reported.
    QTest::newRow("nginx") << u"nginx"_s
                           << "server {\nlocation = /old { return 301 https://a.example/new; }\n"
                              "location = \"/q\" {\n    return 302 \"https://a.example/?a=\\\"b\\\"\";\n}\n"
                              "rewrite ^/rw$ https://a.example/rw permanent;\n"
                              "rewrite ^/blog/(.*)$ https://a.example/$1 permanent;\n"
                              "location /prefix { return 301 https://a.example/p; }\n"
                              "location = /var { return 301 https://a.example$request_uri; }\n"
                              "# a comment\nserver_tokens off;\n}\n"_ba
                           << QStringList{u"2: old -> https://a.example/new 301"_s,
                                          u"3: q -> https://a.example/?a=\"b\" 302"_s,
                                          u"6: rw -> https://a.example/rw 301"_s,
                                          u"7: left out"_s,
                                          u"8: left out"_s,
                                          u"9: left out"_s,
                                          u"11: left out"_s};
    const QByteArray redirects = "/old https://a.example/new 301\n"
                                 "/default https://a.example/d\n"
                                 "/forced https://a.example/f 302!\n"
                                 "/caf%C3%A9 https://a.example/c%20d 307\n"
                                 "/news/* https://a.example/:splat 301\n"
                                 "/store id=:id /blog/:id 301\n"
                                 "/spa /index.html 200\n"
                                 "/country https://a.example/c 302 Country=au\n";
    const QStringList redirectLines{u"5: left out"_s, u"6: left out"_s, u"7: left out"_s, u"8: left out"_s};
    // Netlify matches its sources as written, Cloudflare as browsers send them.
    QTest::newRow("Netlify") << u"netlify"_s << redirects
                             << QStringList{u"1: old -> https://a.example/new 301"_s,
                                            u"2: default -> https://a.example/d 301"_s,
                                            u"3: forced -> https://a.example/f 302"_s,
                                            u"4: caf%C3%A9 -> https://a.example/c%20d 307"_s}
                                    + redirectLines;
    // Unlike Netlify, no status gives 302 and the source's percent-encoding is decoded into the
    // name. The link's %20 stays in both.
    QTest::newRow("Cloudflare Pages, its own default")
        << u"cloudflare"_s << redirects
        << QStringList{u"1: old -> https://a.example/new 301"_s, u"2: default -> https://a.example/d 302"_s,
                       u"3: forced -> https://a.example/f 302"_s,
                       u"4: caf\u00e9 -> https://a.example/c%20d 307"_s}
               + redirectLines;
    QTest::newRow("Caddy") << u"caddy"_s
                           << "example.com {\n"
                              "\tredir /old https://a.example/new 301\n"
                              "\tredir /perm https://a.example/p permanent\n"
                              "\tredir /plain \"https://a.example/pl ain\"\n"
                              "\t@m path /matched\n"
                              "\tredir @m `https://a.example/m\\{x\\}` 308\n"
                              "\tredir /wild* https://a.example/w\n"
                              "\tredir https://a.example{uri}\n"
                              "\treverse_proxy localhost:9000\n"
                              "\tredir /ph https://a.example/{path}\n"
                              "}\n"_ba
                           << QStringList{u"2: old -> https://a.example/new 301"_s,
                                          u"3: perm -> https://a.example/p 301"_s,
                                          u"4: plain -> https://a.example/pl ain 302"_s,
                                          u"6: matched -> https://a.example/m{x} 308"_s,
                                          u"7: left out"_s,
                                          u"8: left out"_s,
                                          u"9: left out"_s,
                                          u"10: left out"_s};
    // permanent true gives 308, false gives 307, statusCode is taken as it is, and a missing flag
    // gives 308. The C "\\\\(" is the JSON "\\(", which is the regex "\(", so the name is
    // "esc(1)". Skipped: the :slug parameter (7) and the "has" condition (8).
    QTest::newRow("Vercel")
        << u"vercel"_s
        << "{\"redirects\": [\n"
           " {\"source\": \"/old\", \"destination\": \"https://a.example/new\", \"permanent\": true},\n"
           " {\"source\": \"/temp\", \"destination\": \"https://a.example/t\", \"permanent\": false},\n"
           " {\"source\": \"/code\", \"destination\": \"https://a.example/c\", \"statusCode\": 301},\n"
           " {\"source\": \"/default\", \"destination\": \"https://a.example/d\"},\n"
           " {\"source\": \"/esc\\\\(1\\\\)\", \"destination\": \"https://a.example/e\"},\n"
           " {\"source\": \"/blog/:slug\", \"destination\": \"https://a.example/:slug\"},\n"
           " {\"source\": \"/cond\", \"destination\": \"https://a.example/x\", \"has\": [{\"type\": "
           "\"host\", \"value\": \"a\"}]}\n"
           "]}\n"_ba
        << QStringList{u"2: old -> https://a.example/new 308"_s,
                       u"3: temp -> https://a.example/t 307"_s,
                       u"4: code -> https://a.example/c 301"_s,
                       u"5: default -> https://a.example/d 308"_s,
                       u"6: esc(1) -> https://a.example/e 308"_s,
                       u"7: left out"_s,
                       u"8: left out"_s};
    // No type gives 301. The regex source is stripped to a literal, with "\." as "." and %3F
    // decoded to "?". The "**" glob (4) is skipped but listed after the rules.
    QTest::newRow("Firebase")
        << u"firebase"_s
        << "{\"hosting\": {\"public\": \"public\", \"redirects\": [\n"
           " {\"source\": \"/old\", \"destination\": \"https://a.example/new\", \"type\": 302},\n"
           " {\"source\": \"/default\", \"destination\": \"https://a.example/d\"},\n"
           " {\"source\": \"/blog/**\", \"destination\": \"https://a.example/b\"},\n"
           " {\"regex\": \"^/re\\\\.x%3F$\", \"destination\": \"https://a.example/r\", \"type\": "
           "302}\n"
           "]}}\n"_ba
        << QStringList{u"2: old -> https://a.example/new 302"_s, u"3: default -> https://a.example/d 301"_s,
                       u"5: re.x? -> https://a.example/r 302"_s, u"4: left out"_s};
    // Shapes real sites publish: a virtual host's RedirectMatch of one literal path (with
    // or without its slash), a path of several parts, an alias within the site.
    QTest::newRow("Apache, a virtual host")
        << u"htaccess"_s
        << "<VirtualHost *:80>\n    ServerName www.example.com\n"
           "    RedirectMatch 301 ^/blog/old-post/?$ /blog/new-post\n"
           "    RedirectMatch 302 \"^/go/jms$\" https://shop.example/jms\n"
           "    RedirectMatch 301 ^/tag/(.*)$ /topics/$1\n"
           "    RewriteRule ^/a/b$ /c [R=301,L]\n</VirtualHost>\n"_ba
        << QStringList{u"3: blog/old-post -> /blog/new-post 301"_s,
                       u"4: go/jms -> https://shop.example/jms 302"_s, u"6: a/b -> /c 301"_s,
                       u"5: left out"_s};
    // Each rule is reported at its "[[redirects]]" line (4, 10, ...). A missing status gives 301,
    // and single quotes and a trailing "# ours" are read past. Skipped: the splat (14), status 200
    // (18), conditions (23) and headers (28). [build] and [[headers]] are not reported.
    QTest::newRow("netlify.toml")
        << u"netlify"_s
        << "[build]\n  command = \"hugo\"\n\n[[redirects]]\n  from = \"/old\"\n  to = \"/new\"\n  status = "
           "301\n"
           "  force = true\n\n[[redirects]]\n  from = '/go/jms'\n  to = \"https://shop.example/jms\" # "
           "ours\n\n"
           "[[redirects]]\n  from = \"/blog/*\"\n  to = \"/news/:splat\"\n\n[[redirects]]\n  from = \"/s\"\n"
           "  to = \"https://search.example\"\n  status = 200\n\n[[redirects]]\n  from = \"/en\"\n  to = "
           "\"/en-us\"\n"
           "  conditions = {Language = [\"en\"]}\n\n[[redirects]]\n  from = \"/x\"\n  to = \"/y\"\n"
           "  [redirects.headers]\n    X-From = \"Netlify\"\n\n[[headers]]\n  for = \"/*\"\n"_ba
        << QStringList{u"4: old -> /new 301"_s, u"10: go/jms -> https://shop.example/jms 301"_s,
                       u"14: left out"_s,       u"18: left out"_s,
                       u"23: left out"_s,       u"28: left out"_s};
}

void tst_RuleFiles::byHand()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, read);

    const brevasto::RulesKind *kind = brevasto::RulesNamed(format.toStdString());
    QVERIFY(kind);
    const brevasto::ReadRules found = brevasto::ReadRulesFile(kind->format, text);
    QCOMPARE(found.error, QString());
    QCOMPARE(Described(found), read);
    // Every skipped part must carry a reason.
    for (const brevasto::SkippedPart &part : found.skipped)
        QVERIFY(!part.why.isEmpty());
}

void tst_RuleFiles::roundTrip_data()
{
    QTest::addColumn<QString>("format");
    // One row per entry of RulesKinds, so a kind added there gets its round trip here with no
    // change to this test.
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds)
        QTest::newRow(kind.name.data()) << QString::fromLatin1(kind.name);
}

void tst_RuleFiles::roundTrip()
{
    QFETCH(QString, format);
    // The name always comes from RulesKinds itself, via roundTrip_data.
    const brevasto::RulesKind &kind = *brevasto::RulesNamed(format.toStdString());

    // Names and links that every format escapes its own way come back as written, the links
    // as the server sends them.
    const QList<std::pair<QByteArray, QByteArray>> rows{
        {"go", "https://shop.example/item/42"},
        {"say \"hi\" (now)", "https://shop.example/a\"b\\c'd?e=\"\\\\\""},
        {"caf\xC3\xA9 a.b+[d]^{2}$", "https://shop.example/{a};b?c={d};#e"},
        {"amp", "https://shop.example/p?a=1&"},
        {"blank", "https://shop.example/a b?q=c  d"},
        {"star*?#", "https://shop.example/%41%zz"},
        {"brace{", "https://shop.example/x`y"},
    };
    // The file is the head, then the rules with the separator only between them, then the tail.
    // std::exchange returns the old value of first and sets it to false, so the first rule kept
    // gets no separator.
    QByteArray text(kind.head.data(), qsizetype(kind.head.size()));
    QStringList written;
    bool first = true;
    for (const auto &[name, link] : rows) {
        const brevasto::PageOptions options{.status = 301};
        // A row the format cannot express is left out of both the file and the expected list. The
        // check after the loop demands that at least 4 of the 7 rows survive in every format.
        if (!brevasto::RuleProblem(kind.format, View(name), View(link), options, "example.com/").empty())
            continue;
        if (!std::exchange(first, false))
            text += QByteArray(kind.separator.data(), qsizetype(kind.separator.size()));
        text += QByteArray::fromStdString(
            brevasto::Rule(kind.format, View(name), View(link), options, "example.com/"));
        // How each server's rule carries a link it must change to carry at all.
        QByteArray sent = link;
        if (kind.format == brevasto::RulesFormat::Htaccess)
            sent.replace('"', "%22").replace(' ', "%20");
        if (kind.format == brevasto::RulesFormat::Netlify || kind.format == brevasto::RulesFormat::Cloudflare)
            sent.replace(' ', "%20");
        written += QString::fromUtf8(name + " -> " + sent + " 301");
    }
    text += QByteArray(kind.tail.data(), qsizetype(kind.tail.size()));
    QVERIFY(written.size() >= 4);

    const brevasto::ReadRules read = brevasto::ReadRulesFile(kind.format, text);
    QCOMPARE(read.error, QString());
    // Nothing written by Rule may come back as skipped, and the rules must come back in the order
    // written.
    QCOMPARE(read.skipped.size(), 0);
    QStringList found;
    for (const brevasto::ReadRule &rule : read.rules)
        found += QString::fromUtf8(rule.name + " -> " + rule.link + ' ' + QByteArray::number(rule.status));
    QCOMPARE(found, written);
}

void tst_RuleFiles::formatOfFile()
{
    const auto named = [](const QString &path) {
        // A null kind, meaning the file name matched no format, becomes an empty string.
        const brevasto::RulesKind *kind = brevasto::FormatOfFile(path);
        return kind ? QString::fromLatin1(kind->name) : QString();
    };
    QCOMPARE(named(u"site/.htaccess"_s), u"htaccess"_s);
    QCOMPARE(named(u"redirects.conf"_s), u"nginx"_s);
    QCOMPARE(named(u"/etc/nginx/sites/shop.conf"_s), u"nginx"_s);
    QCOMPARE(named(u"Caddyfile"_s), u"caddy"_s);
    QCOMPARE(named(u"redirects.caddy"_s), u"caddy"_s);
    QCOMPARE(named(u"public/_redirects"_s), u"netlify"_s);
    QCOMPARE(named(u"vercel.json"_s), u"vercel"_s);
    QCOMPARE(named(u"firebase.json"_s), u"firebase"_s);
    // A ".csv" name is recognised only as "bulk-redirects.csv"; "links.csv" matches nothing.
    QCOMPARE(named(u"bulk-redirects.csv"_s), u"cloudflare-bulk"_s);
    QCOMPARE(named(u"links.csv"_s), QString());
    QCOMPARE(named(u"netlify.toml"_s), u"netlify"_s);
    // A "*.conf" of Apache's directives is Apache's; one of neither stays nginx's.
    const auto byText = [](const QString &path, const QByteArray &text) {
        // Dereferenced at once, since every call below expects some kind back.
        return QString::fromLatin1(brevasto::FormatOfText(path, text)->name);
    };
    // Apache directives make a ".conf" file htaccess, while nginx text or unknown directives keep
    // it nginx.
    QCOMPARE(byText(u"redirects.conf"_s, "<VirtualHost *:80>\nRedirect 301 /a https://x.example/\n"_ba),
             u"htaccess"_s);
    QCOMPARE(
        byText(u"redirects.conf"_s, "server {\n location = /a { return 301 https://x.example/; }\n}\n"_ba),
        u"nginx"_s);
    QCOMPARE(byText(u"redirects.conf"_s, "Header set X y\n"_ba), u"nginx"_s);
    // The ".htaccess" name wins over nginx text.
    QCOMPARE(byText(u"site/.htaccess"_s, "location = /a { return 301 https://x.example/; }\n"_ba),
             u"htaccess"_s);
}

QTEST_APPLESS_MAIN(tst_RuleFiles)
#include "tst_rulefiles.moc"
