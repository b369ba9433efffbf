/*
 * Reads the process's arguments into one command, or a usage error, and runs it. WantsCommandLine
 * scans the raw arguments for any of the options in Options, so the caller knows to skip the
 * window. RunCommandLine builds a QCoreApplication under the fixed name brevasto and hands the
 * bytes on to RunCommand. ReadCommand feeds the Options table to a QCommandLineParser and checks
 * in a fixed order: help, version, the import branch, the page type and page options, the rules
 * format, then --print or --batch and their clashes. Each argument travels as Latin-1, so Bytes
 * can recover its exact bytes, and each refusal goes through one usage lambda that prints a
 * GNU-style phrase and yields UsageError.
 */
#include "CommandLine.h"

#include "BatchCommand.h"
#include "ImportCommand.h"
#include "InfoCommands.h"
#include "PrintCommand.h"
#include "RuleFiles.h"
#include "Rules.h"
#include "SiteChains.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace brevasto {

namespace {

// Maps a --type name through KindNamed to its page type. It gives nullopt when no page kind has
// that name, and ReadCommand reports that as a usage error.
std::optional<PageType> ParseType(const QString &name)
{
    if (const PageKind *kind = KindNamed(name.toStdString()))
        return kind->type;
    return std::nullopt;
}

} // namespace

