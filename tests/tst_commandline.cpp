// Brevasto from the command line: each command called in this process, with what it
// writes to standard output and error read back; and the real program, as users start
// it, where the process itself is what is tested (its name, its arguments as bytes, the
// window it opens).

#include "CommandLine.h"
#include "CommandRuns.h"
#include "Files.h"
#include "Needs.h"
#include "Rules.h"
#include "VirtualDisplay.h"

#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The real program in a process of its own.
Run Program(const QStringList &arguments, const QStringList &variables = {})
{
    // Builds the environment for the real program, starts it with the given arguments and gathers
    // its exit code and both output streams into a Run. Each entry of variables is NAME=VALUE and
    // is inserted after the display variables are removed, so a data row can bring back a display
    // that does not exist.
    QProcess process;
    // No display either way: the command line must never need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three are taken out because any one of them could let Qt find a platform or a display
    // inherited from the test runner.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    for (const QString &variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    process.setProcessEnvironment(environment);
    // Started directly, without a shell, so each QString argument reaches the program as one
    // argument, encoded by QProcess; bytesReachThePage goes through a shell where raw bytes are
    // needed.
    process.start(QStringLiteral(BREVASTO_PROGRAM), arguments);
    Run run;
    // The program gets 30 seconds. On a timeout it is killed and the Run goes back without
    // anything read, so every comparison the caller makes then fails instead of the test hanging.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(30000);
        return run;
    }
    // A crash or kill is not a normal exit and is reported as -1, which no expected exit status
    // here (0, 1 or 2) can match.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

const QByteArray PhpPage =
    "<?php $URL=\"http://a.example/x?y=1\";\r\nheader (\"Location: $URL\");\r\nexit();\r\n?>\r\n";

} // namespace

// Each slot with a _data partner runs once per row of that function, reading its columns through
// QFETCH. The other slots build their own temporary folders and CSV files, run a command and
// compare exit status, standard output, standard error and the files left on disk.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void print_data();
    void print();
    void helpAndVersion();
    void completionAndManualListEveryOption();
    void usageErrors_data();
    void usageErrors();
    void bytesReachThePage_data();
    void bytesReachThePage();
    void windowOptionsStartTheWindow_data();
    void windowOptionsStartTheWindow();
    void windowModuleMissing();
    void noDisplayIsAStartUpFailure_data();
    void noDisplayIsAStartUpFailure();
    void batch();
    void batchRefusesBadRows();
    void batchKeepsExistingPagesUnlessForced();
    void batchPagesInFolders();
    void batchPagesAreServable();
    void batchHeaderAfterBlankLines();
    void batchNeverWritesThroughALink_data();
    void batchNeverWritesThroughALink();
    void batchCannotWrite_data();
    void batchCannotWrite();
    void batchBadInput_data();
    void batchBadInput();
    void linkCheck_data();
    void linkCheck();
    void batchLinkCheck();
    void batchColumns();
    void batchUnknownColumn();
    void batchSpreadsheetExports_data();
    void batchSpreadsheetExports();
    void batchRules();
    void batchReadsTheWholeFileFirst();
    void batchFromAPipe();
    void batchKeepsToTheHostsLimit();
    void importMovesBetweenHosts_data();
    void importMovesBetweenHosts();
    void importLeavesOutWhatItCannotRead();
    void importReadsOneHost();
    void batchDiff_data();
    void batchDiff();
    void batchChainsAndLoops();
    void batchChainsFollowFolders();
    void cleanupTestCase();

private:
    QProcess m_xvfb; // an X server for the window, started by the first test that needs it
    // The DISPLAY value of that server, set by StartVirtualDisplay. It stays empty until the first
    // window test starts the server, and later rows reuse the same one.
    QString m_display;
};

void tst_CommandLine::print_data()
{
    // Each row gives the command's arguments and the exact bytes the page must have on standard
    // output.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("page");

    // No --type is given, so the php page is the default: the bytes must equal PhpPage exactly.
    QTest::newRow("php by default") << QStringList{u"--print"_s, u"http://a.example/x?y=1"_s} << PhpPage;
    // The link arrives with two leading spaces and a trailing tab and still gives PhpPage, so
    // blanks around the link are trimmed before it goes into the page.
    QTest::newRow("php named") << QStringList{u"--type"_s, u"php"_s, u"--print"_s,
                                              u"  http://a.example/x?y=1\t"_s}
                               << PhpPage;
    // Inside the PHP double-quoted string, a double quote becomes \", a dollar sign \$ and a
    // backslash \\, so PHP cannot read $x as a variable or end the string early.
    QTest::newRow("php, special characters")
        << QStringList{u"--print"_s, u"http://a.example/\"$x\\"_s}
        << "<?php $URL=\"http://a.example/\\\"\\$x\\\\\";\r\nheader (\"Location: $URL\");\r\nexit();\r\n?>\r\n"_ba;
    // In the refresh meta tag the & of the query is written as &amp;, as HTML needs; the title is
    // fixed text and does not depend on the link.
    QTest::newRow("standard") << QStringList{u"--print"_s, u"--type=standard"_s, u"http://a/?b=1&c=2"_s}
                              << "<HTML><HEAD><TITLE>your-web-site</TITLE>\r\n"
                                 "<META HTTP-EQUIV=\"refresh\" CONTENT=\"0; URL=http://a/?b=1&amp;c=2\">\r\n"
                                 "</HEAD><BODY></BODY></HTML>\r\n"_ba;
    // The apostrophe is escaped as \' inside the JavaScript string of onLoad but stays as it is in
    // the href of the noscript fallback, so each context gets its own escaping.
    QTest::newRow("java")
        << QStringList{u"--print"_s, u"--type"_s, u"java"_s, u"http://a/it's"_s}
        << "<HTML><HEAD><TITLE>www.brevasto.example</TITLE></HEAD>\r\n"
           "<BODY onLoad=\"document.location.replace('http://a/it\\'s')\">\r\n"
           "<noscript>\r\n"
           "<CENTER><BR><BR><BR><BR><BR><BR><BR><BR><BR>\r\n"
           "Your browser does not support Javascript - please <a href=\"http://a/it's\">click "
           "here</a> to load the web page\r\n"
           "</CENTER>\r\n"
           "</noscript>\r\n"
           "</BODY></HTML>\r\n"_ba;
    // --status puts the code as the third argument of header(), --cache adds a Cache-Control
    // header of 3600 seconds and --noindex adds the X-Robots-Tag header, each on its own line
    // before exit().
    QTest::newRow("php, permanent, cached an hour, not indexed")
        << QStringList{u"--print"_s, u"--status"_s,  u"308"_s,
                       u"--cache"_s, u"--noindex"_s, u"http://a.example/x?y=1"_s}
        << "<?php $URL=\"http://a.example/x?y=1\";\r\nheader (\"Location: $URL\", true, 308);\r\n"
           "header (\"Cache-Control: max-age=3600\");\r\nheader (\"X-Robots-Tag: noindex, nofollow\");\r\n"
           "exit();\r\n?>\r\n"_ba;
    // --tag takes KEY=VALUE. In "--tag=tag=me-21" the value of the option is "tag=me-21". The
    // link's tag=old gives way to tag=me-21, utm_source is added with its blank written as %20,
    // and #top stays at the end of the link.
    QTest::newRow("php, tagged")
        << QStringList{u"--print"_s, u"--tag"_s, u"utm_source=news letter"_s, u"--tag=tag=me-21"_s,
                       u"http://a.example/x?tag=old#top"_s}
        << "<?php $URL=\"http://a.example/x?tag=me-21&utm_source=news%20letter#top\";\r\n"
           "header (\"Location: $URL\");\r\nexit();\r\n?>\r\n"_ba;
    // For the standard page, --noindex is a robots meta tag written before the refresh tag, not an
    // HTTP header.
    QTest::newRow("standard, not indexed")
        << QStringList{u"--print"_s, u"--type=standard"_s, u"--noindex"_s, u"http://a/"_s}
        << "<HTML><HEAD><TITLE>your-web-site</TITLE>\r\n<meta name=\"robots\" content=\"noindex, "
           "nofollow\">\r\n"
           "<META HTTP-EQUIV=\"refresh\" CONTENT=\"0; URL=http://a/\">\r\n"
           "</HEAD><BODY></BODY></HTML>\r\n"_ba;
    // Characters outside ASCII are written into the php page as their UTF-8 bytes, not
    // percent-encoded.
    QTest::newRow("non-ASCII") << QStringList{u"--print"_s, u"http://a/gr\u00F6\u00DFe"_s}
                               << "<?php $URL=\"http://a/gr\xC3\xB6\xC3\x9F"
                                  "e\";\r\nheader (\"Location: $URL\");\r\n"
                                  "exit();\r\n?>\r\n"_ba;
}

void tst_CommandLine::print()
{
    // Standard error is compared first, so when a row fails its message is shown rather than only
    // a differing page.
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, page);

    const Run run = Brevasto(arguments);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, page);
}

