/*
 * Runs the program without its window. WantsCommandLine looks through the raw arguments for one of
 * the program's own options. RunCommandLine then parses them with QCommandLineParser, builds the
 * PageOptions, and hands off either to Print, which writes one page to standard output, or to
 * Batch, which writes a page for each CSV row or one rules file. Arguments are decoded as Latin-1
 * so that every byte of a link survives. Messages go to standard error through Say, and
 * command-line mistakes return exit code 2. Batch holds the whole CSV file and all its rules in
 * memory, checks rows in file order, and syncs what it wrote before reporting it.
 */
#include "CommandLine.h"

#include "Csv.h"
#include "Page.h"
#include "PageFiles.h"
#include "Rules.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace brevasto {

namespace {

// 0 means all done; 1 means something failed while running or at least one row was refused; 2
// means the command line itself is wrong.
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// Each message is one line encoded as UTF-8, whatever the locale.
void Say(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// Every usage error ends with a pointer to --help and returns UsageError.
int Usage(const QString &problem)
{
    Say(stderr, QStringLiteral("brevasto: %1 (see 'brevasto --help')").arg(problem));
    return UsageError;
}

// Blanks and control characters alone are no link: trimmed, nothing would be left.
bool IsEmptyLink(const QByteArray &link)
{
    return TrimLink(std::string_view(link.constData(), static_cast<std::size_t>(link.size()))).empty();
}

// "php, standard or java": the names of a table's rows, as a usage message lists them.
template <typename Kinds> QString Names(const Kinds &kinds)
{
    // A comma goes before every name but the first, and " or " before the last. Two kinds give "a
    // or b"; one kind gives just its name.
    QString names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            names += i + 1 == kinds.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        names += QLatin1String(kinds[i].name);
    }
    return names;
}

std::optional<PageType> ParseType(const QString &name)
{
    // KindNamed returns null for a name it does not know, which becomes nullopt here and a usage
    // error in the caller.
    if (const PageKind *kind = KindNamed(name.toStdString()))
        return kind->type;
    return std::nullopt;
}

QByteArray PageBytes(PageType type, const PageOptions &options, const QByteArray &link)
{
    // The link reaches MakePage as raw bytes, with no decoding, so whatever bytes were given are
    // what the page holds.
    const std::string text = PageText(
        MakePage(type, std::string_view(link.constData(), static_cast<std::size_t>(link.size())), options));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Characters that make text display in another order than it is written, so that a
// name could pass for another ("\u202Egnp.exe" shows as "exe.png").
bool IsBidiControl(QChar c)
{
    // These are U+202A to U+202E (embeddings and overrides), U+2066 to U+2069 (isolates), the
    // left-to-right and right-to-left marks, and the Arabic letter mark.
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F
           || u == 0x061C;
}

// Why a name cannot be a file name in the output folder, or an empty string.
QString NameProblem(const QByteArray &bytes, const QString &extension)
{
    const QString name = QString::fromUtf8(bytes);
    // fromUtf8 replaces invalid sequences, so encoding the result again gives different bytes
    // whenever the input held any invalid sequence.
    if (name.toUtf8() != bytes)
        return QStringLiteral("the name is not valid UTF-8");
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    // For example, " a" or "a " is refused, because trimmed() removes whitespace at either end.
    if (name != name.trimmed())
        return QStringLiteral("the name \"%1\" begins or ends with a blank").arg(name);
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("the name \"%1\" holds a path separator").arg(name);
    // A leading dot would make a hidden file, and this also refuses "." and "..".
    if (name.startsWith(u'.'))
        return QStringLiteral("the name \"%1\" starts with a dot").arg(name);
    for (const QChar c : name) {
        // Code points below 32 and DEL are refused.
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("the name \"%1\" holds a control character").arg(name);
        if (IsBidiControl(c))
            return QStringLiteral("the name \"%1\" holds a character that changes the direction of text")
                .arg(name);
    }
    // The limit of a file name on Linux file systems, in bytes.
    constexpr qsizetype longest = 255;
    // The length is measured in bytes of the encoded file name, extension included, so characters
    // outside ASCII count for several bytes. A 251-byte name with ".php" makes 255 and passes; a
    // 252-byte name makes 256 and is refused.
    if (const qsizetype length = QFile::encodeName(name + extension).size(); length > longest)
        return QStringLiteral("the name is too long for a file name: %1 bytes with its extension, at most %2")
            .arg(length)
            .arg(longest);
    return {};
}

// Why the page of a link will not send visitors on, or an empty string.
QString Problem(const QByteArray &link)
{
    return QString::fromStdString(LinkProblem(std::string_view(link.constData(), std::size_t(link.size()))));
}

int Print(PageType type, const PageOptions &options, const QByteArray &link, bool strict)
{
    // The page is made exactly all the same; the user hears why it will not work, and
    // with --strict gets no page.
    if (const QString problem = Problem(link); !problem.isEmpty()) {
        Say(stderr, QStringLiteral("brevasto: %1: %2")
                        .arg(strict ? QStringLiteral("error") : QStringLiteral("warning"), problem));
        if (strict)
            return Failure;
    }
    const QByteArray page = PageBytes(type, options, link);
    // Both the write and the flush are checked, so a closed pipe or a full disk gives exit 1
    // rather than success.
    if (std::fwrite(page.constData(), 1, std::size_t(page.size()), stdout) != std::size_t(page.size())
        || std::fflush(stdout) != 0) {
        Say(stderr, QStringLiteral("brevasto: could not write the page to standard output"));
        return Failure;
    }
    return Success;
}

// Sets a row's own options from its cells under the header's columns; an empty cell keeps
// the command line's. Returns why a cell cannot be read, or an empty string.
QString ApplyColumns(const QList<QByteArray> &columns, const QList<QByteArray> &cells, PageOptions &options)
{
    // Cells past the last column are ignored, and columns a row leaves out keep the command line's
    // values.
    for (qsizetype i = 0; i < cells.size() && i < columns.size(); ++i) {
        const QByteArray cell = cells[i].trimmed();
        if (cell.isEmpty())
            continue;
        // Only whether the cell is a number is checked here. Whether the status is allowed is left
        // to OptionsProblem or RuleProblem, which Batch runs afterwards.
        if (columns[i] == "status") {
            bool number = false;
            options.status = cell.toInt(&number);
            if (!number)
                return QStringLiteral("the status \"%1\" is not a number").arg(QString::fromUtf8(cell));
        } else if (columns[i] == "noindex" || columns[i] == "forward") {
            // Lower-cased first, so "YES" and "True" are read as yes.
            const QByteArray answer = cell.toLower();
            bool &flag = columns[i] == "noindex" ? options.noindex : options.forward;
            if (answer == "yes" || answer == "true" || answer == "1")
                flag = true;
            else if (answer == "no" || answer == "false" || answer == "0")
                flag = false;
            else
                return QStringLiteral("%1 is yes or no, not \"%2\"")
                    .arg(QString::fromLatin1(columns[i]), QString::fromUtf8(cell));
        } else {
            // As a query: key=value pairs joined by "&", each part percent-encoded as needed.
            for (const QByteArray &pair : cell.split('&')) {
                // The text before the first "=" is the key; the rest, including any further "=",
                // is the value. For example, "utm=x&sub=a%26b" adds two tags, the second with
                // value "a&b". A part with no "=" or an empty key, such as "=v", is refused. The
                // tags are added after those from --tag.
                const qsizetype equals = pair.indexOf('=');
                if (equals <= 0)
                    return QStringLiteral("the tag \"%1\" is not KEY=VALUE").arg(QString::fromUtf8(pair));
                options.tags.push_back({QByteArray::fromPercentEncoding(pair.left(equals)).toStdString(),
                                        QByteArray::fromPercentEncoding(pair.mid(equals + 1)).toStdString()});
            }
        }
    }
    return {};
}

// With `rules`, one rules file of that format in place of the pages.
int Batch(PageType type, const RulesKind *rules, const PageOptions &options, const QString &csvPath,
          const QString &outPath, bool force, bool strict)
{
    // The whole file is read at once and then parsed into records, so memory grows with the file's
    // size.
    QFile csv(csvPath);
    if (!csv.open(QIODevice::ReadOnly)) {
        Say(stderr, QStringLiteral("brevasto: cannot read %1: %2").arg(csvPath, csv.errorString()));
        return Failure;
    }
    QByteArray text = csv.readAll();
    if (const QString error = DecodeCsv(text); !error.isEmpty()) {
        // Every name and link would be read wrongly: nothing is written.
        Say(stderr, QStringLiteral("brevasto: %1: %2; nothing was written").arg(csvPath, error));
        return Failure;
    }
    QList<CsvRecord> records = ParseCsv(text, CsvSeparator(text, {"name", "link"}));

    QDir out(outPath);
    // mkpath(".") creates the folder and any parents. This happens before any row is checked, in
    // rules mode too.
    if (!out.mkpath(QStringLiteral("."))) {
        Say(stderr, QStringLiteral("brevasto: cannot create the folder %1").arg(outPath));
        return Failure;
    }
    const QString extension = rules ? QString() : QString::fromLatin1(KindOf(type).extension);
    QByteArray ruleLines;
    const auto bytes = [](const QByteArray &field) {
        return std::string_view(field.constData(), std::size_t(field.size()));
    };

    PageFiles files;
    // A name is recorded before its link is checked, so a row refused for an empty link still
    // claims its name: a later row with the same name is refused as a repeat.
    QHash<QString, int> named; // the line each name was first given on
    // Where the name and the link stand, and the header's other columns by position
    // (status, tags, noindex, forward); without a header, name,link.
    qsizetype nameAt = 0, linkAt = 1;
    QList<QByteArray> columns{"name", "link"};
    bool seenRow = false;
    int written = 0;
    int failed = 0;
    // A refused row does not stop the run. The other rows are still written, but the exit code
    // becomes 1.
    const auto reject = [&failed](int line, const QString &why) {
        Say(stderr, QStringLiteral("brevasto: line %1: %2").arg(line).arg(why));
        ++failed;
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        CsvRecord &record = records[i]; // read once: it is changed in place
        if (!record.error.isEmpty()) {
            reject(record.line, record.error);
            continue;
        }
        // A record of one empty field is a blank line. It is skipped and does not count as the
        // first row for the header.
        if (record.fields.size() == 1 && record.fields[0].isEmpty())
            continue; // a blank line
        // Spreadsheets write empty cells to the width of the widest row: they say nothing.
        while (record.fields.size() > 2 && record.fields.constLast().trimmed().isEmpty())
            record.fields.removeLast();
        // The header row is the first row that is not blank, naming name and link in any
        // order.
        const bool first = !std::exchange(seenRow, true);
        QList<QByteArray> names;
        if (first) {
            for (const QByteArray &field : std::as_const(record.fields))
                names += field.trimmed().toLower();
        }
        // A first row that does not name both name and link is read as data under the default
        // name,link columns.
        if (first && names.contains("name") && names.contains("link")) {
            for (qsizetype column = 0; column < names.size(); ++column) {
                const QByteArray &named = names[column];
                if (named != "name" && named != "link" && named != "status" && named != "tags"
                    && named != "noindex" && named != "forward") {
                    // Every row would be read wrongly: nothing is written.
                    Say(stderr,
                        QStringLiteral("brevasto: line %1: unknown column \"%2\": the columns are name, "
                                       "link, status, tags, noindex and forward")
                            .arg(record.line)
                            .arg(QString::fromUtf8(record.fields[column])));
                    return Failure;
                }
                // indexOf finds the first occurrence, so a later copy of a column does not match
                // its own position. For example, with name,link,status,status, column 3 finds
                // index 2.
                if (names.indexOf(named) != column) {
                    Say(stderr, QStringLiteral("brevasto: line %1: the column \"%2\" is named twice")
                                    .arg(record.line)
                                    .arg(QString::fromUtf8(named)));
                    return Failure;
                }
            }
            columns = names;
            nameAt = names.indexOf("name");
            linkAt = names.indexOf("link");
            continue;
        }
        // A row may leave out the columns after its name and link.
        const qsizetype least = std::max(nameAt, linkAt) + 1;
        if (record.fields.size() < least || record.fields.size() > columns.size()) {
            reject(record.line,
                   columns.size() == 2
                       ? QStringLiteral("expected 2 fields (name,link), found %1").arg(record.fields.size())
                       : QStringLiteral("expected %1 to %2 fields (%3), found %4")
                             .arg(least)
                             .arg(columns.size())
                             .arg(QString::fromLatin1(columns.join(',')))
                             .arg(record.fields.size()));
            continue;
        }
        // Name and link first, then the row's other cells by their columns.
        PageOptions rowOptions = options;
        QString problem;
        // Name and link are moved to the front so that fields[0] and fields[1] below are always
        // the name and the link. For example, under link,name,status the row "L,a,301" becomes
        // "a,L,301" with the single other column status.
        if (nameAt != 0 || linkAt != 1) {
            const QByteArray rowName = record.fields[nameAt];
            const QByteArray rowLink = record.fields[linkAt];
            QList<QByteArray> otherColumns, otherCells;
            for (qsizetype column = 0; column < record.fields.size(); ++column) {
                if (column != nameAt && column != linkAt) {
                    otherColumns += columns[column];
                    otherCells += record.fields[column];
                }
            }
            record.fields = QList<QByteArray>{rowName, rowLink} + otherCells;
            problem = ApplyColumns(otherColumns, otherCells, rowOptions);
        } else if (record.fields.size() > 2) {
            problem = ApplyColumns(columns.mid(2), record.fields.mid(2), rowOptions);
        }
        // The checks run in a fixed order: the row's options (for rules, together with its name
        // and link), then the name, then repeats, then an empty link, then whether the link can
        // send visitors on. The first problem found refuses the row.
        if (problem.isEmpty())
            problem = QString::fromStdString(rules ? RuleProblem(rules->format, bytes(record.fields[0]),
                                                                 bytes(record.fields[1]), rowOptions)
                                                   : OptionsProblem(type, rowOptions));
        if (!problem.isEmpty()) {
            reject(record.line, problem);
            continue;
        }
        if (const QString problem = NameProblem(record.fields[0], extension); !problem.isEmpty()) {
            reject(record.line, problem);
            continue;
        }
        const QString name = QString::fromUtf8(record.fields[0]);
        if (const auto earlier = named.constFind(name); earlier != named.constEnd()) {
            reject(record.line, QStringLiteral("the same name as line %1").arg(earlier.value()));
            continue;
        }
        named.insert(name, record.line);
        if (IsEmptyLink(record.fields[1])) {
            reject(record.line, QStringLiteral("the link is empty"));
            continue;
        }
        // Without --strict, a link that will not send visitors on only draws a warning, and its
        // page or rule is still written.
        if (const QString problem = Problem(record.fields[1]); !problem.isEmpty()) {
            if (strict) {
                reject(record.line, problem);
                continue;
            }
            Say(stderr, QStringLiteral("brevasto: line %1: warning: %2").arg(record.line).arg(problem));
        }
        // Rules are collected in ruleLines and written as one file after the last row; written
        // counts rules here.
        if (rules) {
            ruleLines += QByteArray::fromStdString(
                Rule(rules->format, bytes(record.fields[0]), bytes(record.fields[1]), rowOptions));
            ++written;
            continue;
        }
        const QString path = out.filePath(name + extension);
        // A link there could point anywhere: pages are written inside the folder only.
        if (QFileInfo(path).isSymLink()) {
            reject(record.line,
                   QStringLiteral("%1 is a symbolic link; no page is written through one").arg(path));
            continue;
        }
        if (!force && QFileInfo::exists(path)) {
            reject(record.line, QStringLiteral("%1 already exists (--force replaces it)").arg(path));
            continue;
        }
        QString error;
        if (!files.write(path, PageBytes(type, rowOptions, record.fields[1]), error)) {
            reject(record.line, QStringLiteral("cannot write %1: %2").arg(path, error));
            continue;
        }
        ++written;
    }

    if (rules) {
        // No rules, no file: one there already stays as it is.
        const QString path = out.filePath(QString::fromLatin1(rules->fileName));
        // With no accepted row nothing is written, an existing file is left as it was, and "0
        // rules written" is still reported.
        if (written > 0) {
            const QByteArray text = QByteArray(rules->head.data(), qsizetype(rules->head.size())) + ruleLines;
            QString why;
            if (QFileInfo(path).isSymLink())
                why = QStringLiteral("%1 is a symbolic link; no rules are written through one").arg(path);
            else if (!force && QFileInfo::exists(path))
                why = QStringLiteral("%1 already exists (--force replaces it)").arg(path);
            else if (QString error; !files.write(path, text, error) || !files.sync(outPath, error))
                why = QStringLiteral("cannot write %1: %2").arg(path, error);
            if (!why.isEmpty()) {
                Say(stderr, QStringLiteral("brevasto: %1").arg(why));
                return Failure;
            }
        }
        Say(stdout, written == 1 ? QStringLiteral("1 rule written to %1").arg(path)
                                 : QStringLiteral("%1 rules written to %2").arg(written).arg(path));
        return failed == 0 ? Success : Failure;
    }

    // Only what is on disk is reported written.
    if (QString error; written > 0 && !files.sync(outPath, error)) {
        Say(stderr, QStringLiteral("brevasto: cannot make the pages in %1 durable: %2").arg(outPath, error));
        return Failure;
    }

    Say(stdout, written == 1 ? QStringLiteral("1 page written to %1").arg(outPath)
                             : QStringLiteral("%1 pages written to %2").arg(written).arg(outPath));
    // One refused row makes the exit code 1 even when every other page was written.
    return failed == 0 ? Success : Failure;
}

} // namespace

namespace {

// The options that make Brevasto work without its window, in one place for the parser
// and for telling them apart from Qt's own window options (-style, -platform, -reverse,
// ...), which go to the window.
struct OwnOptions
{
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help.")};
    const QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version.")};
    const QCommandLineOption print{QStringLiteral("print"),
                                   QStringLiteral("Write the page for LINK to standard output.")};
    // The default value means value(type) is "php" when --type is not given. isSet(type) is still
    // false then, and the --format check relies on that.
    const QCommandLineOption type{
        QStringLiteral("type"),
        QStringLiteral("The page type: php (a Location header; the default), standard "
                       "(an HTML meta refresh) or java (an HTML page that redirects by script)."),
        QStringLiteral("TYPE"), QStringLiteral("php")};
    const QCommandLineOption batch{QStringLiteral("batch"),
                                   QStringLiteral("Make a page for every row name,link of the CSV FILE."),
                                   QStringLiteral("FILE")};
    const QCommandLineOption out{QStringLiteral("out"),
                                 QStringLiteral("The folder the pages of --batch go to."),
                                 QStringLiteral("DIR")};
    const QCommandLineOption force{QStringLiteral("force"),
                                   QStringLiteral("Let --batch replace pages that already exist.")};
    const QCommandLineOption strict{
        QStringLiteral("strict"),
        QStringLiteral("Refuse a link that cannot send visitors to another site (no http: or https: "
                       "scheme, no host, a blank in the host) instead of warning about it.")};
    const QCommandLineOption status{
        QStringLiteral("status"),
        QStringLiteral("The HTTP status of the php page's redirect: 301 or 308 (permanent), 302, 303 or 307 "
                       "(temporary). Without it, PHP's own 302."),
        QStringLiteral("CODE")};
    const QCommandLineOption cache{
        QStringLiteral("cache"),
        QStringLiteral("Keep the php page's redirect out of caches (no-store) when it is temporary, and "
                       "cached for an hour at most when it is permanent.")};
    const QCommandLineOption noindex{
        QStringLiteral("noindex"),
        QStringLiteral("Ask search engines not to index the page nor follow it (X-Robots-Tag, or a robots "
                       "meta element).")};
    const QCommandLineOption tag{
        QStringLiteral("tag"),
        QStringLiteral("Put the parameter KEY=VALUE into the link's query (for UTM tags and sub-IDs), "
                       "percent-encoded, in place of the link's own KEY; may be given more than once."),
        QStringLiteral("KEY=VALUE")};
    const QCommandLineOption format{
        QStringLiteral("format"),
        QStringLiteral(
            "With --batch, write one file of server rules that send /NAME to each link, in place "
            "of pages: htaccess (Apache's .htaccess), nginx (redirects.conf, to include in a server "
            "block) or netlify (_redirects)."),
        QStringLiteral("FORMAT")};
    const QCommandLineOption forwardQuery{
        QStringLiteral("forward-query"),
        QStringLiteral("Pass the visitor's query on: merged into the link's, after its parameters and "
                       "before its #fragment, keys the link has left out (php and java pages).")};

