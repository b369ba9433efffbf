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

namespace brevasto {

namespace {

// "php, standard or java": the names of a table's rows, as a usage message lists them.
template <typename Kinds> QString Names(const Kinds &kinds)
{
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
    if (const PageKind *kind = KindNamed(name.toStdString()))
        return kind->type;
    return std::nullopt;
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
            "block), netlify (_redirects), caddy (redirects.caddy, to import in a site block), "
            "cloudflare (Cloudflare Pages' _redirects, 2000 rules at most), vercel (vercel.json, "
            "2048 rules at most), firebase (firebase.json, 301 or 302 only) or cloudflare-bulk "
            "(bulk-redirects.csv, a list for Cloudflare's bulk redirects, with --site)."),
        QStringLiteral("FORMAT")};
    const QCommandLineOption forwardQuery{
        QStringLiteral("forward-query"),
        QStringLiteral("Pass the visitor's query on: merged into the link's, after its parameters and "
                       "before its #fragment, keys the link has left out (php and java pages).")};

    const QCommandLineOption importFile{
        QStringLiteral("import"),
        QStringLiteral("Read the redirects of the rules FILE (any format of --format, and simple exact-path "
                       "redirects as people write them) and write them as CSV rows name,link,status to "
                       "standard output, for --batch. What is no exact-path redirect is left out and listed "
                       "on standard error with its line."),
        QStringLiteral("FILE")};
    const QCommandLineOption from{
        QStringLiteral("from"),
        QStringLiteral("The rules format of the --import FILE, where its name does not tell it."),
        QStringLiteral("FORMAT")};
    const QCommandLineOption diff{
        QStringLiteral("diff"),
        QStringLiteral("With --batch, write nothing: say which names would be added, changed or removed "
                       "against what stands in --out (its pages, or the rules file of --format), and how "
                       "many stay the same. Exit status 0 when nothing would change, 1 otherwise.")};

    const QCommandLineOption site{
        QStringLiteral("site"),
        QStringLiteral(
            "With --batch, where the pages or rules are published, such as https://example.com/go/: "
            "a row whose link leads to another row's address is a chain (a warning), one that comes "
            "back to itself a loop (refused)."),
        QStringLiteral("URL")};
    const QCommandLineOption flatten{
        QStringLiteral("flatten"),
        QStringLiteral("With --site, write a chain's rows with the link where the chain ends.")};

    QList<QCommandLineOption> all() const
    {
        return {help,    version, print,  type,         batch,      out,  force, strict, status, cache,
                noindex, tag,     format, forwardQuery, importFile, from, diff,  site,   flatten};
    }
};