void tst_CommandLine::completionAndManualListEveryOption()
{
    // The bash completion and the manual page are written for people; the option table is
    // what the program reads. Each option, page type and rules format is in all three.
    QStringList options;
    // Every option of the program's own table, with the "--" it is typed with. These are sorted
    // because the completion and the manual may list them in another order, while page types and
    // rules formats are compared in table order.
    for (const brevasto::OwnOption &own : brevasto::OwnOptions())
        options += u"--"_s + QLatin1StringView(own.name);
    options.sort();
    QStringList types;
    for (const brevasto::PageKind &kind : brevasto::PageKinds)
        types += QLatin1StringView(kind.name);
    QStringList formats;
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds)
        formats += QString::fromLatin1(kind.name.data(), kind.name.size());

    // The completion script is read from the source tree at BREVASTO_SOURCE, not from an installed
    // copy.
    const QString completion = QString::fromUtf8(
        ReadFile(QStringLiteral(BREVASTO_SOURCE "/resources/desktop/brevasto.bash-completion")));
    // The words offered after a case of the previous word, or as an option.
    const auto offered = [&completion](const QString &after) {
        // For after = "--type", this matches "--type)" followed by a newline, a line that starts
        // with mapfile, and the first single-quoted text on that line. It captures the
        // space-separated words in those quotes, which split on ' ' into a list.
        const QRegularExpression words(QRegularExpression::escape(after)
                                       + uR"(\)\s*\n\s*mapfile[^']*'([^']*)')"_s);
        return words.match(completion).captured(1).split(u' ');
    };
    // The words in compgen -W '...' that begin with "--" are the options offered when the word
    // being completed is an option.
    QStringList completed =
        QRegularExpression(u"compgen -W '(--[^']*)'"_s).match(completion).captured(1).split(u' ');
    completed.sort();
    QCOMPARE(completed, options);
    QCOMPARE(offered(u"--type"_s), types);
    QCOMPARE(offered(u"--format | --from"_s), formats);

    // The manual escapes each hyphen as \-, so they are turned back into "-" before the option
    // names are matched.
    QString manual = QString::fromUtf8(ReadFile(QStringLiteral(BREVASTO_SOURCE "/docs/brevasto.1")));
    manual.replace(u"\\-"_s, u"-"_s);
    QStringList described;
    // An entry starts with a .TP line followed by .B, .BI or .BR, then an optional short form such
    // as -h ", " and the long option. Only the long option is captured, once for each entry.
    for (const QRegularExpressionMatch &match :
         QRegularExpression(u"^\\.TP\n\\.B[IR]? (?:-\\w \", \" )?(--[a-z-]+)"_s,
                            QRegularExpression::MultilineOption)
             .globalMatch(manual))
        described += match.captured(1);
    described.sort();
    QCOMPARE(described, options);
    // The values an option's entry names, one to a .B line, up to the next entry.
    const auto named = [&manual](const QString &option) {
        // Finds the entry that begins with ".BI --type " and cuts it off where the next ".TP"
        // starts. If the option had no such entry, start would be -1 and the cut would start at
        // the beginning of the manual.
        const qsizetype start = manual.indexOf(u"\n.BI --"_s + option + u' ');
        const QString entry = manual.mid(start, manual.indexOf(u"\n.TP"_s, start + 1) - start);
        QStringList values;
        // Each value is the first word of a .B or .BR line that starts with a lower-case letter,
        // so option lines and prose are not counted.
        for (const QRegularExpressionMatch &match :
             QRegularExpression(u"^\\.BR? ([a-z][a-z-]*)"_s, QRegularExpression::MultilineOption)
                 .globalMatch(entry))
            values += match.captured(1);
        return values;
    };
    // The values come out in the order the manual writes them, and that order must be the table's
    // own order.
    QCOMPARE(named(u"type"_s), types);
    QCOMPARE(named(u"format"_s), formats);
    // And --help's sentence of --format names each.
    for (const brevasto::OwnOption &own : brevasto::OwnOptions())
        if (own.name == std::string_view("format"))
            for (const QString &format : formats)
                QVERIFY2(QString::fromUtf8(own.description).contains(format), qPrintable(format));
}

void tst_CommandLine::helpAndVersion()
{
    // The real program is used here because the help must name "brevasto" whatever path started
    // it, and an in-process run would not show that.
    const Run help = Program({u"--help"_s});
    QCOMPARE(help.exitCode, 0);
    for (const char *word : {"--print", "--batch", "--out", "--type", "--force", "--strict", "LINK"})
        QVERIFY2(help.out.contains(word), word);
    // It names the program, not the path it was started by, and promises no Qt options
    // that the command line does not take.
    QVERIFY2(help.out.startsWith("Usage: brevasto [options] [LINK]\n"), help.out.constData());
    // Qt's parser would add --help-all, and the command line does not accept it.
    QVERIFY(!help.out.contains("--help-all"));
    // The in-process -h must print the same text as the real program's --help.
    QCOMPARE(Brevasto({u"-h"_s}).out, help.out);

    const Run version = Program({u"--version"_s});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(QRegularExpression(
                 u"^brevasto \\d+\\.\\d+\\.\\d+\\nCopyright \\(c\\) 20\\d\\d the Brevasto developers\\n"
                 u"Released under the MIT licence: it comes with no warranty\\.\\n$"_s)
                 .match(QString::fromUtf8(version.out))
                 .hasMatch(),
             version.out.constData());
}

void tst_CommandLine::usageErrors_data()
{
    // Each row gives arguments that are wrong together or on their own, and a phrase the single
    // error line must contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    // Options without --print or --batch choose no mode; a second row gives both modes at once.
    QTest::newRow("no mode") << QStringList{u"--type"_s, u"php"_s, u"http://a/"_s}
                             << "use either --print LINK or --batch FILE --out DIR";
    QTest::newRow("both modes") << QStringList{u"--print"_s, u"--batch"_s, u"f.csv"_s, u"http://a/"_s}
                                << "use either --print LINK or --batch FILE --out DIR";
    QTest::newRow("missing link") << QStringList{u"--print"_s} << "--print needs the LINK";
    QTest::newRow("two links") << QStringList{u"--print"_s, u"http://a/"_s, u"http://b/"_s}
                               << "one LINK, not 2";
    QTest::newRow("unknown type") << QStringList{u"--print"_s, u"--type"_s, u"asp"_s, u"http://a/"_s}
                                  << "unknown page type \"asp\"";
    QTest::newRow("type without value")
        << QStringList{u"--print"_s, u"http://a/"_s, u"--type"_s} << "missing value after '--type'";
    QTest::newRow("unknown option") << QStringList{u"--print"_s, u"--colour"_s, u"http://a/"_s}
                                    << "unknown option 'colour'";
    // A page for nothing would send every visitor back to the page itself.
    QTest::newRow("empty link") << QStringList{u"--print"_s, QString()} << "the LINK is empty";
    QTest::newRow("blank link") << QStringList{u"--print"_s, u"   "_s} << "the LINK is empty";
    QTest::newRow("control characters only") << QStringList{u"--print"_s, u"\t\r\n"_s} << "the LINK is empty";
    // --out, --force and --diff only mean something to --batch, so with --print they are refused
    // rather than ignored.
    QTest::newRow("out with print") << QStringList{u"--print"_s, u"--out"_s, u"d"_s, u"http://a/"_s}
                                    << "--out, --force and --diff go with --batch";
    QTest::newRow("batch without out") << QStringList{u"--batch"_s, u"f.csv"_s} << "--batch needs --out DIR";
    // HTTP status, cache and forwarding options are each tied to one page type, and other types
    // refuse them.
    QTest::newRow("status of an HTML page")
        << QStringList{u"--print"_s, u"--type"_s, u"standard"_s, u"--status"_s, u"301"_s, u"http://a/"_s}
        << "only the php page answers with an HTTP status";
    QTest::newRow("status that is no redirect")
        << QStringList{u"--print"_s, u"--status"_s, u"200"_s, u"http://a/"_s}
        << "the status of a redirect is 301, 302, 303, 307 or 308, not 200";
    QTest::newRow("status that is no number")
        << QStringList{u"--print"_s, u"--status"_s, u"moved"_s, u"http://a/"_s}
        << "--status takes an HTTP status code, not \"moved\"";
    QTest::newRow("tag without value")
        << QStringList{u"--print"_s, u"--tag"_s, u"utm_source"_s, u"http://a/"_s}
        << "--tag takes KEY=VALUE, not \"utm_source\"";
    QTest::newRow("cache of an HTML page")
        << QStringList{u"--print"_s, u"--type"_s, u"java"_s, u"--cache"_s, u"http://a/"_s}
        << "only the php page sends HTTP headers";
    QTest::newRow("forwarding from the standard page")
        << QStringList{u"--print"_s, u"--type=standard"_s, u"--forward-query"_s, u"http://a/"_s}
        << "the standard page has no script to forward the visitor's query";
    // The list of formats in this message has to name every format the table knows;
    // completionAndManualListEveryOption checks the same list against --help's description of
    // --format.
    QTest::newRow("unknown rules format")
        << QStringList{u"--batch"_s, u"f.csv"_s, u"--out"_s, u"d"_s, u"--format"_s, u"lighttpd"_s}
        << "unknown rules format \"lighttpd\": use htaccess, nginx, netlify, caddy, cloudflare, vercel, "
           "firebase or cloudflare-bulk";
    // The cloudflare-bulk format needs --site, while the other formats accept it without needing
    // it.
    QTest::newRow("bulk redirects without a site")
        << QStringList{u"--batch"_s, u"f.csv"_s, u"--out"_s, u"d"_s, u"--format"_s, u"cloudflare-bulk"_s}
        << "--format cloudflare-bulk needs --site URL";
    QTest::newRow("rules without batch")
        << QStringList{u"--print"_s, u"--format"_s, u"nginx"_s, u"http://a/"_s}
        << "--format goes with --batch";
    QTest::newRow("rules and a page type")
        << QStringList{u"--batch"_s, u"f.csv"_s, u"--out"_s, u"d"_s, u"--format=netlify"_s, u"--type=php"_s}
        << "--type and --format do not go together";
    QTest::newRow("rules that would forward")
        << QStringList{u"--batch"_s, u"f.csv"_s,          u"--out"_s,
                       u"d"_s,       u"--format=nginx"_s, u"--forward-query"_s}
        << "the rules send every visitor to the link as it stands";
    QTest::newRow("rules kept from search engines")
        << QStringList{u"--batch"_s, u"f.csv"_s, u"--out"_s, u"d"_s, u"--format=htaccess"_s, u"--noindex"_s}
        << "a server's redirect carries no page";
    // In batch mode a bare LINK is not taken as the link, and it is reported with its text.
    QTest::newRow("batch with a link")
        << QStringList{u"--batch"_s, u"f.csv"_s, u"--out"_s, u"d"_s, u"http://a/"_s}
        << "unexpected \"http://a/\"";
}

void tst_CommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);

    // Usage errors all exit with status 2 and nothing on standard output; failures that happen at
    // run time exit with 1 elsewhere in these tests.
    const Run run = Brevasto(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("brevasto: ") && QString::fromUtf8(run.err).contains(problem),
             run.err.constData());
    // Every message in one style, Qt's own included: one line, a lower-case phrase
    // without a full stop, and where to read more.
    static const QRegularExpression style(u"^brevasto: [^A-Z].*[^.] \\(see 'brevasto --help'\\)\n$"_s);
    // For example "brevasto: the LINK is empty (see 'brevasto --help')\n" matches. Since "." does
    // not match a newline, a message that runs over two lines fails, and so does one that starts
    // with a capital or ends its phrase with a full stop.
    QVERIFY2(style.match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
}