namespace {

// The options that make Brevasto work without its window, in one place for the parser
// and its help, and for telling them apart from Qt's own window options (-style,
// -platform, -reverse, ...), which go to the window. The bash completion and the manual
// page list the same, held equal to this table by a test.
constexpr OwnOption Options[] = {
    {"help", "h", nullptr, nullptr, "Show this help."},
    {"version", "v", nullptr, nullptr, "Show the version."},
    {"print", nullptr, nullptr, nullptr, "Write the page for LINK to standard output."},
    {"type", nullptr, "TYPE", "php",
     "The page type: php (a Location header; the default), standard (an HTML meta refresh) or "
     "java (an HTML page that redirects by script)."},
    {"batch", nullptr, "FILE", nullptr, "Make a page for every row name,link of the CSV FILE."},
    {"out", nullptr, "DIR", nullptr, "The folder the pages of --batch go to."},
    {"force", nullptr, nullptr, nullptr, "Let --batch replace pages that already exist."},
    {"strict", nullptr, nullptr, nullptr,
     "Refuse a link that cannot send visitors to another site (no http: or https: scheme, no "
     "host, a blank in the host) instead of warning about it."},
    {"status", nullptr, "CODE", nullptr,
     "The HTTP status of the php page's redirect: 301 or 308 (permanent), 302, 303 or 307 "
     "(temporary). Without it, PHP's own 302."},
    {"cache", nullptr, nullptr, nullptr,
     "Keep the php page's redirect out of caches (no-store) when it is temporary, and cached "
     "for an hour at most when it is permanent."},
    {"noindex", nullptr, nullptr, nullptr,
     "Ask search engines not to index the page nor follow it (X-Robots-Tag, or a robots meta "
     "element)."},
    {"tag", nullptr, "KEY=VALUE", nullptr,
     "Put the parameter KEY=VALUE into the link's query (for UTM tags and sub-IDs), "
     "percent-encoded, in place of the link's own KEY; may be given more than once."},
    {"format", nullptr, "FORMAT", nullptr,
     "With --batch, write one file of server rules that send /NAME to each link, in place of "
     "pages: htaccess (Apache's .htaccess), nginx (redirects.conf, to include in a server "
     "block), netlify (_redirects), caddy (redirects.caddy, to import in a site block), "
     "cloudflare (Cloudflare Pages' _redirects, 2000 rules at most), vercel (vercel.json, 2048 "
     "rules at most), firebase (firebase.json, 301 or 302 only) or cloudflare-bulk "
     "(bulk-redirects.csv, a list for Cloudflare's bulk redirects, with --site)."},
    {"forward-query", nullptr, nullptr, nullptr,
     "Pass the visitor's query on: merged into the link's, after its parameters and before its "
     "#fragment, keys the link has left out (php and java pages)."},
    {"import", nullptr, "FILE", nullptr,
     "Read the redirects of the rules FILE (any format of --format, and simple exact-path "
     "redirects as people write them) and write them as CSV rows name,link,status to standard "
     "output, for --batch. What is no exact-path redirect is left out and listed on standard "
     "error with its line."},
    {"from", nullptr, "FORMAT", nullptr,
     "The rules format of the --import FILE, where its name does not tell it."},
    {"diff", nullptr, nullptr, nullptr,
     "With --batch, write nothing: say which names would be added, changed or removed against "
     "what stands in --out (its pages, or the rules file of --format), and how many stay the "
     "same. Exit status 0 when nothing would change, 1 otherwise."},
    {"site", nullptr, "URL", nullptr,
     "With --batch, where the pages or rules are published, such as https://example.com/go/: a "
     "row whose link leads to another row's address is a chain (a warning), one that comes "
     "back to itself a loop (refused). A rules file at the site's root matches its folder "
     "before each name. With --import, the names are the paths under its folder, and a file "
     "of several hosts gives its host's."},
    {"flatten", nullptr, nullptr, nullptr,
     "With --site, write a chain's rows with the link where the chain ends."},
};

// Builds Qt's option from one table row: the short name first when there is one, then the long
// name. A null value makes a plain flag that takes nothing, and a null default leaves no default
// value.
QCommandLineOption ParserOption(const OwnOption &own)
{
    QStringList names;
    if (own.shortName)
        names += QLatin1StringView(own.shortName);
    names += QLatin1StringView(own.name);
    return QCommandLineOption(names, QString::fromUtf8(own.description),
                              own.value ? QLatin1StringView(own.value) : QString(),
                              own.defaultValue ? QLatin1StringView(own.defaultValue) : QString());
}

// Matches one argument against every row as --name, --name=value or -short. For example, --out=dir
// matches out, while --outdir matches nothing, because the text after the name must begin with an
// equals sign.
bool IsOwnOption(std::string_view argument)
{
    for (const OwnOption &own : Options) {
        const std::string option = std::string("--") + own.name;
        if (argument == option || argument.starts_with(option + '=')
            || (own.shortName && argument == std::string("-") + own.shortName))
            return true;
    }
    return false;
}

// Qt's parser speaks in sentences ("Unknown option 'x'."); ours are GNU-style phrases.
QString AsPhrase(QString text)
{
    // Qt's messages end in a full stop and begin with a capital, so "Unknown option 'x'." becomes
    // "unknown option 'x'".
    if (text.endsWith(u'.'))
        text.chop(1);
    // Guards the empty text, which has no first character to lower.
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// Arguments are taken as bytes and decoded as Latin-1, which maps every byte to one
// character and back: a link reaches the engine byte for byte, valid UTF-8 or not.
QByteArray Bytes(const QString &argument)
{
    // Reverses the fromLatin1 decoding that ReadCommand applies to each argument, giving back the
    // bytes the process was given.
    return argument.toLatin1();
}

// For messages only: the argument's original bytes read as UTF-8, so a word typed in UTF-8 shows
// as typed and not as its Latin-1 characters.
QString Shown(const QString &argument)
{
    return QString::fromUtf8(Bytes(argument));
}

} // namespace

// The table itself as a span, for code that must list the same options as the parser.
std::span<const OwnOption> OwnOptions()
{
    return Options;
}

// Starts after the program's name and stops at "--", so nothing after it is ever taken for an own
// option. One match anywhere before it is enough.
bool WantsCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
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
    // Static, so the pointer stays valid for as long as the QCoreApplication, which keeps argc and
    // argv for its whole life.
    static char programName[] = "brevasto";
    if (!arguments.empty())
        arguments[0] = programName;
    // A copy of argc, because QCoreApplication takes it by reference and may lower it when it
    // removes the arguments it handles itself.
    int count = argc;
    QCoreApplication app(count, arguments.data());
    // The words come from the untouched argv, so changes QCoreApplication makes to its own copy
    // never reach them.
    QList<QByteArray> words;
    for (int i = 1; i < argc; ++i)
        words += QByteArray(argv[i]);
    return RunCommand(words, Console());
}

namespace {

// The command the arguments ask for, or the exit status of a usage error.
std::variant<std::unique_ptr<Command>, int> ReadCommand(const QList<QByteArray> &arguments,
                                                        const Console &console)
{
    // Every usage error passes through here: one line on standard error that points to --help, and
    // the UsageError status that becomes ReadCommand's int alternative.
    const auto usage = [&console](const QString &problem) {
        console.complain(QStringLiteral("%1 (see 'brevasto --help')").arg(problem));
        return UsageError;
    };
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
    // Each table row becomes a parser option, so --help lists them in the table's order.
    for (const OwnOption &own : Options)
        parser.addOption(ParserOption(own));
    // Short forms of the parser's lookups by long name; each takes a table name such as "out".
    const auto isSet = [&parser](const char *name) { return parser.isSet(QLatin1StringView(name)); };
    const auto value = [&parser](const char *name) { return parser.value(QLatin1StringView(name)); };
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("The affiliate link, with --print."),
                                 QStringLiteral("[LINK]"));