    // The same list feeds the parser and IsOwnOption, so the two always agree on which options
    // belong to the program.
    QList<QCommandLineOption> all() const
    {
        return {help,   version, print, type,    batch, out,    force,
                strict, status,  cache, noindex, tag,   format, forwardQuery};
    }
};

bool IsOwnOption(std::string_view argument)
{
    for (const QCommandLineOption &own : OwnOptions().all()) {
        for (const QString &name : own.names()) {
            // One-letter names take one dash and longer names two, as in "-v" and "--version".
            // Only long names also match the form "--type=java".
            const std::string option = (name.size() == 1 ? "-" : "--") + name.toStdString();
            if (argument == option || (name.size() > 1 && argument.starts_with(option + '=')))
                return true;
        }
    }
    return false;
}

// Qt's parser speaks in sentences ("Unknown option 'x'."); ours are GNU-style phrases.
QString AsPhrase(QString text)
{
    // For example, "Unknown option 'x'." becomes "unknown option 'x'".
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// Arguments are taken as bytes and decoded as Latin-1, which maps every byte to one
// character and back: a link reaches the engine byte for byte, valid UTF-8 or not.
QByteArray Bytes(const QString &argument)
{
    // The QStrings come from fromLatin1, so every character is at most U+00FF and toLatin1 gives
    // back the original bytes.
    return argument.toLatin1();
}

QString Shown(const QString &argument)
{
    // The original bytes are shown as UTF-8 in messages. Invalid sequences turn into replacement
    // characters, but only in the message.
    return QString::fromUtf8(Bytes(argument));
}

} // namespace

bool WantsCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // After "--" every argument is positional, so an option name after it does not switch to
        // the command line.
        if (argument == "--")
            break;
        if (IsOwnOption(argument))
            return true;
    }
    return false;
}