void tst_CommandLine::bytesReachThePage_data()
{
    QTest::addColumn<QByteArray>("link");
    // Each row gives the raw bytes of a link, which need not be UTF-8.
    QTest::addColumn<QByteArray>("inHtml"); // as the HTML pages write it, as a browser sends it
    // A byte on its own above 0x7F is not valid UTF-8; the standard page must still carry it,
    // written as a percent escape.
    QTest::newRow("Latin-1 byte") << "http://a.example/caf\xE9"_ba
                                  << "http://a.example/caf%E9"_ba;
    QTest::newRow("lone continuation byte") << "http://a.example/\x80x"_ba
                                            << "http://a.example/%80x"_ba;
    QTest::newRow("0xFF") << "http://a.example/?q=\xFF"_ba
                          << "http://a.example/?q=%FF"_ba;
    QTest::newRow("valid UTF-8") << "http://a.example/gr\xC3\xB6\xC3\x9F"
                                    "e"_ba
                                 << "http://a.example/gr%C3%B6%C3%9Fe"_ba;
}

void tst_CommandLine::bytesReachThePage()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, inHtml);

    // QProcess would encode a QString argument as UTF-8; a shell passes any bytes.
    QTemporaryDir dir;
    // The link's bytes go into a file, so the shell can read them back without going through a
    // QString.
    const QString file = dir.filePath(u"link"_s);
    WriteFile(file, link);
    // In the sh -c script, $0 is the program, $1 the file and $2 the page type. $(cat "$1") hands
    // the file's bytes to the program as one argument, and exec replaces the shell so its exit
    // code is the program's.
    const auto print = [&file](const QString &type) {
        QProcess shell;
        shell.start(u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" --print --type \"$2\" \"$(cat \"$1\")\""_s,
                                   QStringLiteral(BREVASTO_PROGRAM), file, type});
        shell.waitForFinished(30000);
        // Any nonzero exit, or any text on standard error, gives "(failed)", which cannot equal or
        // contain the expected page.
        return shell.exitCode() == 0 && shell.readAllStandardError().isEmpty() ? shell.readAllStandardOutput()
                                                                               : QByteArray("(failed)");
    };
    // The php page keeps the link's bytes exactly as they came, valid UTF-8 or not.
    QCOMPARE(print(u"php"_s),
             "<?php $URL=\"" + link + "\";\r\nheader (\"Location: $URL\");\r\nexit();\r\n?>\r\n");
    // The standard page writes each byte above 0x7F as a percent escape. For example, the byte E9
    // of "caf\xE9" becomes %E9, and the UTF-8 link becomes %C3%B6%C3%9F.
    QVERIFY(print(u"standard"_s).contains("URL=" + inHtml + "\">"));
}

void tst_CommandLine::windowOptionsStartTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Arguments Qt takes for itself, in its single-dash and double-dash forms, and a bare link,
    // each of which must open the window instead of the command line.
    QTest::newRow("-style Fusion") << QStringList{u"-style"_s, u"Fusion"_s};
    QTest::newRow("-reverse") << QStringList{u"-reverse"_s};
    QTest::newRow("--style=Fusion") << QStringList{u"--style=Fusion"_s};
    QTest::newRow("a bare link") << QStringList{u"http://a/"_s};
}

void tst_CommandLine::windowOptionsStartTheWindow()
{
    QFETCH(QStringList, arguments);

    // The X server is started once, by the first row that gets here, and cleanupTestCase stops it.
    if (m_display.isEmpty())
        QVERIFY2(StartVirtualDisplay(m_xvfb, m_display), "Xvfb did not start");
    // Qt's own options are the window's: the program opens its window and stays, where
    // the command line would have answered and ended at once.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Wayland is taken out and the xcb platform is forced, so the window can only open on the
    // virtual X display.
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, m_display);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(BREVASTO_PROGRAM), arguments);
    QVERIFY(process.waitForStarted(30000));
    // xdotool's --sync waits until a visible window whose name matches ^Brevasto$ exists; the
    // result is true when it found one.
    const bool shown =
        Xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Brevasto$"_s}, environment);
    // Checked after the window was found, so the process has not answered and ended the way the
    // command line would.
    const bool running = process.state() == QProcess::Running;
    // The window never closes by itself, so the process is killed; its standard error is only read
    // once it has finished.
    process.kill();
    QVERIFY(process.waitForFinished(30000));
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(shown && running, err.constData());
    // Neither the program's own error prefix nor Qt's "Unknown option" may show up: the options
    // given were taken by the window.
    QVERIFY2(!err.contains("brevasto:") && !err.contains("Unknown option"), err.constData());
}

void tst_CommandLine::windowModuleMissing()
{
    // The program alone, without the module that holds its window: the command line
    // still works, and the window's absence is told, not crashed on.
    QTemporaryDir dir;
    // The executable is copied alone into an empty temporary folder, with no file beside it.
    const QString lonely = dir.filePath(u"brevasto"_s);
    QVERIFY(QFile::copy(QStringLiteral(BREVASTO_PROGRAM), lonely));
    QProcess process;
    // --print must still give the full php page without the window module.
    process.start(lonely, {u"--print"_s, u"http://a.example/x?y=1"_s});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.readAllStandardOutput(), PhpPage);
    // The same QProcess is reused once the first run has finished; with no arguments the program
    // tries to open its window.
    process.start(lonely, {});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Exit code 1 after a normal exit: the missing module is reported as a start-up failure, not a
    // crash.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().startsWith(
        "brevasto: cannot load the window module brevasto-window; "));
}

void tst_CommandLine::noDisplayIsAStartUpFailure_data()
{
    QTest::addColumn<QStringList>("variables");
    // With no variables, Program's environment has no display variable at all; the other rows
    // point at an X display and a Wayland socket that are not there.
    QTest::newRow("no display at all") << QStringList{};
    QTest::newRow("an X server that is not there") << QStringList{u"DISPLAY=:977"_s};
    QTest::newRow("a Wayland socket that is not there") << QStringList{u"WAYLAND_DISPLAY=brevasto-none"_s};
}

void tst_CommandLine::noDisplayIsAStartUpFailure()
{
    QFETCH(QStringList, variables);

    // The window cannot open: a sentence and start-up's exit status, not a crash.
    const Run run = Program({}, variables);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("brevasto: no display could be opened"), run.err.constData());
}

void tst_CommandLine::batch()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // A UTF-8 file whose first bytes come before the header, with CRLF line ends, a blank row, a
    // quoted name holding a comma, a link with "" for each quote, and a quoted link with blanks
    // and a newline inside its quotes.
    WriteFile(csv, "\xEF\xBB\xBFname,link\r\n"
                   "first,http://a.example/x?y=1\r\n"
                   "\r\n"
                   "\"second, quoted\",\"http://b.example/?q=\"\"x\"\"&r=1\"\r\n"
                   "third,\"  http://a.example/x?y=1\n\"\n"_ba);
    // Not created beforehand: the batch creates the folder itself.
    const QString out = dir.filePath(u"pages"_s); // made when missing

    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // The header row and the blank row are not pages, so the count is 3.
    QCOMPARE(run.out, ("3 pages written to " + out + '\n').toUtf8());
    QCOMPARE(QDir(out).entryList(QDir::Files),
             QStringList({u"first.php"_s, u"second, quoted.php"_s, u"third.php"_s}));
    QCOMPARE(ReadFile(out + u"/first.php"_s), PhpPage);
    // The third link, once its blanks and newline are trimmed, is the same as the first, so its
    // page is byte for byte PhpPage.
    QCOMPARE(ReadFile(out + u"/third.php"_s), PhpPage);
    // The doubled quotes of the CSV become one quote each, which the php page then writes as \".
    QCOMPARE(
        ReadFile(out + u"/second, quoted.php"_s),
        "<?php $URL=\"http://b.example/?q=\\\"x\\\"&r=1\";\r\nheader (\"Location: $URL\");\r\nexit();\r\n?>\r\n"_ba);

    // Into the same folder without --force: the standard pages have a .html extension, so no
    // existing .php page is in the way.
    const Run html = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--type"_s, u"standard"_s});
    QCOMPARE(html.exitCode, 0);
    QVERIFY(QFile::exists(out + u"/first.html"_s));
    QVERIFY(ReadFile(out + u"/first.html"_s).contains("URL=http://a.example/x?y=1\">"));
}

void tst_CommandLine::batchRefusesBadRows()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    WriteFile(csv, "good,http://a.example/x?y=1\n"
                   ",http://a/empty-name\n"
                   "a//b,http://a/slash\n"
                   "a\\b,http://a/backslash\n"
                   ".hidden,http://a/dot\n"
                   "..,http://a/dotdot\n"
                   "three,fields,here\n"
                   "lonely\n"
                   "\"bad\"quote,http://a/\n"
                   "also-good,http://a.example/x?y=1\n"
                   "blank,\"  \t \"\n"
                   "good,http://a.example/again\n"
                   " padded ,http://a/\n"
                   "tab\x01name,http://a/\n"
                   "\xE2\x80\xAEgnp.exe,http://a/\n"_ba
                       + QByteArray(300, 'n')
                       + ",http://a/\n"
                         "open,\"http://a/\n"
                         "never closed\n"_ba);
    const QString out = dir.filePath(u"pages"_s);

    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out});
    // Some rows refused gives exit status 1, yet the good rows are still written.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, ("2 pages written to " + out + '\n').toUtf8());
    // One error per line, in the order of the lines of the file.
    const QStringList errors = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{
        u"brevasto: line 2: the name is empty"_s,
        u"brevasto: line 3: the name \"a//b\" has an empty part, \".\" or \"..\" between its slashes (write "
        u"go/name, with no slash first)"_s,
        u"brevasto: line 4: the name \"a\\b\" holds a path separator"_s,
        u"brevasto: line 5: the name \".hidden\" starts with a dot"_s,
        u"brevasto: line 6: the name \"..\" has an empty part, \".\" or \"..\" between its slashes (write "
        u"go/name, with no slash first)"_s,
        u"brevasto: line 7: expected 2 fields (name,link), found 3"_s,
        u"brevasto: line 8: expected 2 fields (name,link), found 1"_s,
        u"brevasto: line 9: text after the closing quote of a field"_s,
        u"brevasto: line 11: the link is empty"_s,
        u"brevasto: line 12: the same name as line 1"_s,
        u"brevasto: line 13: the name \" padded \" begins or ends with a blank"_s,
        u"brevasto: line 14: the name \"tab\u0001name\" holds a control character"_s,
        u"brevasto: line 15: the name \"\u202Egnp.exe\" holds a character that changes the direction of text"_s,
        u"brevasto: line 16: the name is too long for a file name: 304 bytes with its extension, at most 255"_s,
        u"brevasto: line 17: a quoted field opened on line 17 is never closed"_s,
    };
    QCOMPARE(errors, expected);
    // Only the two good pages are written: no file for a refused row and no other entry in the
    // folder.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({u"also-good.php"_s, u"good.php"_s}));
    // The CSV file is still in the temporary folder next to pages.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).contains(u"links.csv"_s));
}