    // The parser expects the program's name first and skips it, so a fixed name is put before the
    // arguments.
    QStringList words{QStringLiteral("brevasto")};
    for (const QByteArray &argument : arguments)
        words += QString::fromLatin1(argument);
    // An unknown option or a missing value stops here, as a usage error in Qt's words made into a
    // phrase.
    if (!parser.parse(words))
        return usage(AsPhrase(Shown(parser.errorText())));
    // --help is checked before every other rule, so it wins even over a refused pair such as
    // --print with --batch.
    if (isSet("help")) {
        // Qt names the process's file; the user types "brevasto", however it was started.
        QString text = parser.helpText().trimmed();
        // Anchored at the start of the text, so only the first word after "Usage: " is replaced.
        // For example, "Usage: /usr/bin/brevasto [options]" becomes "Usage: brevasto [options]".
        text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: brevasto"));
        return std::make_unique<HelpCommand>(text);
    }
    // --version comes next, also ahead of every check below.
    if (isSet("version"))
        return std::make_unique<VersionCommand>();
    if (isSet("import")) {
        // The import branch refuses --print, --batch and the five batch options named below before
        // it reads anything.
        if (isSet("print") || isSet("batch"))
            return usage(QStringLiteral("--import goes alone, not with --print or --batch"));
        for (const char *other : {"out", "force", "format", "type", "diff"})
            if (isSet(other))
                return usage(QStringLiteral("--%1 does not go with --import").arg(QLatin1StringView(other)));
        if (!parser.positionalArguments().isEmpty())
            return usage(QStringLiteral("--import reads one FILE; unexpected \"%1\"")
                             .arg(Shown(parser.positionalArguments().constFirst())));
        // QFile::decodeName turns the bytes into a file name in the system's file-name encoding,
        // so the path reaches QFile as the system names it.
        const QString path = QFile::decodeName(Bytes(value("import")));
        // A --from name decides the format. Without it, FormatOfFile tells the format from the
        // path, or gives null.
        const RulesKind *kind =
            isSet("from") ? RulesNamed(Bytes(value("from")).toStdString()) : FormatOfFile(path);
        // Two failures are told apart: an unknown --from name, and a path that tells no format.
        // Both messages list every rules kind, so three kinds read as "a, b or c".
        if (!kind && isSet("from"))
            return usage(QStringLiteral("unknown rules format \"%1\": use %2")
                             .arg(Shown(value("from")), Names(RulesKinds)));
        if (!kind)
            return usage(
                QStringLiteral("the name of %1 does not tell its rules format: give --from FORMAT (%2)")
                    .arg(path, Names(RulesKinds)));
        // Left as an empty QUrl without --site. readSite fills problem when the URL given cannot
        // be used.
        QUrl site;
        if (isSet("site")) {
            QString problem;
            site = SiteChains::readSite(Bytes(value("site")), problem);
            if (!problem.isEmpty())
                return usage(problem);
        }
        // The last argument is true only without --from, so only a format told by the name may
        // later be replaced by what the file's text tells.
        return std::make_unique<ImportCommand>(path, *kind, site, !isSet("from"));
    }
    // From here on the command is --print or --batch, and --from has no use in either.
    if (isSet("from"))
        return usage(QStringLiteral("--from goes with --import FILE"));

    // Without --type, value gives "php", the table's default, so pageType is empty only for a name
    // that was actually typed.
    const std::optional<PageType> pageType = ParseType(value("type"));
    if (!pageType)
        return usage(
            QStringLiteral("unknown page type \"%1\": use %2").arg(Shown(value("type")), Names(PageKinds)));
    // The page options are read once and serve both pages and rules. Which check they pass depends
    // on --format below.
    PageOptions options;
    options.cache = isSet("cache");
    options.noindex = isSet("noindex");
    options.forward = isSet("forward-query");
    if (isSet("status")) {
        bool number = false;
        // toInt refuses any text that is not a whole number, so "30x" is a usage error. Any number
        // passes this step.
        options.status = value("status").toInt(&number);
        if (!number)
            return usage(
                QStringLiteral("--status takes an HTTP status code, not \"%1\"").arg(Shown(value("status"))));
    }
    // Each --tag adds one pair, in the order given. The key is everything before the first equals
    // sign and the value all that follows, so "a=b=c" gives key a and value "b=c".
    for (const QString &given : parser.values(u"tag"_s)) {
        const QByteArray pair = Bytes(given);
        const qsizetype equals = pair.indexOf('=');
        // equals is -1 when there is no sign and 0 when the key is empty, as in "=x"; both are
        // refused.
        if (equals <= 0)
            return usage(QStringLiteral("--tag takes KEY=VALUE, not \"%1\"").arg(Shown(given)));
        options.tags.push_back({pair.left(equals).toStdString(), pair.mid(equals + 1).toStdString()});
    }
    // Null means pages. A rules kind means one rules file, and the page type then goes unused.
    const RulesKind *rules = nullptr;
    // The order decides the message: an unknown format name is reported before a missing --batch.
    // --type is refused even when it names the default, because isSet sees that it was typed.
    if (isSet("format")) {
        rules = RulesNamed(Bytes(value("format")).toStdString());
        if (!rules)
            return usage(QStringLiteral("unknown rules format \"%1\": use %2")
                             .arg(Shown(value("format")), Names(RulesKinds)));
        if (!isSet("batch"))
            return usage(QStringLiteral("--format goes with --batch FILE --out DIR"));
        if (isSet("type"))
            return usage(
                QStringLiteral("--type and --format do not go together: rules redirect without pages"));
        // With a rules format only the rules check runs; otherwise only the page type's check
        // runs. The two never both run.
        if (const std::string problem = RulesOptionsProblem(options); !problem.empty())
            return usage(QString::fromStdString(problem));
    } else if (const std::string problem = OptionsProblem(*pageType, options); !problem.empty()) {
        return usage(QString::fromStdString(problem));
    }
    const QStringList links = parser.positionalArguments();