bool IsOwnOption(std::string_view argument)
{
    for (const QCommandLineOption &own : OwnOptions().all()) {
        for (const QString &name : own.names()) {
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
    return argument.toLatin1();
}

QString Shown(const QString &argument)
{
    return QString::fromUtf8(Bytes(argument));
}

} // namespace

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
    static char programName[] = "brevasto";
    if (!arguments.empty())
        arguments[0] = programName;
    int count = argc;
    QCoreApplication app(count, arguments.data());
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
    const OwnOptions own;
    const auto &[help, version, print, type, batch, out, force, strict, status, cache, noindex, tag, format,
                 forwardQuery, importFile, from, diff, site, flatten] = own;
    parser.addOptions(own.all());
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("The affiliate link, with --print."),
                                 QStringLiteral("[LINK]"));

    QStringList words{QStringLiteral("brevasto")};
    for (const QByteArray &argument : arguments)
        words += QString::fromLatin1(argument);
    if (!parser.parse(words))
        return usage(AsPhrase(Shown(parser.errorText())));
    if (parser.isSet(help)) {
        // Qt names the process's file; the user types "brevasto", however it was started.
        QString text = parser.helpText().trimmed();
        text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: brevasto"));
        return std::make_unique<HelpCommand>(text);
    }
    if (parser.isSet(version))
        return std::make_unique<VersionCommand>();
    if (parser.isSet(importFile)) {
        if (parser.isSet(print) || parser.isSet(batch))
            return usage(QStringLiteral("--import goes alone, not with --print or --batch"));
        for (const QCommandLineOption *other : {&out, &force, &format, &type, &diff})
            if (parser.isSet(*other))
                return usage(
                    QStringLiteral("--%1 does not go with --import").arg(other->names().constLast()));
        if (!parser.positionalArguments().isEmpty())
            return usage(QStringLiteral("--import reads one FILE; unexpected \"%1\"")
                             .arg(Shown(parser.positionalArguments().constFirst())));
        const QString path = QFile::decodeName(Bytes(parser.value(importFile)));
        const RulesKind *kind =
            parser.isSet(from) ? RulesNamed(Bytes(parser.value(from)).toStdString()) : FormatOfFile(path);
        if (!kind && parser.isSet(from))
            return usage(QStringLiteral("unknown rules format \"%1\": use %2")
                             .arg(Shown(parser.value(from)), Names(RulesKinds)));
        if (!kind)
            return usage(
                QStringLiteral("the name of %1 does not tell its rules format: give --from FORMAT (%2)")
                    .arg(path, Names(RulesKinds)));
        return std::make_unique<ImportCommand>(path, *kind);
    }
    if (parser.isSet(from))
        return usage(QStringLiteral("--from goes with --import FILE"));

    const std::optional<PageType> pageType = ParseType(parser.value(type));
    if (!pageType)
        return usage(QStringLiteral("unknown page type \"%1\": use %2")
                         .arg(Shown(parser.value(type)), Names(PageKinds)));
    PageOptions options;
    options.cache = parser.isSet(cache);
    options.noindex = parser.isSet(noindex);
    options.forward = parser.isSet(forwardQuery);
    if (parser.isSet(status)) {
        bool number = false;
        options.status = parser.value(status).toInt(&number);
        if (!number)
            return usage(QStringLiteral("--status takes an HTTP status code, not \"%1\"")
                             .arg(Shown(parser.value(status))));
    }
    for (const QString &given : parser.values(tag)) {
        const QByteArray pair = Bytes(given);
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return usage(QStringLiteral("--tag takes KEY=VALUE, not \"%1\"").arg(Shown(given)));
        options.tags.push_back({pair.left(equals).toStdString(), pair.mid(equals + 1).toStdString()});
    }
    const RulesKind *rules = nullptr;
    if (parser.isSet(format)) {
        rules = RulesNamed(Bytes(parser.value(format)).toStdString());
        if (!rules)
            return usage(QStringLiteral("unknown rules format \"%1\": use %2")
                             .arg(Shown(parser.value(format)), Names(RulesKinds)));
        if (!parser.isSet(batch))
            return usage(QStringLiteral("--format goes with --batch FILE --out DIR"));
        if (parser.isSet(type))
            return usage(
                QStringLiteral("--type and --format do not go together: rules redirect without pages"));
        if (const std::string problem = RulesOptionsProblem(options); !problem.empty())
            return usage(QString::fromStdString(problem));
    } else if (const std::string problem = OptionsProblem(*pageType, options); !problem.empty()) {
        return usage(QString::fromStdString(problem));
    }
    const QStringList links = parser.positionalArguments();

    if (parser.isSet(print) == parser.isSet(batch))
        return usage(QStringLiteral("use either --print LINK or --batch FILE --out DIR"));
    if (parser.isSet(print)) {
        if (parser.isSet(out) || parser.isSet(force) || parser.isSet(diff))
            return usage(QStringLiteral("--out, --force and --diff go with --batch, not --print"));
        if (links.size() != 1)
            return usage(links.isEmpty()
                             ? QStringLiteral("--print needs the LINK to make a page for")
                             : QStringLiteral("--print takes one LINK, not %1").arg(links.size()));
        const QByteArray link = Bytes(links.first());
        if (IsEmptyLink(link))
            return usage(
                QStringLiteral("the LINK is empty: its page would send visitors back to the page itself"));
        return std::make_unique<PrintCommand>(*pageType, options, link, parser.isSet(strict));
    }
    if (!links.isEmpty())
        return usage(
            QStringLiteral("--batch reads its links from FILE; unexpected \"%1\"").arg(Shown(links.first())));
    if (!parser.isSet(out))
        return usage(QStringLiteral("--batch needs --out DIR, the folder for the pages"));
    QUrl siteUrl;
    if (parser.isSet(site)) {
        QString problem;
        siteUrl = SiteChains::readSite(Bytes(parser.value(site)), problem);
        if (!problem.isEmpty())
            return usage(problem);
        if (siteUrl.port() >= 0 && rules && rules->format == RulesFormat::CloudflareBulk)
            return usage(
                QStringLiteral("Cloudflare's bulk redirects match no port: give --site without one"));
    } else if (parser.isSet(flatten)) {
        return usage(QStringLiteral("--flatten goes with --site URL"));
    } else if (rules && rules->format == RulesFormat::CloudflareBulk) {
        return usage(QStringLiteral("--format cloudflare-bulk needs --site URL: its sources name the host"));
    }
    return std::make_unique<BatchCommand>(
        BatchSettings{*pageType, rules, options, QFile::decodeName(Bytes(parser.value(batch))),
                      QFile::decodeName(Bytes(parser.value(out))), parser.isSet(force), parser.isSet(strict),
                      parser.isSet(diff), siteUrl, parser.isSet(flatten)});
}

} // namespace

int RunCommand(const QList<QByteArray> &arguments, const Console &console)
{
    QCoreApplication::setApplicationName(QStringLiteral("brevasto"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVASTO_VERSION));
    auto command = ReadCommand(arguments, console);
    if (const int *status = std::get_if<int>(&command))
        return *status;
    return std::get<std::unique_ptr<Command>>(command)->execute(console);
}

} // namespace brevasto