void tst_CommandLine::batchPagesInFolders()
{
    // go/jms is OUT/go/jms.php, its folders made; nothing is ever written outside OUT: not
    // through a folder that is a link, a file in a folder's place, "..", "." or an empty
    // part.
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out"_s);
    const QString elsewhere = dir.filePath(u"elsewhere"_s);
    // out holds a symbolic link named linked that points to the folder elsewhere, and a plain file
    // named file, so rows can try to write through each of them.
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, out + u"/linked"_s));
    WriteFile(out + u"/file"_s, "a file");
    const QString csv = dir.filePath(u"links.csv"_s);
    WriteFile(csv, "name,link\n"
                   "go/jms,https://shop.example/jms\n"
                   "go/deeper/x,https://shop.example/x\n"
                   "linked/x,https://shop.example/linked\n"
                   "file/x,https://shop.example/file\n"
                   "go/../../escape,https://shop.example/up\n"
                   "go/./x,https://shop.example/dot\n"
                   "go//x,https://shop.example/empty\n"
                   "/root,https://shop.example/root\n"
                   "go/,https://shop.example/slash\n"_ba);
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, ("2 pages written to " + out + '\n').toUtf8());
    const QByteArray parts =
        "has an empty part, \".\" or \"..\" between its slashes (write go/name, with no slash "
        "first)\n";
    // A link or a file where a folder should be is reported with its full path under out. Names
    // with "..", ".", an empty part, a leading slash or a trailing slash share one message.
    QCOMPARE(run.err, "brevasto: line 4: " + QFile::encodeName(out)
                          + "/linked is a symbolic link; no page is written "
                            "through one\n"
                            "brevasto: line 5: "
                          + QFile::encodeName(out)
                          + "/file is a file, not a folder\n"
                            "brevasto: line 6: the name \"go/../../escape\" "
                          + parts + "brevasto: line 7: the name \"go/./x\" " + parts
                          + "brevasto: line 8: the name \"go//x\" " + parts
                          + "brevasto: line 9: the name \"/root\" " + parts
                          + "brevasto: line 10: the name \"go/\" " + parts);
    QVERIFY(ReadFile(out + u"/go/jms.php"_s).contains("https://shop.example/jms"));
    QVERIFY(QFileInfo::exists(out + u"/go/deeper/x.php"_s));
    // Nothing was written through the link into elsewhere.
    QCOMPARE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // Nothing was created next to out in the temporary folder either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({u"elsewhere"_s, u"links.csv"_s, u"out"_s}));
}

void tst_CommandLine::batchKeepsExistingPagesUnlessForced()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    WriteFile(csv, "go,http://b.example/\nnew,http://a.example/x?y=1\n"_ba);
    WriteFile(dir.filePath(u"go.php"_s), "my own page\n");

    // Without --force an existing page is kept and reported, while the other row is still written;
    // the result is exit status 1.
    const Run kept = Brevasto({u"--batch"_s, csv, u"--out"_s, dir.path()});
    QCOMPARE(kept.exitCode, 1);
    QCOMPARE(ReadFile(dir.filePath(u"go.php"_s)), "my own page\n"_ba);
    QCOMPARE(kept.err, "brevasto: line 1: " + dir.filePath(u"go.php"_s).toUtf8()
                           + " already exists (--force replaces it)\n");
    // The summary is singular for one page.
    QCOMPARE(kept.out, ("1 page written to " + dir.path() + '\n').toUtf8());
    QCOMPARE(ReadFile(dir.filePath(u"new.php"_s)), PhpPage);

    // With --force, go.php is replaced with the row's page and the run succeeds.
    const Run forced = Brevasto({u"--batch"_s, csv, u"--out"_s, dir.path(), u"--force"_s});
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(forced.err, QByteArray());
    QCOMPARE(forced.out, ("2 pages written to " + dir.path() + '\n').toUtf8());
    QVERIFY(ReadFile(dir.filePath(u"go.php"_s)).startsWith("<?php $URL=\"http://b.example/\";"));
}

void tst_CommandLine::batchHeaderAfterBlankLines()
{
    // Blank lines before the header row do not make it a page named "name".
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // One CRLF blank line and one LF blank line come before the header, and the first line that
    // holds text is still taken as the header.
    WriteFile(csv, "\r\n\nname,link\ngo,http://a.example/x?y=1\n"_ba);
    const QString out = dir.filePath(u"pages"_s);
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{u"go.php"_s});
}

void tst_CommandLine::batchNeverWritesThroughALink_data()
{
    // dangling says whether the link's target file exists; force says whether --force is given.
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("force");
    QTest::newRow("to a file, forced") << false << true;
    QTest::newRow("dangling") << true << false;
    QTest::newRow("dangling, forced") << true << true;
}

void tst_CommandLine::batchNeverWritesThroughALink()
{
    QFETCH(bool, dangling);
    QFETCH(bool, force);

    // A page's name in the folder is a symbolic link to a file outside it: refused, and
    // neither the link nor what it points to is touched.
    QTemporaryDir dir;
    const QString outside = dir.filePath(u"outside.txt"_s);
    // When the row is dangling, outside.txt is never made, so the link points at nothing.
    if (!dangling)
        WriteFile(outside, "not a page\n");
    const QString out = dir.filePath(u"pages"_s);
    QVERIFY(QDir().mkpath(out));
    // go.php inside the out folder is a symbolic link to the file outside it.
    QVERIFY(QFile::link(outside, out + u"/go.php"_s));
    const QString csv = dir.filePath(u"links.csv"_s);
    WriteFile(csv, "go,http://a.example/x?y=1\n"_ba);

    QStringList arguments{u"--batch"_s, csv, u"--out"_s, out};
    if (force)
        arguments += u"--force"_s;
    const Run run = Brevasto(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("is a symbolic link"), run.err.constData());
    // The link itself is left as it was, still pointing at outside.txt.
    QCOMPARE(QFileInfo(out + u"/go.php"_s).symLinkTarget(), outside);
    // For a dangling link this shows that no file was created at its target, even with --force.
    QCOMPARE(QFile::exists(outside), !dangling);
    if (!dangling)
        QCOMPARE(ReadFile(outside), "not a page\n"_ba);
}

void tst_CommandLine::batchPagesAreServable()
{
    // A new page can be read by the web server like any file the user makes (0666 less
    // the umask, not a temporary file's 0600); a replaced page keeps the permissions the
    // user gave it. No temporary file is left beside them.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    WriteFile(csv, "go,http://a.example/x?y=1\n"_ba);
    const QString out = dir.filePath(u"pages"_s);
    QVERIFY(QDir().mkpath(out));

    // umask() can only be read by setting it, so it is set to 0 and the old value is put back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(Brevasto({u"--batch"_s, csv, u"--out"_s, out}).exitCode, 0);
    struct stat page
    {
    };
    QCOMPARE(::stat(QFile::encodeName(out + u"/go.php"_s).constData(), &page), 0);
    // With a umask of 022, for example, a new page must be 0666 & ~022 = 0644.
    QCOMPARE(page.st_mode & 0777, 0666 & ~mask);

    // The user narrows the page to 0640 before it is replaced with --force.
    QCOMPARE(::chmod(QFile::encodeName(out + u"/go.php"_s).constData(), 0640), 0);
    WriteFile(csv, "go,http://b.example/\n"_ba);
    QCOMPARE(Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--force"_s}).exitCode, 0);
    QCOMPARE(::stat(QFile::encodeName(out + u"/go.php"_s).constData(), &page), 0);
    QCOMPARE(page.st_mode & 0777, mode_t(0640));
    QVERIFY(ReadFile(out + u"/go.php"_s).startsWith("<?php $URL=\"http://b.example/\";"));
    // Hidden entries are listed too, so a temporary file left over under a dot name would show.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"go.php"_s});
}

void tst_CommandLine::batchCannotWrite_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("problem");

    // The CSV paths are relative to the temporary folder. "." is that folder itself, so reading it
    // as a file fails.
    QTest::newRow("missing CSV file") << u"missing.csv"_s << u"pages"_s << u"cannot read "_s;
    QTest::newRow("CSV that is a folder") << u"."_s << u"pages"_s << u"cannot read "_s;
    // blocker is a plain file, so out cannot be that path or a folder under it.
    QTest::newRow("out is a file") << u"links.csv"_s << u"blocker"_s << u"cannot create the folder "_s;
    QTest::newRow("folder under a file")
        << u"links.csv"_s << u"blocker/pages"_s << u"cannot create the folder "_s;
}

void tst_CommandLine::batchCannotWrite()
{
    QFETCH(QString, csv);
    QFETCH(QString, out);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    WriteFile(dir.filePath(u"links.csv"_s), "go,http://a/\n");
    WriteFile(dir.filePath(u"blocker"_s), "a file, not a folder\n");

    // Every row ends in exit status 1 and an error that starts with its phrase.
    const Run run = Brevasto({u"--batch"_s, dir.filePath(csv), u"--out"_s, dir.filePath(out)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).startsWith(u"brevasto: "_s + problem), run.err.constData());
    // Only the two files made by the test remain: no pages folder was created.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({u"blocker"_s, u"links.csv"_s}));
}