    // Exactly one of --print and --batch must be given: both set, or neither, fails the same way.
    if (isSet("print") == isSet("batch"))
        return usage(QStringLiteral("use either --print LINK or --batch FILE --out DIR"));
    if (isSet("print")) {
        // Checked before the link count, so --print --out x with no link reports the batch options
        // first.
        if (isSet("out") || isSet("force") || isSet("diff"))
            return usage(QStringLiteral("--out, --force and --diff go with --batch, not --print"));
        // links holds what is left after the options. --print needs exactly one, so two links give
        // "--print takes one LINK, not 2".
        if (links.size() != 1)
            return usage(links.isEmpty()
                             ? QStringLiteral("--print needs the LINK to make a page for")
                             : QStringLiteral("--print takes one LINK, not %1").arg(links.size()));
        // The link goes on as the raw bytes the process was given; IsEmptyLink decides what counts
        // as empty.
        const QByteArray link = Bytes(links.first());
        if (IsEmptyLink(link))
            return usage(
                QStringLiteral("the LINK is empty: its page would send visitors back to the page itself"));
        return std::make_unique<PrintCommand>(*pageType, options, link, isSet("strict"));
    }
    // A batch takes no positional words; the first stray one is named in the message.
    if (!links.isEmpty())
        return usage(
            QStringLiteral("--batch reads its links from FILE; unexpected \"%1\"").arg(Shown(links.first())));
    if (!isSet("out"))
        return usage(QStringLiteral("--batch needs --out DIR, the folder for the pages"));
    // A positional aggregate: the values follow the order in which BatchSettings declares its
    // members, so a new member there must move in here too.
    BatchSettings settings{*pageType,
                           rules,
                           options,
                           QFile::decodeName(Bytes(value("batch"))),
                           QFile::decodeName(Bytes(value("out"))),
                           isSet("force"),
                           isSet("strict"),
                           isSet("diff"),
                           {},
                           isSet("flatten")};
    if (isSet("site")) {
        QString problem;
        settings.site = SiteChains::readSite(Bytes(value("site")), problem);
        if (!problem.isEmpty())
            return usage(problem);
    }
    // ClashOf judges the finished settings. Each clash is a usage error with its own message, and
    // only None goes on to a command.
    switch (ClashOf(settings)) {
    case SettingsClash::None:
        break;
    case SettingsClash::FlattenWithoutSite:
        return usage(QStringLiteral("--flatten goes with --site URL"));
    case SettingsClash::BulkWithoutSite:
        return usage(QStringLiteral("--format cloudflare-bulk needs --site URL: its sources name the host"));
    case SettingsClash::BulkWithPort:
        return usage(QStringLiteral("Cloudflare's bulk redirects match no port: give --site without one"));
    }
    // The settings move into the command, which owns them from here on.
    return std::make_unique<BatchCommand>(std::move(settings));
}

} // namespace

// Shared by RunCommandLine and by callers with their own Console. It names the application so that
// Qt's messages and --version agree, then runs the command or returns the usage status unchanged.
int RunCommand(const QList<QByteArray> &arguments, const Console &console)
{
    QCoreApplication::setApplicationName(QStringLiteral("brevasto"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVASTO_VERSION));
    auto command = ReadCommand(arguments, console);
    // An int alternative means ReadCommand has already printed its usage error.
    if (const int *status = std::get_if<int>(&command))
        return *status;
    return std::get<std::unique_ptr<Command>>(command)->execute(console);
}

} // namespace brevasto
