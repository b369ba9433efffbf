// Every command line the program answers, with what it prints, its exit status and the
// files it writes, held against a transcript kept beside the tests. The transcripts were
// made by the program itself and read through by hand; a change that moves one byte of
// any output shows here as the line that differs. After a deliberate change, run with
// BREVASTO_RECORD_GOLDEN=1 to write the transcripts anew, and read the diff before it is
// committed.

#include "CommandRuns.h"
#include "Files.h"
#include "Rules.h"

#include <QtTest>

#include <random>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A file in the run's folder, by its path there, with its permissions.
struct Stored
{
    // Contents exactly as ReadFile returns them.
    QByteArray bytes;
    // Only the permission bits of st_mode (mask 07777), so the file-type bits never enter a
    // comparison; the transcript prints this in octal.
    int mode = 0;
    // The defaulted equality compares both fields, so a file whose bytes are the same but whose
    // permissions changed still counts as changed.
    bool operator==(const Stored &) const = default;
};

// Walks root and all its subfolders, hidden and system entries included, and keys each file by its
// path relative to root. Only files are recorded, so a folder created empty leaves no trace. QMap
// keeps keys sorted, which fixes the order in which changed files are listed.
QMap<QString, Stored> Snapshot(const QString &root)
{
    QMap<QString, Stored> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat there
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &there);
        // For root/out/shoes.php the key is "out/shoes.php"; the struct stays zero-initialised if
        // lstat fails, giving mode 0.
        files.insert(QDir(root).relativeFilePath(path), {ReadFile(path), int(there.st_mode & 07777)});
    }
    return files;
}

// CSV with every kind of byte a publisher's export or a hostile list may hold, the same
// for every run: the raw draws of a fixed generator, not a distribution, whose results
// may differ between libraries.
QByteArray HostileCsv(unsigned seed, int rows)
{
    // The standard fixes the sequence std::mt19937 yields for a given seed on every
    // implementation, so raw draw() values taken modulo a size give the same rows everywhere.
    std::mt19937 draw(seed);
    const auto pick = [&draw](const auto &choices) { return choices[draw() % std::size(choices)]; };
    // Ordinary pieces, each drawn with equal chance: ASCII punctuation, percent escapes, accented
    // letters, a CJK character, an emoji and non-breaking and ideographic spaces.
    static const char *const pieces[] = {
        "a", "b", "Z", "0", "9", "-", "_", ".", "/", "\\", "\"", ",",      " ",      "%",   "%2F", "%41",
        "?", "#", "&", "=", "{", "}", "[", "]", "*", ":",  "$",  "`",      ";",      "'",   "<",   ">",
        "|", "~", "!", "(", ")", "+", "@", "é", "ü", "中", "😀",  "\u00A0", "\u3000", "x y",
    };
    // Rarer: what refuses a row wherever it stands.
    static const char *const rare[] = {"\t", "\r\n", "\n", "\u2028", "\u200E", "\x7F"};
    // Six of the sixteen starts are the same ordinary shop prefix, so about three rows in eight
    // begin like a plain link; the rest vary the scheme, case, port, host form, or put a query or
    // fragment right after the host.
    static const char *const starts[] = {
        "https://shop.example/",
        "https://shop.example/",
        "https://shop.example/",
        "https://shop.example/",
        "https://shop.example/",
        "https://shop.example/",
        "http://x.example/",
        "https://shop.example?",
        "https://shop.example#",
        "//x.example/",
        "javascript:",
        "/local/",
        "",
        "shop.example/",
        "https://[::1]/",
        "HTTPS://Shop.Example:8443/",
    };
    // Three of ten draws give an empty status; the others mix ordinary redirect codes with a
    // non-numeric value and out-of-range numbers.
    static const char *const statuses[] = {"", "", "", "301", "302", "307", "308", "303", "299", "x"};
    // Builds one cell from between 1 and most pieces; text(6) gives 1 to 6. Each piece has a 1 in
    // 25 chance of coming from rare.
    const auto text = [&](int most) {
        QByteArray piece;
        for (unsigned n = 1 + draw() % unsigned(most); n > 0; --n)
            piece += draw() % 25 == 0 ? pick(rare) : pick(pieces);
        return piece;
    };
    // CSV quoting: inner quotes are doubled, so say "hi" becomes "say ""hi""". Names and links are
    // always quoted, so commas and line breaks inside them stay within one cell for a CSV reader.
    const auto quoted = [](const QByteArray &cell) {
        return '"' + QByteArray(cell).replace('"', "\"\"") + '"';
    };
    QByteArray csv = "name,link,status\n";
    for (int row = 0; row < rows; ++row) {
        // One name in ten repeats an earlier one, as lists pasted together do.
        QByteArray name = text(6);
        if (row > 0 && draw() % 10 == 0)
            name = csv.split('\n').value(int(1 + draw() % unsigned(row))).split(',').value(0);
        // The status is written unquoted, so an empty draw leaves the cell empty.
        csv += quoted(name) + ',' + quoted(pick(starts) + text(8)) + ',' + pick(statuses) + '\n';
    }
    return csv;
}