void tst_CommandLine::batchBadInput_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("pages"); // how many are written

    // Deterministic garbage: every byte value, CRs, quotes and commas among them.
    QByteArray garbage(256 * 1024, Qt::Uninitialized);
    // A fixed seed, so each run produces the same 256 KiB.
    quint32 state = 12345;
    for (char &byte : garbage) {
        // Each step updates state with a 32-bit wrap, and byte 2 of the state gives the next byte
        // of the data.
        state = state * 1103515245u + 12345u;
        byte = char(state >> 16);
    }
    // -1 means the number of pages written is not checked.
    QTest::newRow("binary garbage") << garbage << -1; // no UTF-8 text: refused as a whole
    QByteArray ascii = garbage;
    // Clearing the top bit of each byte keeps them all below 0x80, so the file is read as text and
    // its rows get parsed.
    for (char &byte : ascii)
        byte = char(byte & 0x7F); // text, so that every row is read
    QTest::newRow("ASCII garbage") << ascii << -1;
    // Dividing by SanitizerSlowdown keeps the size manageable in slower builds. For the link row,
    // std::max keeps at least 9 MB, so with a slowdown of 10 the link is 9 MB rather than 5 MB and
    // stays larger than the 4 MB link that must be written.
    const int megabytes = 50 / SanitizerSlowdown;
    QTest::newRow("50 MB on one line") << QByteArray(megabytes * 1024 * 1024, 'x') << 0;
    // A row is held whole in memory while it is read, up to a limit no link comes near.
    QTest::newRow("50 MB link") << "big," + QByteArray(std::max(megabytes, 9) * 1024 * 1024, 'x') + '\n' << 0;
    // A 4 MB link is under the limit for a row, so its one page is written.
    QTest::newRow("4 MB link") << "big,http://a.example/" + QByteArray(4 * 1024 * 1024, 'x') + '\n' << 1;
}

void tst_CommandLine::batchBadInput()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, pages);

    // No crash and no hang; every refusal names its line, or the file (bytes that are no
    // UTF-8 text); only pages, all inside the folder.
    QTemporaryDir dir;
    // The CSV file is written from the row's bytes as they are.
    WriteFile(dir.filePath(u"links.csv"_s), csv);
    const QString out = dir.filePath(u"pages"_s);
    const Run run = Brevasto({u"--batch"_s, dir.filePath(u"links.csv"_s), u"--out"_s, out});
    // Refused rows give 1, success 0; a crash reports -1 through Run and a usage error 2, so
    // either would fail here.
    QVERIFY(run.exitCode == 0 || run.exitCode == 1);
    const QByteArray notText =
        "brevasto: " + dir.filePath(u"links.csv"_s).toUtf8() + ": the file is not UTF-8 text";
    // Each error line must name a line of the file or be the one refusal of the whole file. Only
    // the first 200 bytes of a failing line are shown.
    for (const QByteArray &line : run.err.split('\n'))
        QVERIFY2(line.isEmpty() || line.startsWith("brevasto: line ") || line.startsWith(notText),
                 line.left(200).constData());
    // Hidden entries are included, so a file with a dot name, or anything that is not a .php
    // regular file, fails the check.
    const QStringList written = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : written)
        QVERIFY2(name.endsWith(u".php"_s) && QFileInfo(out + u'/' + name).isFile(), qPrintable(name));
    if (pages >= 0)
        QCOMPARE(written.size(), pages);
    // A file refused as a whole must leave no pages folder and no summary line.
    if (run.err.startsWith(notText)) {
        // Refused as a whole: not even the folder is made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"links.csv"_s});
        QCOMPARE(run.out, QByteArray());
        return;
    }
    // Otherwise the folder was made, even when no page is written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({u"links.csv"_s, u"pages"_s}));
    // The summary says "page" for exactly one and "pages" otherwise, including zero.
    QCOMPARE(run.out, u"%1 %2 written to %3\n"_s.arg(written.size())
                          .arg(written.size() == 1 ? u"page"_s : u"pages"_s, out)
                          .toUtf8());
}

void tst_CommandLine::linkCheck_data()
{
    QTest::addColumn<QString>("link");
    // An empty problem means the link should pass without a warning.
    QTest::addColumn<QString>("problem"); // the warning's phrase, or empty

    QTest::newRow("fine") << u"https://shop.example/x?tag=me-21"_s << QString();
    // A scheme, a host and a blank in the host are checked; a javascript: scheme is flagged by
    // name.
    QTest::newRow("no scheme") << u"www.example.com/x"_s << u"the link has no scheme"_s;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << u"the link's scheme is javascript:"_s;
    QTest::newRow("no host") << u"https://?q=1"_s << u"the link has no host"_s;
    QTest::newRow("blank in the host") << u"http://a b.example/"_s << u"the link's host holds a blank"_s;
}

void tst_CommandLine::linkCheck()
{
    QFETCH(QString, link);
    QFETCH(QString, problem);

    // The page is made exactly all the same, with a warning; --strict makes it an error
    // and prints no page.
    const Run lenient = Brevasto({u"--print"_s, link});
    QCOMPARE(lenient.exitCode, 0);
    QVERIFY(lenient.out.startsWith("<?php $URL=\""));
    // For a link without problems --strict changes nothing, so both runs must give the same page.
    const Run strict = Brevasto({u"--print"_s, u"--strict"_s, link});
    if (problem.isEmpty()) {
        QCOMPARE(lenient.err, QByteArray());
        QCOMPARE(strict.exitCode, 0);
        QCOMPARE(strict.out, lenient.out);
        return;
    }
    // The same phrase is prefixed with "warning:" when lenient and "error:" under --strict.
    QVERIFY2(lenient.err.startsWith("brevasto: warning: " + problem.toUtf8()), lenient.err.constData());
    QCOMPARE(strict.exitCode, 1);
    QCOMPARE(strict.out, QByteArray());
    QVERIFY2(strict.err.startsWith("brevasto: error: " + problem.toUtf8()), strict.err.constData());
}

void tst_CommandLine::batchLinkCheck()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // The second row's link has no scheme.
    WriteFile(csv, "good,https://a.example/\nbad,www.example.com/x\n"_ba);
    const Run lenient = Brevasto({u"--batch"_s, csv, u"--out"_s, dir.filePath(u"a"_s)});
    QCOMPARE(lenient.exitCode, 0);
    QVERIFY2(lenient.err.startsWith("brevasto: line 2: warning: the link has no scheme"),
             lenient.err.constData());
    QCOMPARE(QDir(dir.filePath(u"a"_s)).entryList(QDir::Files), QStringList({u"bad.php"_s, u"good.php"_s}));

    const Run strict = Brevasto({u"--batch"_s, csv, u"--out"_s, dir.filePath(u"b"_s), u"--strict"_s});
    QCOMPARE(strict.exitCode, 1);
    QVERIFY2(strict.err.startsWith("brevasto: line 2: the link has no scheme"), strict.err.constData());
    QCOMPARE(QDir(dir.filePath(u"b"_s)).entryList(QDir::Files), QStringList{u"good.php"_s});
}

void tst_CommandLine::batchColumns()
{
    // Each row may set its own status, tags, noindex and forwarding; an empty cell, a row
    // that leaves out the last columns, or one with name and link only, keeps what the
    // command line says.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // The header names six columns. perm overrides the command line's --noindex and
    // --forward-query with "no". plain and empty leave the defaults. Each bad row has one wrong
    // cell, and "fewer cells" stops after the status.
    WriteFile(csv, "name,link,status,tags,noindex,forward\r\n"
                   "perm,http://a.example/x?tag=old,308,tag=me-21&utm_source=news%20letter,no,no\r\n"
                   "plain,http://a.example/y\r\n"
                   "empty,http://a.example/z,,,,\r\n"
                   "bad status,http://a.example/z,200,,,\r\n"
                   "bad tag,http://a.example/z,,oops,,\r\n"
                   "bad noindex,http://a.example/z,,,maybe,\r\n"
                   "fewer cells,http://a.example/z,301\r\n"
                   "bad forward,http://a.example/z,,,,perhaps\r\n"_ba);
    const QString out = dir.filePath(u"pages"_s);
    // --noindex and --forward-query on the command line are the defaults that rows without a value
    // of their own take.
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--noindex"_s, u"--forward-query"_s});
    QCOMPARE(run.exitCode, 1);
    // perm, plain, empty and fewer cells are written; the four bad rows are refused, one error
    // each.
    QCOMPARE(run.out, u"4 pages written to %1\n"_s.arg(out).toUtf8());
    QCOMPARE(run.err, "brevasto: line 5: the status of a redirect is 301, 302, 303, 307 or 308, not 200\n"
                      "brevasto: line 6: the tag \"oops\" is not KEY=VALUE\n"
                      "brevasto: line 7: noindex is yes or no, not \"maybe\"\n"
                      "brevasto: line 9: forward is yes or no, not \"perhaps\"\n"_ba);
    // A row that ends after its status column still gets its status.
    QVERIFY(ReadFile(out + u"/fewer cells.php"_s).contains("header (\"Location: $URL\", true, 301);"));
    // perm's own "no" values mean the page has neither the X-Robots-Tag header nor the query
    // forwarding. Its tags replace tag=old, as with --tag.
    QCOMPARE(ReadFile(out + u"/perm.php"_s),
             "<?php $URL=\"http://a.example/x?tag=me-21&utm_source=news%20letter\";\r\n"
             "header (\"Location: $URL\", true, 308);\r\nexit();\r\n?>\r\n"_ba);
    const QByteArray defaults =
        "header (\"Location: $URL\");\r\nheader (\"X-Robots-Tag: noindex, nofollow\");\r\n"_ba;
    // An empty cell and a missing cell both take the command line's noindex and forwarding.
    for (const QString &name : {u"plain"_s, u"empty"_s}) {
        const QByteArray page = ReadFile(out + u"/%1.php"_s.arg(name));
        QVERIFY2(page.contains(defaults), page.constData());
        QVERIFY2(page.contains("$_SERVER[\"QUERY_STRING\"]"), page.constData());
    }

    // A status for an HTML page is refused row by row, with the reason.
    const Run html =
        Brevasto({u"--batch"_s, csv, u"--out"_s, dir.filePath(u"html"_s), u"--type"_s, u"java"_s});
    QVERIFY2(html.err.startsWith("brevasto: line 2: only the php page answers with an HTTP status"),
             html.err.constData());
}

void tst_CommandLine::batchUnknownColumn()
{
    // A header the batch cannot read would misread every row: nothing is written.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // redirect is not a known column.
    WriteFile(csv, "name,link,redirect\ngo,http://a.example/,yes\n"_ba);
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, dir.filePath(u"pages"_s)});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(
        run.err,
        "brevasto: line 1: unknown column \"redirect\": the columns are name, link, status, tags, noindex "
        "and forward\n"_ba);
    // Not even the row that would have been valid is written.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"pages/go.php"_s)));
}