int RunCommandLine(int argc, char **argv)
{
    // Help and messages name the program, not the path it was started by.
    std::vector<char *> arguments(argv, argv + argc);
    // The name is static so the pointer stays valid while the QCoreApplication exists, because Qt
    // keeps the argc and argv it is given for its lifetime.
    static char programName[] = "brevasto";
    if (!arguments.empty())
        arguments[0] = programName;
    int count = argc;
    QCoreApplication app(count, arguments.data());
    QCoreApplication::setApplicationName(QStringLiteral("brevasto"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVASTO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes the source of a redirect page for an affiliate link.\n"
        "\n"
        "  brevasto --print [--type TYPE] [OPTIONS] LINK\n"
        "      writes the page for LINK to standard output.\n"
        "  brevasto --batch FILE --out DIR [--type TYPE] [--force] [OPTIONS]\n"
        "      reads CSV rows name,link from FILE and writes DIR/name.php (or .html) for each.\n"
        "  brevasto --batch FILE --out DIR --format FORMAT [--force] [OPTIONS]\n"
        "      writes one file of server rules in DIR that send /name to each link.\n"
        "\n"
        "Without any of these options Brevasto opens its window, which takes Qt's own\n"
        "window options such as -style NAME, -platform NAME or -reverse."));
    const OwnOptions own;
    const auto &[help, version, print, type, batch, out, force, strict, status, cache, noindex, tag, format,
                 forwardQuery] = own;
    parser.addOptions(own.all());
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("The affiliate link, with --print."),
                                 QStringLiteral("[LINK]"));

    // The parser gets the raw arguments decoded as Latin-1, not app.arguments(), which would
    // decode them by the locale. The program's name stands first.
    QStringList words{QStringLiteral("brevasto")};
    for (int i = 1; i < argc; ++i)
        words += QString::fromLatin1(argv[i]);
    // parse(), unlike process(), does not exit on its own, so errors come back here and return
    // exit code 2.
    if (!parser.parse(words))
        return Usage(AsPhrase(Shown(parser.errorText())));
    if (parser.isSet(help)) {
        Say(stdout, parser.helpText().trimmed());
        return Success;
    }
    if (parser.isSet(version)) {
        Say(stdout, QStringLiteral("brevasto %1\nCopyright (c) 2026 the Brevasto developers\n"
                                   "Released under the MIT licence: it comes with no warranty.")
                        .arg(QCoreApplication::applicationVersion()));
        return Success;
    }

    const std::optional<PageType> pageType = ParseType(parser.value(type));
    if (!pageType)
        return Usage(QStringLiteral("unknown page type \"%1\": use %2")
                         .arg(Shown(parser.value(type)), Names(PageKinds)));
    PageOptions options;
    options.cache = parser.isSet(cache);
    options.noindex = parser.isSet(noindex);
    options.forward = parser.isSet(forwardQuery);
    if (parser.isSet(status)) {
        bool number = false;
        // Only whether it is a number is checked here; the allowed codes are checked by
        // OptionsProblem or RulesOptionsProblem below.
        options.status = parser.value(status).toInt(&number);
        if (!number)
            return Usage(QStringLiteral("--status takes an HTTP status code, not \"%1\"")
                             .arg(Shown(parser.value(status))));
    }
    for (const QString &given : parser.values(tag)) {
        const QByteArray pair = Bytes(given);
        // Unlike a CSV tags cell, this is not percent-decoded. The key ends at the first "=", so
        // "a=b=c" gives key a and value "b=c", and "=x" is refused.
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return Usage(QStringLiteral("--tag takes KEY=VALUE, not \"%1\"").arg(Shown(given)));
        options.tags.push_back({pair.left(equals).toStdString(), pair.mid(equals + 1).toStdString()});
    }
    const RulesKind *rules = nullptr;
    if (parser.isSet(format)) {
        rules = RulesNamed(Bytes(parser.value(format)).toStdString());
        if (!rules)
            return Usage(QStringLiteral("unknown rules format \"%1\": use %2")
                             .arg(Shown(parser.value(format)), Names(RulesKinds)));
        if (!parser.isSet(batch))
            return Usage(QStringLiteral("--format goes with --batch FILE --out DIR"));
        if (parser.isSet(type))
            return Usage(
                QStringLiteral("--type and --format do not go together: rules redirect without pages"));
        // This checks only the command line's options; each row's own cells are checked again in
        // Batch.
        if (const std::string problem = RulesOptionsProblem(options); !problem.empty())
            return Usage(QString::fromStdString(problem));
    } else if (const std::string problem = OptionsProblem(*pageType, options); !problem.empty()) {
        return Usage(QString::fromStdString(problem));
    }
    const QStringList links = parser.positionalArguments();

    // Equal means both or neither were given, so exactly one of the two must be used.
    if (parser.isSet(print) == parser.isSet(batch))
        return Usage(QStringLiteral("use either --print LINK or --batch FILE --out DIR"));
    if (parser.isSet(print)) {
        if (parser.isSet(out) || parser.isSet(force))
            return Usage(QStringLiteral("--out and --force go with --batch, not --print"));
        if (links.size() != 1)
            return Usage(links.isEmpty()
                             ? QStringLiteral("--print needs the LINK to make a page for")
                             : QStringLiteral("--print takes one LINK, not %1").arg(links.size()));
        const QByteArray link = Bytes(links.first());
        if (IsEmptyLink(link))
            return Usage(
                QStringLiteral("the LINK is empty: its page would send visitors back to the page itself"));
        return Print(*pageType, options, link, parser.isSet(strict));
    }
    if (!links.isEmpty())
        return Usage(
            QStringLiteral("--batch reads its links from FILE; unexpected \"%1\"").arg(Shown(links.first())));
    if (!parser.isSet(out))
        return Usage(QStringLiteral("--batch needs --out DIR, the folder for the pages"));
    // The paths are decoded from their original bytes with QFile::decodeName, the file system's
    // encoding, so they name the same files the user typed.
    return Batch(*pageType, rules, options, QFile::decodeName(Bytes(parser.value(batch))),
                 QFile::decodeName(Bytes(parser.value(out))), parser.isSet(force), parser.isSet(strict));
}

} // namespace brevasto