// Fixed list for the page and rules rows: "shoes" appears twice, one name is UTF-8 with a
// percent-encoded link, one cell holds doubled quotes and a comma, one link has no scheme, and the
// last points back under me.example/go/, the site the rules rows pass.
const QByteArray Links = "name,link,status,tags\n"
                         "shoes,https://shop.example/shoes?tag=aff-21,301,\n"
                         "hats,https://shop.example/hats#top,,utm_source=news\n"
                         "caf\xC3\xA9,https://shop.example/caf%C3%A9?a=1&b=2,302,\n"
                         "\"say \"\"hi\"\"\",\"https://shop.example/p?q=a,b\",307,\n"
                         "bare,shop.example/no-scheme,,\n"
                         "shoes,https://shop.example/again,,\n"
                         "back,https://me.example/go/shoes,308,\n"_ba;

// Under the site me.example/go/, a leads through b to c and then off the site; loop1 and loop2
// point at each other; self points at itself.
const QByteArray Chains = "name,link\n"
                          "a,https://me.example/go/b\n"
                          "b,https://me.example/go/c\n"
                          "c,https://shop.example/end\n"
                          "loop1,https://me.example/go/loop2\n"
                          "loop2,https://me.example/go/loop1\n"
                          "self,https://me.example/go/self\n"_ba;

} // namespace

class tst_CliGolden : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first row.
    void initTestCase();
    void transcripts_data();
    void transcripts();
};

// The mask applies to this process and any it starts, so written files get the same recorded
// permissions, 644 for an ordinary file, whatever the user's own mask is.
void tst_CliGolden::initTestCase()
{
    // Written files' permissions are part of the transcript.
    ::umask(022);
}