void tst_CommandLine::batchSpreadsheetExports_data()
{
    // Made by LibreOffice Calc from one sheet (see make-exports.sh beside them).
    QTest::addColumn<QString>("file");
    // An empty value means the export is read without any error.
    QTest::addColumn<QByteArray>("refused"); // the start of the one error, or empty
    QTest::newRow("comma, UTF-8") << "comma-utf8.csv" << QByteArray();
    QTest::newRow("semicolon, UTF-8") << "semicolon-utf8.csv" << QByteArray();
    QTest::newRow("tab, UTF-8") << "tab-utf8.csv" << QByteArray();
    QTest::newRow("a sep= line") << "sep-line.csv" << QByteArray();
    QTest::newRow("tab, UTF-16 little endian") << "tab-utf16le.csv" << QByteArray();
    QTest::newRow("tab, UTF-16 big endian") << "tab-utf16be.csv" << QByteArray();
    QTest::newRow("trailing empty columns") << "trailing-empty-columns.csv" << QByteArray();
    QTest::newRow("the link first") << "link-first.csv" << QByteArray();
    // A file in a single-byte encoding is refused as a whole, and the message names the encoding
    // it seems to use.
    QTest::newRow("Windows-1252")
        << "comma-windows-1252.csv"
        << "the file is not UTF-8 text; it looks like Windows-1252 (Western European). Export it"_ba;
}

void tst_CommandLine::batchSpreadsheetExports()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, refused);

    QTemporaryDir dir;
    // The exports are fixtures read from BREVASTO_FIXTURES, not files the test writes.
    const QString csv = QStringLiteral(BREVASTO_FIXTURES "/spreadsheet/") + file;
    const QString out = dir.filePath(u"pages"_s);
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out});
    if (!refused.isEmpty()) {
        // One clear error for the whole file, and nothing written.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("brevasto: " + csv.toUtf8() + ": " + refused), run.err.constData());
        // Exactly one line on standard error for the whole file.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
        return;
    }
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Gives the link of a written page, followed by " 301" or " 308" when the page sends that
    // status, or nothing for the default.
    const auto location = [&out](const QString &name) {
        const QByteArray page = ReadFile(out + u'/' + name + u".php"_s);
        // 6 is the length of $URL=", so start points at the first character of the link.
        const qsizetype start = page.indexOf("$URL=\"") + 6;
        return page.mid(start, page.indexOf("\";", start) - start)
               + (page.contains(", true, 301)")   ? " 301"
                  : page.contains(", true, 308)") ? " 308"
                                                  : "");
    };
    // This export has the link column before the name, and its pages are named swapped2 to
    // swapped4.
    if (file == u"link-first.csv"_s) {
        QCOMPARE(QDir(out).entryList(QDir::Files),
                 QStringList({u"swapped2.php"_s, u"swapped3.php"_s, u"swapped4.php"_s}));
        QCOMPARE(location(u"swapped3"_s), "https://shop.example/swapped/3"_ba);
        return;
    }
    QCOMPARE(QDir(out).entryList(QDir::Files),
             QStringList({u"caf\u00E9.php"_s, u"comma.php"_s, u"euro.php"_s}));
    // Each export, whatever its separator, encoding or extra columns, must give the same three
    // pages. Their links keep semicolons and commas, and their statuses, intact.
    QCOMPARE(location(u"caf\u00E9"_s), "https://shop.example/p?a=1;b=2 301"_ba);
    QCOMPARE(location(u"comma"_s), "https://shop.example/q?x=1,2"_ba);
    // The non-ASCII character in the path stays as its raw UTF-8 bytes in the php page.
    QCOMPARE(location(u"euro"_s), "https://shop.example/\xE2\x82\xAC/x 308"_ba);
}

void tst_CommandLine::batchRules()
{
    // One rules file in place of the pages: a row the format cannot carry is refused with
    // the reason, the others are written, and a file there already is kept unless forced.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // Four rows for the nginx format: shop keeps its fragment and 301, cash has a "$" in its link,
    // sub has a tag with a blank, and fwd asks for forwarding.
    WriteFile(csv, "name,link,status,tags,forward\n"
                   "shop,https://shop.example/p?id=7#top,301,,\n"
                   "cash,https://shop.example/?price=$5,,,\n"
                   "sub,https://shop.example/q,,sub=a b,\n"
                   "fwd,https://shop.example/f,,,yes\n"_ba);
    const QString out = dir.filePath(u"site"_s);
    const QString rules = out + u"/redirects.conf"_s;
    // In this format the output is one file, redirects.conf, inside out.
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--format"_s, u"nginx"_s});
    QCOMPARE(run.exitCode, 1);
    // The summary counts rules and names the rules file rather than the folder.
    QCOMPARE(run.out, u"2 rules written to %1\n"_s.arg(rules).toUtf8());
    // cash is refused because nginx cannot write "$" literally; fwd is refused because rules
    // cannot forward the query.
    QCOMPARE(run.err,
             "brevasto: line 3: nginx reads \"$\" in a rule's link as a variable and has no way to "
             "write it as it is\n"
             "brevasto: line 5: the rules send every visitor to the link as it stands; forwarding the "
             "visitor's query takes a php or java page\n"_ba);
    // sub has no status and gets 302; its tag is appended as sub=a%20b. Each rule is a location
    // block with an exact match on /NAME.
    QCOMPARE(ReadFile(rules),
             "# Redirects made by Brevasto, for nginx: include this file inside a server block.\n"
             "location = \"/shop\" {\n    return 301 \"https://shop.example/p?id=7#top\";\n}\n"
             "location = \"/sub\" {\n    return 302 \"https://shop.example/q?sub=a%20b\";\n}\n"_ba);

    const Run again = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--format"_s, u"nginx"_s});
    QCOMPARE(again.exitCode, 1);
    // Running again without --force keeps the existing rules file, and that refusal comes last on
    // standard error.
    QVERIFY2(again.err.endsWith("brevasto: " + rules.toUtf8() + " already exists (--force replaces it)\n"),
             again.err.constData());
    QCOMPARE(ReadFile(rules).count("location"), 2);

    // Each format has its own file; an existing one is replaced only when forced.
    WriteFile(out + u"/.htaccess"_s, "# the publisher's own rules\n"_ba);
    // The htaccess format writes .htaccess in out; the one already there is kept without --force.
    const Run kept = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--format"_s, u"htaccess"_s});
    QCOMPARE(kept.exitCode, 1);
    QCOMPARE(ReadFile(out + u"/.htaccess"_s), "# the publisher's own rules\n"_ba);
    const Run forced =
        Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--format"_s, u"htaccess"_s, u"--force"_s});
    // Even with --force the fwd row is refused, so the exit status stays 1.
    QCOMPARE(forced.exitCode, 1); // the forwarding row is still refused
    QCOMPARE(forced.out, u"3 rules written to %1/.htaccess\n"_s.arg(out).toUtf8());
    // htaccess can carry the "$" of cash by writing it as \$, so three rules are written in this
    // format where nginx wrote two.
    QVERIFY(ReadFile(out + u"/.htaccess"_s)
                .contains("RewriteRule \"^cash$\" \"https://shop.example/?price=\\$5\""));

    // No row to write: no file, and one of another run stays.
    WriteFile(csv, "name,link\n"_ba);
    // A header with no rows writes no _redirects file, reports 0 rules and succeeds.
    const Run none = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--format"_s, u"netlify"_s});
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(none.out, u"0 rules written to %1/_redirects\n"_s.arg(out).toUtf8());
    QVERIFY(!QFileInfo::exists(out + u"/_redirects"_s));
}

void tst_CommandLine::batchReadsTheWholeFileFirst()
{
    // A batch is read in pieces, yet what its end holds counts before the first page is
    // written: a name repeated from far above, a byte that is no UTF-8 text.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    QByteArray rows = "name,link\n";
    const int count = 50000;
    for (int row = 0; row < count; ++row)
        rows += "p" + QByteArray::number(row) + ",https://a.example/?id=" + QByteArray::number(row) + '\n';
    WriteFile(csv, rows + "p1,https://a.example/again\n"_ba);
    const QString out = dir.filePath(u"site"_s);
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--format"_s, u"nginx"_s});
    QCOMPARE(run.err, u"brevasto: line %1: the same name as line 3\n"_s.arg(count + 2).toUtf8());
    QCOMPARE(run.exitCode, 1);
    // The other 50000 rows are still written as rules, and the repeat is left out.
    QCOMPARE(run.out, u"%1 rules written to %2/redirects.conf\n"_s.arg(count).arg(out).toUtf8());
    const QByteArray written = ReadFile(out + u"/redirects.conf"_s);
    QCOMPARE(written.count("location = "), count);
    // p1's rule keeps its first link, not the later one.
    QVERIFY(written.contains("location = \"/p1\" {\n    return 302 \"https://a.example/?id=1\";"));

    // One byte at the end of the file is not UTF-8.
    WriteFile(csv, rows + "caf\xE9,https://a.example/\n"_ba);
    const QString pages = dir.filePath(u"pages"_s);
    const Run latin = Brevasto({u"--batch"_s, csv, u"--out"_s, pages});
    QCOMPARE(latin.exitCode, 1);
    QVERIFY2(latin.err.startsWith(
                 ("brevasto: " + csv + ": the file is not UTF-8 text; it looks like Latin-1").toUtf8()),
             latin.err.constData());
    // That one byte refuses the whole file, and the message says nothing was written.
    QVERIFY(latin.err.endsWith("; nothing was written\n"));
    QCOMPARE(latin.out, QByteArray());
    // The pages folder is never made, even though every earlier row was valid.
    QVERIFY(!QFileInfo::exists(pages));
}

void tst_CommandLine::batchFromAPipe()
{
    // A pipe gives its rows once; the batch reads them twice all the same.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    WriteFile(csv, "name,link\ngo,http://a.example/x?y=1\nshop,http://b.example/\ngo,http://c.example/\n"_ba);
    const QString out = dir.filePath(u"pages"_s);
    QProcess shell;
    // The program reads the CSV from /dev/stdin, fed by cat through a pipe that can be read only
    // once.
    shell.start(u"/bin/sh"_s, {u"-c"_s, u"cat \"$1\" | exec \"$0\" --batch /dev/stdin --out \"$2\""_s,
                               QStringLiteral(BREVASTO_PROGRAM), csv, out});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.readAllStandardError(), "brevasto: line 4: the same name as line 2\n"_ba);
    QCOMPARE(shell.readAllStandardOutput(), ("2 pages written to " + out + '\n').toUtf8());
    QCOMPARE(shell.exitCode(), 1);
    // go.php carries the first go row's link.
    QCOMPARE(ReadFile(out + u"/go.php"_s), PhpPage);
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList({u"go.php"_s, u"shop.php"_s}));
}

void tst_CommandLine::batchKeepsToTheHostsLimit()
{
    // Cloudflare Pages reads 2000 redirects: the rules that would be written are counted
    // before anything is, repeats and refused rows left out.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    QByteArray rows = "name,link\n";
    // 2000 distinct rows, p0 to p1999.
    for (int row = 0; row < 2000; ++row)
        rows += 'p' + QByteArray::number(row) + ",https://a.example/" + QByteArray::number(row) + '\n';
    // A repeat of p7 and a row with an empty link are both refused and do not count toward the
    // limit, so exactly 2000 rules are written.
    WriteFile(csv, rows + "p7,https://a.example/again\nblank, \n"_ba);
    const QString out = dir.filePath(u"site"_s);
    const Run fits = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--format"_s, u"cloudflare"_s});
    QCOMPARE(fits.out, u"2000 rules written to %1/_redirects\n"_s.arg(out).toUtf8());
    // The two refused rows still make the exit status 1.
    QCOMPARE(fits.exitCode, 1); // the repeat and the empty link

    // 2001 distinct rows: one over the limit.
    WriteFile(csv, rows + "one-more,https://a.example/more\n"_ba);
    const QString other = dir.filePath(u"other"_s);
    const Run over = Brevasto({u"--batch"_s, csv, u"--out"_s, other, u"--format"_s, u"cloudflare"_s});
    QCOMPARE(over.exitCode, 1);
    // The whole file is refused before anything is written. In this message, the file's path is
    // followed by " has", with no colon after the path.
    QCOMPARE(over.err, ("brevasto: " + csv
                        + ": has 2001 rules to write; Cloudflare Pages reads 2000 static "
                          "redirects at most from _redirects (developers.cloudflare.com/pages/configuration/"
                          "redirects); nothing was written\n")
                           .toUtf8()
                           .replace(": has", " has"));
    QCOMPARE(over.out, QByteArray());
    // The other folder is not created.
    QVERIFY(!QFileInfo::exists(other));
    // Other formats have no such limit.
    QCOMPARE(Brevasto({u"--batch"_s, csv, u"--out"_s, other, u"--format"_s, u"caddy"_s}).exitCode, 0);
}

void tst_CommandLine::importMovesBetweenHosts_data()
{
    // Each row names the format to import from and the format to write next.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Every pair of formats whose targets may be addresses on the site (Cloudflare's bulk
    // list takes whole addresses only).
    for (const brevasto::RulesKind &from : brevasto::RulesKinds)
        for (const brevasto::RulesKind &to : brevasto::RulesKinds)
            if (&from != &to && from.format != brevasto::RulesFormat::CloudflareBulk
                && to.format != brevasto::RulesFormat::CloudflareBulk)
                QTest::addRow("%s to %s", from.name.data(), to.name.data())
                    << QString::fromLatin1(from.name) << QString::fromLatin1(to.name);
}

void tst_CommandLine::importMovesBetweenHosts()
{
    QFETCH(QString, from);
    QFETCH(QString, to);

    // Two commands move a publisher from one host to another: --import of the old rules,
    // --batch of its rows in the new format; and the rows come back the same.
    QTemporaryDir dir;
    // The rows cover a name with quotes and brackets, a link with a comma and a percent escape, a
    // name outside ASCII with braces in its link, a name with a folder, and a link that is an
    // address on the site.
    const QString csv = dir.filePath(u"links.csv"_s);
    // Names with folders and aliases within the site come over too, published under a
    // folder of the site.
    WriteFile(csv, "name,link,status\n"
                   "go,https://shop.example/item/42,301\n"
                   "\"say_\"\"hi\"\"_(now)\",\"https://shop.example/p?q=a,b&r=%C3%A9#top\",302\n"
                   "caf\xC3\xA9,https://shop.example/{a};b?c={d},302\n"
                   "recommends/bluehost,https://shop.example/host,302\n"
                   "old-post,/blog/new-post,301\n"_ba);
    // Every command of a row gets the same --site.
    const QStringList site{u"--site"_s, u"https://me.example/go/"_s};
    const QString old = dir.filePath(u"old"_s);
    QCOMPARE(Brevasto(QStringList{u"--batch"_s, csv, u"--out"_s, old, u"--format"_s, from} + site).exitCode,
             0);
    // The format's single file, hidden or not, is the only file in the old folder.
    const QString oldFile = QDir(old).filePath(QDir(old).entryList(QDir::Files | QDir::Hidden).constFirst());

    // Importing the written rules must give back the original CSV byte for byte, header and
    // quoting included.
    const Run imported = Brevasto(QStringList{u"--import"_s, oldFile, u"--from"_s, from} + site);
    QCOMPARE(imported.err, QByteArray());
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.out, ReadFile(csv));

    const QString moved = dir.filePath(u"moved.csv"_s);
    WriteFile(moved, imported.out);
    const QString next = dir.filePath(u"new"_s);
    // The imported rows are written in the second format and must cause no error.
    const Run batch = Brevasto(QStringList{u"--batch"_s, moved, u"--out"_s, next, u"--format"_s, to} + site);
    QCOMPARE(batch.err, QByteArray());
    QCOMPARE(batch.exitCode, 0);
    const QString nextFile =
        QDir(next).filePath(QDir(next).entryList(QDir::Files | QDir::Hidden).constFirst());
    // A second import, from the new format, must again give the original CSV.
    const Run again = Brevasto(QStringList{u"--import"_s, nextFile, u"--from"_s, to} + site);
    // Without --site the names carry the site's folder go/ as well; htaccess is left out of this
    // check.
    QCOMPARE(again.out, ReadFile(csv));
    // Without the site, the names are the whole paths under the root.
    if (to != u"htaccess"_s)
        QVERIFY(
            Brevasto({u"--import"_s, nextFile, u"--from"_s, to}).out.contains("\ngo/recommends/bluehost,"));
}

void tst_CommandLine::importReadsOneHost()
{
    // A server block's redirects are its server_name's, a virtual host's its ServerName's:
    // a file of several hosts gives --site's host, or its first one, and names the others.
    QTemporaryDir dir;
    const QString nginx = dir.filePath(u"sites.conf"_s);
    WriteFile(
        nginx,
        "server {\n  server_name example.com www.example.com;\n"
        "  location = /a/b { return 301 /z; }\n}\n"
        "server {\n  location = /c { return 302 https://c.example/; }\n  server_name other.example;\n}\n"
        "server {\n  server_name _;\n  location = /d { return 302 https://d.example/; }\n}\n"_ba);
    // No --site: the first host, example.com, is chosen. The "_" block's redirect d is kept as
    // well.
    const Run first = Brevasto({u"--import"_s, nginx});
    QCOMPARE(first.out, "name,link,status\na/b,/z,301\nd,https://d.example/,302\n"_ba);
    QCOMPARE(first.err,
             (u"brevasto: %1:6: left out: a redirect for another host, other.example (--site chooses "
              "the host)\n"_s.arg(nginx))
                 .toUtf8());
    QCOMPARE(first.exitCode, 1);
    const Run other = Brevasto({u"--import"_s, nginx, u"--site"_s, u"https://other.example/"_s});
    QCOMPARE(other.out, "name,link,status\nc,https://c.example/,302\nd,https://d.example/,302\n"_ba);
    QCOMPARE(other.err,
             (u"brevasto: %1:3: left out: a redirect for another host, example.com\n"_s.arg(nginx)).toUtf8());

    // An Apache file named *.conf is known by its directives.
    const QString apache = dir.filePath(u"redirects.conf"_s);
    // An Apache file with two VirtualHost sections, one per ServerName.
    WriteFile(apache, "<VirtualHost *:80>\n    ServerName www.example.com\n"
                      "    RedirectMatch 301 ^/blog/old-post/?$ /blog/new-post\n</VirtualHost>\n"
                      "<VirtualHost *:80>\n    ServerName shop.example\n    Redirect /x https://y.example/\n"
                      "</VirtualHost>\n"_ba);
    const Run vhosts = Brevasto({u"--import"_s, apache, u"--site"_s, u"https://shop.example/"_s});
    QCOMPARE(vhosts.out, "name,link,status\nx,https://y.example/,302\n"_ba);
    QCOMPARE(
        vhosts.err,
        (u"brevasto: %1:3: left out: a redirect for another host, www.example.com\n"_s.arg(apache)).toUtf8());
}

void tst_CommandLine::importLeavesOutWhatItCannotRead()
{
    QTemporaryDir dir;
    // The format is known from the file name .htaccess, so --from is not needed.
    const QString file = dir.filePath(u".htaccess"_s);
    WriteFile(file, "RewriteEngine On\nRedirect 301 /old https://a.example/new\n"
                    "RewriteRule ^blog/(.*)$ https://a.example/$1 [R=301,L]\n"_ba);
    const Run run = Brevasto({u"--import"_s, file});
    QCOMPARE(run.out, "name,link,status\nold,https://a.example/new,301\n"_ba);
    QCOMPARE(
        run.err,
        (u"brevasto: %1:3: left out: a RewriteRule of a pattern, not of one name\n"_s.arg(file)).toUtf8());
    QCOMPARE(run.exitCode, 1);

    // A vercel.json that ends in the middle of its JSON.
    WriteFile(dir.filePath(u"vercel.json"_s), "{\"redirects\": [\n"_ba);
    const Run broken = Brevasto({u"--import"_s, dir.filePath(u"vercel.json"_s)});
    QCOMPARE(broken.exitCode, 1);
    QVERIFY2(broken.err.startsWith(("brevasto: " + dir.filePath(u"vercel.json"_s) + ": not JSON").toUtf8()),
             broken.err.constData());

    // rules.txt does not exist, and its name says nothing of its format: a usage error with exit
    // status 2 that asks for --from.
    const Run unknown = Brevasto({u"--import"_s, dir.filePath(u"rules.txt"_s)});
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY(unknown.err.contains("give --from FORMAT"));
}