void tst_CliGolden::transcripts_data()
{
    // Each row: its commands, run one after the other in one folder that holds the input
    // files; "-" in place of a command puts the next input file's changes there first.
    QTest::addColumn<QList<QStringList>>("commands");

    // The name becomes the data tag and, with spaces turned to dashes, the transcript's file name.
    const auto row = [](const char *name, QList<QStringList> commands) { QTest::newRow(name) << commands; };
    row("help", {{u"--help"_s}, {u"-h"_s}});
    row("version", {{u"--version"_s}});
    row("print", {{u"--print"_s, u"https://shop.example/a?b=1&c=\"d\"#e"_s},
                  {u"--print"_s, u"--type"_s, u"standard"_s, u"https://shop.example/a?b=1&c=<d>#e"_s},
                  {u"--print"_s, u"--type"_s, u"java"_s, u"https://shop.example/a?b='1'&c=</script>"_s},
                  {u"--print"_s, u"--status"_s, u"301"_s, u"--cache"_s, u"--noindex"_s, u"--tag"_s,
                   u"utm_source=x y"_s, u"--tag"_s, u"sub=é"_s, u"--forward-query"_s,
                   u"https://shop.example/p?sub=old#f"_s},
                  {u"--print"_s, u"--type"_s, u"java"_s, u"--noindex"_s, u"--forward-query"_s,
                   u"https://shop.example/"_s},
                  {u"--print"_s, u"--type"_s, u"standard"_s, u"--noindex"_s, u"https://shop.example/"_s},
                  {u"--print"_s, u"--status=308"_s, u"--cache"_s, u"https://shop.example/"_s},
                  {u"--print"_s, u"shop.example/no-scheme"_s},
                  {u"--print"_s, u"--strict"_s, u"shop.example/no-scheme"_s},
                  {u"--print"_s, u"javascript:alert(1)"_s},
                  {u"--print"_s, u"  https://shop.example/trimmed  "_s}});
    // The first command is an empty argument list. All commands of a row share one folder, so any
    // file one of them writes would show in the transcript.
    row("usage",
        {{},
         {u"--print"_s},
         {u"--print"_s, u"a"_s, u"b"_s},
         {u"--print"_s, u"   "_s},
         {u"--print"_s, u"--type"_s, u"asp"_s, u"x"_s},
         {u"--print"_s, u"--status"_s, u"abc"_s, u"x"_s},
         {u"--print"_s, u"--status"_s, u"299"_s, u"x"_s},
         {u"--print"_s, u"--type"_s, u"standard"_s, u"--status"_s, u"301"_s, u"x"_s},
         {u"--print"_s, u"--type"_s, u"standard"_s, u"--cache"_s, u"x"_s},
         {u"--print"_s, u"--type"_s, u"standard"_s, u"--forward-query"_s, u"x"_s},
         {u"--print"_s, u"--tag"_s, u"novalue"_s, u"x"_s},
         {u"--print"_s, u"--tag"_s, u"=v"_s, u"x"_s},
         {u"--print"_s, u"--out"_s, u"d"_s, u"x"_s},
         {u"--print"_s, u"x"_s, u"--batch"_s, u"links.csv"_s},
         {u"--batch"_s, u"links.csv"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"extra"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, u"iis"_s},
         {u"--format"_s, u"nginx"_s, u"--print"_s, u"x"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, u"nginx"_s, u"--type"_s,
          u"php"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, u"nginx"_s, u"--cache"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, u"nginx"_s, u"--noindex"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, u"firebase"_s, u"--status"_s,
          u"307"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, u"cloudflare-bulk"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, u"cloudflare-bulk"_s,
          u"--site"_s, u"https://me.example:8080/"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--flatten"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--site"_s, u"me.example"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--site"_s, u"ftp://me.example/"_s},
         {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--from"_s, u"nginx"_s},
         {u"--import"_s, u"x.conf"_s, u"--print"_s},
         {u"--import"_s, u"x.conf"_s, u"--out"_s, u"d"_s},
         {u"--import"_s, u"x.conf"_s, u"extra"_s},
         {u"--import"_s, u"x.txt"_s},
         {u"--import"_s, u"x.txt"_s, u"--from"_s, u"iis"_s},
         {u"--nonsense"_s, u"--print"_s, u"x"_s},
         {u"--print"_s, u"--type"_s}});
    // Per page type: a first run, the same run again over its own output, a run with --force and
    // --strict, the list edited, then --diff against what is already in out.
    for (const char *type : {"php", "standard", "java"}) {
        row(qPrintable(u"batch pages "_s + QLatin1StringView(type)),
            {{u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--type"_s, QLatin1StringView(type)},
             {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--type"_s, QLatin1StringView(type)},
             {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--type"_s, QLatin1StringView(type),
              u"--force"_s, u"--strict"_s},
             {u"-"_s},
             {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"out"_s, u"--type"_s, QLatin1StringView(type),
              u"--diff"_s}});
    }
    // Every format the program writes, a new one with them.
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        // format points into name, so it stays valid only until the end of this loop body.
        const std::string name(kind.name);
        const char *format = name.c_str();
        const QStringList batch{u"--batch"_s,  u"links.csv"_s,
                                u"--out"_s,    u"out"_s,
                                u"--format"_s, QLatin1StringView(format),
                                u"--site"_s,   u"https://me.example/go/"_s};
        // Ends by importing the folder it wrote with --from set to the same format, so a format's
        // writer and reader appear in one transcript.
        row(qPrintable(u"batch rules "_s + QLatin1StringView(format)),
            {batch,
             batch,
             batch + QStringList{u"--force"_s},
             {u"-"_s},
             batch + QStringList{u"--diff"_s},
             {u"--import"_s, u"out"_s, u"--from"_s, QLatin1StringView(format)}});
        row(qPrintable(u"hostile rows "_s + QLatin1StringView(format)),
            {{u"--batch"_s, u"hostile.csv"_s, u"--out"_s, u"out"_s, u"--format"_s, QLatin1StringView(format),
              u"--site"_s, u"https://me.example/"_s}});
    }
    // The second command writes into a java folder beside out, so the two outputs never overwrite
    // each other.
    row("hostile rows pages", {{u"--batch"_s, u"hostile.csv"_s, u"--out"_s, u"out"_s},
                               {u"--batch"_s, u"hostile.csv"_s, u"--out"_s, u"java"_s, u"--type"_s, u"java"_s,
                                u"--forward-query"_s}});
    // The second command writes nginx rules into rules with --strict, beside the pages in out.
    row("every verdict", {{u"--batch"_s, u"every-verdict.csv"_s, u"--out"_s, u"out"_s, u"--site"_s,
                           u"https://site.example/go/"_s},
                          {u"--batch"_s, u"every-verdict.csv"_s, u"--out"_s, u"rules"_s, u"--format"_s,
                           u"nginx"_s, u"--site"_s, u"https://site.example/go/"_s, u"--strict"_s}});
    // The second command gives the site without its trailing slash.
    row("chains",
        {{u"--batch"_s, u"chains.csv"_s, u"--out"_s, u"out"_s, u"--site"_s, u"https://me.example/go/"_s},
         {u"--batch"_s, u"chains.csv"_s, u"--out"_s, u"flat"_s, u"--site"_s, u"https://me.example/go"_s,
          u"--flatten"_s, u"--format"_s, u"caddy"_s},
         {u"--batch"_s, u"chains.csv"_s, u"--out"_s, u"bulk"_s, u"--site"_s, u"https://me.example/go/"_s,
          u"--format"_s, u"cloudflare-bulk"_s, u"--flatten"_s}});
    QList<QStringList> exports;
    for (const QString &file : QDir(QStringLiteral(BREVASTO_FIXTURES "/spreadsheet"))
                                   .entryList({u"*.csv"_s}, QDir::Files, QDir::Name))
        exports += QStringList{u"--batch"_s, u"spreadsheet/"_s + file, u"--out"_s, u"out/"_s + file};
    row("spreadsheet exports", exports);
    // The first two imports give no --from, only a file name written just before. hand.conf is
    // written by transcripts() itself.
    row("import by name", {{u"--batch"_s, u"links.csv"_s, u"--out"_s, u"a"_s, u"--format"_s, u"netlify"_s},
                           {u"--import"_s, u"a/_redirects"_s},
                           {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"b"_s, u"--format"_s, u"vercel"_s},
                           {u"--import"_s, u"b/vercel.json"_s},
                           {u"--import"_s, u"missing.conf"_s, u"--from"_s, u"nginx"_s},
                           {u"--import"_s, u"links.csv"_s, u"--from"_s, u"firebase"_s},
                           {u"--import"_s, u"hand.conf"_s}});
    // Input that is missing, input that is a folder, and an output path beneath a regular file.
    row("cannot read", {{u"--batch"_s, u"missing.csv"_s, u"--out"_s, u"out"_s},
                        {u"--batch"_s, u"spreadsheet"_s, u"--out"_s, u"out"_s},
                        {u"--batch"_s, u"links.csv"_s, u"--out"_s, u"links.csv/x"_s}});
}

void tst_CliGolden::transcripts()
{
    QFETCH(QList<QStringList>, commands);

    // Declared before the guard, so the working folder is restored first and the temporary folder
    // is deleted afterwards, when both leave scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    WriteFile(root + u"/links.csv"_s, Links);
    WriteFile(root + u"/chains.csv"_s, Chains);
    // A fixed seed and row count keep hostile.csv identical on every run; changing either changes
    // every hostile-rows transcript.
    WriteFile(root + u"/hostile.csv"_s, HostileCsv(20261213, 160));
    WriteFile(root + u"/hand.conf"_s, "location = /old { return 301 https://shop.example/new; }\n"
                                      "location = /a/b { return 302 /c; }\n"
                                      "rewrite ^/x$ https://shop.example/x permanent;\n"_ba);
    QFile::copy(QStringLiteral(BREVASTO_FIXTURES "/batch/every-verdict.csv"), root + u"/every-verdict.csv"_s);
    QDir(root).mkpath(u"spreadsheet"_s);
    for (const QString &file : QDir(QStringLiteral(BREVASTO_FIXTURES "/spreadsheet")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(BREVASTO_FIXTURES "/spreadsheet/") + file,
                    root + u"/spreadsheet/"_s + file);
    const QString previous = QDir::currentPath();
    // Commands name their files relative to the current folder, such as links.csv or out, so they
    // resolve inside root.
    QDir::setCurrent(root);
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });

    QByteArray transcript;
    // Taken after the inputs are written, so they are not reported as the first command's output.
    QMap<QString, Stored> before = Snapshot(root);
    for (const QStringList &command : commands) {
        // Replaces the hats link, drops the bare row and appends a new one; the snapshot is
        // retaken so the edit itself is not reported as the next command's change.
        if (command == QStringList{u"-"_s}) {
            // The list as a spreadsheet saves it again: a row changed, one gone, one new.
            transcript += "$ (links.csv edited)\n";
            QByteArray links = Links;
            links.replace("https://shop.example/hats#top", "https://shop.example/hats/v2");
            links.replace("bare,shop.example/no-scheme,,\n", "");
            links += "new,https://shop.example/new,302,\n";
            WriteFile(root + u"/links.csv"_s, links);
            before = Snapshot(root);
            continue;
        }
        const Run run = Brevasto(command);
        // Arguments are joined with single spaces and not quoted, so one holding a space, such as
        // "utm_source=x y", reads as two words here.
        transcript += "$ brevasto " + command.join(u' ').toUtf8() + '\n';
        transcript += "exit " + QByteArray::number(run.exitCode) + '\n';
        // Output is added as it came, without a newline of its own.
        if (!run.out.isEmpty())
            transcript += "stdout:\n" + run.out;
        if (!run.err.isEmpty())
            transcript += "stderr:\n" + run.err;
        const QMap<QString, Stored> after = Snapshot(root);
        // Lists files that are new or changed, in key order; a mode of 0644 is printed as (644).
        for (auto file = after.cbegin(); file != after.cend(); ++file) {
            if (before.value(file.key()) == file.value())
                continue;
            transcript += "file " + file.key().toUtf8() + " (" + QByteArray::number(file.value().mode, 8)
                          + "):\n" + file.value().bytes + "\n(end)\n";
        }
        for (auto file = before.cbegin(); file != before.cend(); ++file)
            if (!after.contains(file.key()))
                transcript += "removed " + file.key().toUtf8() + '\n';
        before = after;
    }
    // Done after every command has run; only the path's bytes exactly as encodeName gives them are
    // replaced.
    transcript.replace(QFile::encodeName(root), "@DIR");

    // The tag "batch rules nginx" becomes batch-rules-nginx.txt.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".txt"_s;
    const QString golden = QStringLiteral(BREVASTO_FIXTURES "/golden/") + name;
    // Recording writes the transcript and returns without comparing, so every row passes on a
    // recording run.
    if (qEnvironmentVariableIsSet("BREVASTO_RECORD_GOLDEN")) {
        QDir().mkpath(QStringLiteral(BREVASTO_FIXTURES "/golden"));
        WriteFile(golden, transcript);
        return;
    }
    QVERIFY2(QFile::exists(golden),
             qPrintable(golden + u" is missing: record it with BREVASTO_RECORD_GOLDEN=1"_s));
    const QByteArray expected = ReadFile(golden);
    if (transcript != expected) {
        // The first line that differs, with its number, rather than two walls of text.
        const QList<QByteArray> got = transcript.split('\n');
        const QList<QByteArray> want = expected.split('\n');
        qsizetype line = 0;
        while (line < got.size() && line < want.size() && got[line] == want[line])
            ++line;
        QFAIL(qPrintable(u"%1 line %2:\n  expected: %3\n  got:      %4"_s.arg(name).arg(line + 1).arg(
            QString::fromUtf8(want.value(line, "(end of file)")),
            QString::fromUtf8(got.value(line, "(end of file)")))));
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_CliGolden)
#include "tst_cligolden.moc"