void tst_CommandLine::batchDiff_data()
{
    // A format row passes "--format NAME"; the pages row passes nothing.
    QTest::addColumn<QStringList>("format"); // --format FORMAT, or nothing for pages
    QTest::addColumn<QByteArray>("said");

    // Each line starts with ~ for a changed rule, + for an added one and - for a removed one, with
    // its link and status; the last line gives the counts.
    const QByteArray rules = "~ shop: https://a.example/shop (302) -> https://a.example/shop?v=2 (301)\n"
                             "+ new: https://a.example/new (302)\n"
                             "- old: https://a.example/old (302)\n"
                             "1 added, 1 changed, 1 removed, 1 the same\n";
    // These five formats share one expected report.
    for (const char *format : {"htaccess", "nginx", "caddy", "vercel", "cloudflare"})
        QTest::addRow("%s", format) << QStringList{u"--format"_s, QString::fromLatin1(format)} << rules;
    // For pages the report has no statuses, and old, which is no longer in the batch, is not
    // counted as removed.
    QTest::newRow("pages") << QStringList{}
                           << "~ shop: https://a.example/shop -> https://a.example/shop?v=2\n"
                              "+ new: https://a.example/new\n"
                              "1 added, 1 changed, 0 removed, 1 the same\n"_ba;
}

void tst_CommandLine::batchDiff()
{
    QFETCH(QStringList, format);
    QFETCH(QByteArray, said);

    // What a new batch would change against what stands, without writing: a deploy script
    // can ask, and goes on only when something changes (exit status 1).
    QTemporaryDir dir;
    // Three rows written first and taken as what stands.
    const QString before = dir.filePath(u"before.csv"_s);
    WriteFile(before, "name,link,status\ngo,https://a.example/1,301\nshop,https://a.example/shop,302\n"
                      "old,https://a.example/old,302\n"_ba);
    const QString out = dir.filePath(u"site"_s);
    QCOMPARE(Brevasto(QStringList{u"--batch"_s, before, u"--out"_s, out} + format).exitCode, 0);
    // The names and bytes of every file written, hidden ones included, are kept to check later
    // that --diff leaves them alone.
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    QByteArrayList contents;
    for (const QString &file : files)
        contents += ReadFile(QDir(out).filePath(file));

    const Run same = Brevasto(QStringList{u"--batch"_s, before, u"--out"_s, out, u"--diff"_s} + format);
    // The same batch against its own output: everything the same and exit status 0.
    QCOMPARE(same.out, "0 added, 0 changed, 0 removed, 3 the same\n"_ba);
    QCOMPARE(same.exitCode, 0);

    const QString after = dir.filePath(u"after.csv"_s);
    WriteFile(after, "name,link,status\ngo,https://a.example/1,301\nshop,https://a.example/shop?v=2,301\n"
                     "new,https://a.example/new,\n"_ba);
    // go stays the same, shop changes link and status, new is added with an empty status shown as
    // 302, and old is gone.
    const Run changed = Brevasto(QStringList{u"--batch"_s, after, u"--out"_s, out, u"--diff"_s} + format);
    QCOMPARE(changed.err, QByteArray());
    QCOMPARE(changed.out, said);
    // Exit status 1 means something would change.
    QCOMPARE(changed.exitCode, 1);
    // Nothing was written.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), files);
    // Each file keeps its exact bytes.
    for (qsizetype i = 0; i < files.size(); ++i)
        QCOMPARE(ReadFile(QDir(out).filePath(files[i])), contents[i]);

    // Into a folder that is not there yet, everything is added, and the folder not made.
    const QString fresh = dir.filePath(u"fresh"_s);
    // No earlier output: every row counts as added.
    const Run added = Brevasto(QStringList{u"--batch"_s, after, u"--out"_s, fresh, u"--diff"_s} + format);
    QVERIFY2(added.out.endsWith("3 added, 0 changed, 0 removed, 0 the same\n"), added.out.constData());
    // --diff never creates the folder it compares against.
    QVERIFY(!QFileInfo::exists(fresh));
}

void tst_CommandLine::batchChainsAndLoops()
{
    // Where the pages are published, links that lead to the site itself are followed as a
    // browser follows them: resolved on the row's own page, the host in any case, the
    // default port, the query and fragment aside.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // a leads to b and b to c, which leaves the site: a chain. x and y point at each other, y
    // through the host in capitals, port 443 and a fragment. z reaches x by a site address, self
    // by a link relative to its own page. elsewhere is outside the site's folder, and plain has no
    // .php.
    WriteFile(csv, "name,link\n"
                   "a,https://example.com/go/b.php\n"
                   "b,https://example.com/go/c.php?x=1\n"
                   "c,https://shop.example/final\n"
                   "x,https://example.com/go/y.php\n"
                   "y,https://EXAMPLE.com:443/go/x.php#f\n"
                   "z,/go/x.php\n"
                   "self,self.php\n"
                   "elsewhere,https://example.com/other/a.php\n"
                   "plain,https://example.com/go/b\n"_ba);
    const QString out = dir.filePath(u"pages"_s);
    // --site ends in a slash here; the second run below gives it without one.
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--site"_s, u"https://example.com/go/"_s});
    // Chains are warnings and their pages are still written; loops are errors. z is part of x's
    // loop through the path /go/x.php, and self.php resolved on self's own page is self again.
    QCOMPARE(run.err,
             "brevasto: line 2: warning: a chain of redirects, a -> b -> c (--flatten writes where it "
             "ends, https://shop.example/final)\n"
             "brevasto: line 3: warning: a chain of redirects, b -> c (--flatten writes where it ends, "
             "https://shop.example/final)\n"
             "brevasto: line 5: a loop of redirects, x -> y -> x: visitors would never land\n"
             "brevasto: line 6: a loop of redirects, x -> y -> x: visitors would never land\n"
             "brevasto: line 7: a loop of redirects, z -> x -> y -> x: visitors would never land\n"
             "brevasto: line 8: a loop of redirects, self -> self: visitors would never land\n"_ba);
    // Every row in a loop is refused, so the run ends with exit status 1.
    QCOMPARE(run.exitCode, 1);
    // Only the rows outside any loop get pages; plain's link /go/b has no .php, so it is not
    // another page's address.
    QCOMPARE(QDir(out).entryList(QDir::Files),
             QStringList({u"a.php"_s, u"b.php"_s, u"c.php"_s, u"elsewhere.php"_s, u"plain.php"_s}));
    // Without --flatten a chained page keeps its own link.
    QVERIFY(ReadFile(out + u"/a.php"_s).contains("$URL=\"https://example.com/go/b.php\";"));

    const QString rules = dir.filePath(u"rules"_s);
    // Rules in the nginx format with --flatten: rule addresses have no extension, so only plain's
    // link /go/b leads to another row.
    const Run flat = Brevasto({u"--batch"_s, csv, u"--out"_s, rules, u"--site"_s, u"https://example.com/go"_s,
                               u"--flatten"_s, u"--format"_s, u"nginx"_s});
    // Rules have no extension: the links to NAME.php lead nowhere of theirs, but one to
    // /go/b leads to b's rule, which is written with where its chain ends. A rule's link
    // may be an address on the site ("/go/x.php"), not one relative to the rule's path.
    // nginx's file stands at the site's root: its locations hold the site's folder.
    QCOMPARE(flat.err,
             "brevasto: line 8: a server sends a rule's link on as it stands only when it begins with "
             "http:// or https://, or is an address on your own site that begins with one \"/\"; it would "
             "take this one for another address on your own site\n"
             "brevasto: line 10: the chain of redirects plain -> b is written as where it ends, "
             "https://example.com/go/c.php?x=1\n"_ba);
    // plain's rule gets where its chain ends: b's link, c.php?x=1, which no rule answers.
    QVERIFY(
        ReadFile(rules + u"/redirects.conf"_s)
            .contains("location = \"/go/plain\" {\n    return 302 \"https://example.com/go/c.php?x=1\";"));
    // z's site address is written unchanged into its rule.
    QVERIFY(ReadFile(rules + u"/redirects.conf"_s)
                .contains("location = \"/go/z\" {\n    return 302 \"/go/x.php\";"));

    // Without --site nothing changes; --flatten alone, or a site that is no address, is a
    // usage error.
    QCOMPARE(Brevasto({u"--batch"_s, csv, u"--out"_s, dir.filePath(u"other"_s)}).exitCode, 0);
    // --flatten needs --site: a usage error with exit status 2.
    QCOMPARE(Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--flatten"_s}).exitCode, 2);
    // A site without a scheme is not an address and is also a usage error.
    QCOMPARE(Brevasto({u"--batch"_s, csv, u"--out"_s, out, u"--site"_s, u"example.com"_s}).exitCode, 2);
}

void tst_CommandLine::batchChainsFollowFolders()
{
    // A name's folders are folders of its address: a link to another row's address in a
    // folder, or to the folder's own address ("/"), is a chain.
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"links.csv"_s);
    // deals/a links to the site address of deals/b, and old links to /go/, which the row named "/"
    // answers.
    WriteFile(csv, "name,link\n"
                   "deals/a,https://example.com/go/deals/b\n"
                   "deals/b,https://shop.example/end\n"
                   "old,/go/\n"
                   "/,https://shop.example/home\n"_ba);
    // The rules are written in the nginx format, with the site's folder /go/.
    const Run run = Brevasto({u"--batch"_s, csv, u"--out"_s, dir.filePath(u"rules"_s), u"--site"_s,
                              u"https://example.com/go/"_s, u"--format"_s, u"nginx"_s});
    // Both are chains reported as warnings, each naming where it ends.
    QCOMPARE(run.err,
             "brevasto: line 2: warning: a chain of redirects, deals/a -> deals/b (--flatten writes where "
             "it ends, https://shop.example/end)\n"
             "brevasto: line 4: warning: a chain of redirects, old -> / (--flatten writes where it ends, "
             "https://shop.example/home)\n"_ba);
    // Warnings alone leave the exit status at 0.
    QCOMPARE(run.exitCode, 0);
}

void tst_CommandLine::cleanupTestCase()
{
    // The X server runs only if a window test started it; it is asked to end and given five
    // seconds.
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(5000);
    }
}

// QTEST_GUILESS_MAIN gives this test process a core application without a GUI; the window only
// ever opens in the program's own child processes.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
