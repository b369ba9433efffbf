#include "RuleFiles.h"

#include "Csv.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace brevasto {

namespace {

// A word of a configuration line: as written, quoted or not, and as read.
struct Word
{
    QByteArray text; // as read: quotes gone, escapes resolved as the server resolves them
    bool quoted = false;
    int line = 0;
};

QList<QByteArray> Lines(const QByteArray &text)
{
    QByteArray unified = text;
    unified.replace("\r\n", "\n");
    unified.replace('\r', '\n');
    return unified.split('\n');
}

bool IsBlankOrComment(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith('#');
}

// The name a path stands for: one segment after the first "/", percent-decoded where
// `decode`; none when the path has more segments or none.
std::optional<QByteArray> NameOfPath(const QByteArray &path, bool decode)
{
    if (path == "/")
        return path; // the site's own address
    if (!path.startsWith('/') || path.size() < 2)
        return std::nullopt;
    const QByteArray name = decode ? QByteArray::fromPercentEncoding(path.mid(1)) : path.mid(1);
    // A path of parts, each a name; one slash may end it, as a folder's address does.
    const QByteArray parts = name.endsWith('/') ? name.chopped(1) : name;
    if (parts.isEmpty())
        return std::nullopt;
    for (const QByteArray &part : parts.split('/'))
        if (part.isEmpty() || part == "." || part == "..")
            return std::nullopt;
    return name;
}

// The text a regular expression of one literal text matches: "^TEXT" and `end`, every
// special character of TEXT escaped (an unescaped "." is taken as itself, as people write
// it, \xHH as its byte, and a "/?" at its end as the path without it); none for any other
// pattern.
std::optional<QByteArray> LiteralPattern(QByteArray pattern, QByteArrayView end = "$")
{
    if (!pattern.startsWith('^') || !pattern.endsWith(end))
        return std::nullopt;
    pattern = pattern.mid(1, pattern.size() - 1 - end.size());
    // "/?" at the end, as people write a path with or without its slash: the path.
    if (pattern.endsWith("/?") && !pattern.endsWith("\\/?"))
        pattern.chop(2);
    QByteArray literal;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 1 >= pattern.size())
                return std::nullopt;
            const char next = pattern[++i];
            if (next == 'x' && i + 2 < pattern.size()) { // \xHH
                bool ok = false;
                const int code = pattern.mid(i + 1, 2).toInt(&ok, 16);
                if (!ok)
                    return std::nullopt;
                literal += char(code);
                i += 2;
                continue;
            }
            if (std::isalnum(static_cast<unsigned char>(next)))
                return std::nullopt; // a class such as \d or \w
            literal += next;
            continue;
        }
        // A "}" ends no repetition where no "{" begins one: it stands for itself.
        if (QByteArrayView("^$|?*+()[]{").contains(c))
            return std::nullopt;
        literal += c;
    }
    return literal;
}

// The status a word names: a number, or a keyword of the server's.
std::optional<int> StatusOf(const QByteArray &word)
{
    bool number = false;
    const int status = word.toInt(&number);
    if (number)
        return status;
    const QByteArray lower = word.toLower();
    if (lower == "permanent")
        return 301;
    if (lower == "temp" || lower == "temporary" || lower == "redirect")
        return 302;
    if (lower == "seeother")
        return 303;
    return std::nullopt;
}

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Apache's words: double-quoted ones end at the next quote that no backslash escapes.
QList<QByteArray> ApacheWords(const QByteArray &line)
{
    QList<QByteArray> words;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        QByteArray word;
        if (line[i] == '"') {
            ++i;
            // As Apache finds the end: "\\" and "\"" are pairs, and only the second stands
            // for its quote (mod_rewrite reads the first).
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\')
                    word += line[i++];
                word += line[i++];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words += word;
    }
    return words;
}

// What mod_rewrite sends for a substitution: a backslash takes the next character as it
// is; one "&" that ends the query is dropped.
QByteArray RewrittenLink(const QByteArray &substitution)
{
    QByteArray link;
    for (qsizetype i = 0; i < substitution.size(); ++i) {
        if (substitution[i] == '\\' && i + 1 < substitution.size())
            ++i;
        link += substitution[i];
    }
    const qsizetype query = link.indexOf('?');
    if (query >= 0 && link.endsWith('&') && link.indexOf('#', query) < 0)
        link.chop(1);
    return link;
}

// Whether a substitution puts in what the request matched ($N, %N) or a variable (${...},
// %{...}): a "$" or "%" that no backslash escapes, before a digit or a brace.
bool UsesWhatMatched(const QByteArray &substitution)
{
    for (qsizetype i = 0; i + 1 < substitution.size(); ++i) {
        if (substitution[i] == '\\') {
            ++i;
            continue;
        }
        const char next = substitution[i + 1];
        if ((substitution[i] == '$' || substitution[i] == '%')
            && (std::isdigit(static_cast<unsigned char>(next)) || next == '{'))
            return true;
    }
    return false;
}

void ReadHtaccess(const QByteArray &text, ReadRules &read)
{
    int conditions = 0; // RewriteCond lines before the next RewriteRule
    int line = 0;
    // A <VirtualHost> of a configuration file: its redirects are its ServerName's.
    bool inHost = false;
    QByteArray host;
    const qsizetype before = read.rules.size();
    for (const QByteArray &raw : Lines(text)) {
        ++line;
        if (IsBlankOrComment(raw))
            continue;
        const QList<QByteArray> words = ApacheWords(raw.trimmed());
        const QByteArray directive = words.value(0).toLower();
        const auto skip = [&](const QString &why) { read.skipped += {line, why}; };
        // The status a Redirect or RedirectMatch of four words names before its path, into
        // `status`; false when that is no redirect's.
        const auto statusWord = [&](int &status) {
            if (words.size() != 4)
                return true;
            const std::optional<int> named = StatusOf(words[1]);
            if (named && IsRedirectStatus(*named))
                status = *named;
            return named && IsRedirectStatus(*named);
        };
        if (directive.startsWith("<virtualhost")) {
            inHost = true;
            host.clear();
            continue;
        }
        if (directive == "</virtualhost>") {
            for (qsizetype i = before; i < read.rules.size(); ++i)
                if (read.rules[i].host == "\n")
                    read.rules[i].host = host;
            inHost = false;
            continue;
        }
        if (inHost && directive == "servername") {
            host = words.value(1).toLower();
            if (const qsizetype colon = host.indexOf(':'); colon >= 0)
                host.truncate(colon);
            continue;
        }
        // Sections that hold directives for some requests only, or none.
        if (directive.startsWith("<ifmodule") || directive == "</ifmodule>")
            continue;
        // Rules of a host whose name comes later get it at the host's end.
        const auto hostOfRule = [&] {
            return inHost ? (host.isEmpty() ? QByteArray("\n") : host) : QByteArray();
        };
        if (directive == "redirectmatch") {
            // RedirectMatch [status] "^/literal/path$" link
            int status = KindOf(RulesFormat::Htaccess).unstatedStatus;
            const qsizetype at = words.size() == 4 ? 2 : 1;
            if (!statusWord(status)) {
                skip(QStringLiteral("a RedirectMatch that does not redirect"));
                continue;
            }
            const std::optional<QByteArray> path = LiteralPattern(words.value(at));
            const std::optional<QByteArray> name = path ? NameOfPath(*path, false) : std::nullopt;
            if (words.size() != at + 2)
                skip(QStringLiteral("a RedirectMatch without a pattern and a link"));
            else if (!name)
                skip(QStringLiteral("a RedirectMatch of a pattern, not of one path"));
            else if (UsesWhatMatched(words[at + 1]))
                skip(QStringLiteral("a RedirectMatch whose link uses what the request matched"));
            else
                read.rules += {*name, words[at + 1], status, line, hostOfRule()};
            continue;
        }
        if (directive == "rewriteengine" || (directive == "rewritebase" && words.value(1) == "/"))
            continue;
        if (directive == "rewritecond") {
            ++conditions;
            skip(QStringLiteral("a condition"));
            continue;
        }
        if (directive == "rewriterule") {
            const bool conditional = std::exchange(conditions, 0) > 0;
            if (words.size() < 3) {
                skip(QStringLiteral("a RewriteRule without a substitution"));
                continue;
            }
            QByteArray flags = words.value(3);
            if (!flags.startsWith('[') || !flags.endsWith(']')) {
                skip(QStringLiteral("a RewriteRule that does not redirect"));
                continue;
            }
            std::optional<int> status;
            for (const QByteArray &flag : flags.mid(1, flags.size() - 2).split(',')) {
                const QByteArray lower = flag.trimmed().toLower();
                if (lower == "r" || lower == "redirect")
                    status = KindOf(RulesFormat::Htaccess).unstatedStatus;
                else if (lower.startsWith("r=") || lower.startsWith("redirect="))
                    status = StatusOf(lower.mid(lower.indexOf('=') + 1));
            }
            const std::optional<QByteArray> path = LiteralPattern(words[1]);
            const std::optional<QByteArray> name =
                path ? NameOfPath('/' + (path->startsWith('/') ? path->mid(1) : *path), false) : std::nullopt;
            if (conditional)
                skip(QStringLiteral("a RewriteRule under conditions"));
            else if (!status || !IsRedirectStatus(*status))
                skip(QStringLiteral("a RewriteRule that does not redirect"));
            else if (!name)
                skip(QStringLiteral("a RewriteRule of a pattern, not of one name"));
            else if (UsesWhatMatched(words[2]))
                skip(QStringLiteral("a RewriteRule whose link uses what the request matched"));
            else
                read.rules += {*name, RewrittenLink(words[2]), *status, line, hostOfRule()};
            continue;
        }
        if (directive == "redirect" || directive == "redirectpermanent" || directive == "redirecttemp") {
            // Redirect [status] /path link
            int status =
                directive == "redirectpermanent" ? 301 : KindOf(RulesFormat::Htaccess).unstatedStatus;
            const qsizetype at = directive == "redirect" && words.size() == 4 ? 2 : 1;
            if (at == 2 && !statusWord(status)) {
                skip(QStringLiteral("a Redirect that does not redirect"));
                continue;
            }
            // mod_alias compares the decoded path with the path as written.
            const std::optional<QByteArray> name = NameOfPath(words.value(at), false);
            if (words.size() != at + 2)
                skip(QStringLiteral("a Redirect without a path and a link"));
            else if (!name)
                skip(QStringLiteral("a Redirect of a path that is no one name"));
            else
                read.rules += {*name, words[at + 1], status, line, hostOfRule()};
            continue;
        }
        skip(QStringLiteral("not a redirect"));
    }
    // A host left open at the end of the file.
    for (qsizetype i = before; i < read.rules.size(); ++i)
        if (read.rules[i].host == "\n")
            read.rules[i].host = host;
}

// nginx's words, with "{", "}" and ";" as words of their own; quoted words resolve "\"
// escapes.
QList<Word> NginxWords(const QByteArray &text)
{
    QList<Word> words;
    int line = 1;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}' || c == ';') {
            words += {QByteArray(1, c), false, line};
            ++i;
        } else if (c == '"' || c == '\'') {
            Word word{{}, true, line};
            ++i;
            while (i < text.size() && text[i] != c) {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                if (text[i] == '\n')
                    ++line;
                word.text += text[i++];
            }
            ++i;
            words += word;
        } else {
            Word word{{}, false, line};
            while (i < text.size() && !QByteArrayView(" \t\r\n{};\"'").contains(text[i]))
                word.text += text[i++];
            words += word;
        }
    }
    return words;
}

void ReadNginx(const QByteArray &text, ReadRules &read)
{
    const QList<Word> words = NginxWords(text);
    qsizetype i = 0;
    const auto is = [&](qsizetype at, QByteArrayView what) {
        return at < words.size() && !words[at].quoted && words[at].text == what;
    };
    // Skips one directive: to its ";", or its block to the matching "}".
    const auto skipDirective = [&](qsizetype from) {
        qsizetype at = from;
        int depth = 0;
        while (at < words.size()) {
            if (is(at, "{"))
                ++depth;
            else if (is(at, "}") && --depth <= 0)
                return at + 1;
            else if (is(at, ";") && depth == 0)
                return at + 1;
            ++at;
        }
        return at;
    };
    // The blocks redirects stand in, read through; a server's redirects are its first
    // server_name's, wherever in the block it stands.
    QList<QByteArray> blocks;
    QByteArray host;
    qsizetype serverRules = 0;
    const auto endServer = [&] {
        for (qsizetype at = serverRules; at < read.rules.size(); ++at)
            read.rules[at].host = host;
    };
    while (i < words.size()) {
        const int line = words[i].line;
        const QByteArray directive = words[i].text;
        if ((directive == "http" || directive == "server") && is(i + 1, "{")) {
            blocks += directive;
            if (directive == "server") {
                host.clear();
                serverRules = read.rules.size();
            }
            i += 2;
            continue;
        }
        if (is(i, "}")) {
            if (!blocks.isEmpty() && blocks.takeLast() == "server")
                endServer();
            ++i;
            continue;
        }
        if (directive == "server_name" && blocks.contains("server")) {
            // A pattern of names ("*.example.com", "~^www") or the catch-all "_" names no one host.
            const QByteArray first = words.value(i + 1).text.toLower();
            host = first == "_" || first.startsWith('~') || first.contains('*') ? QByteArray() : first;
            i = skipDirective(i);
            continue;
        }
        // location = PATH { return CODE LINK; }
        if (directive == "location" && is(i + 1, "=") && i + 8 < words.size() && is(i + 3, "{")
            && is(i + 4, "return") && is(i + 7, ";") && is(i + 8, "}")) {
            // An exact location is of the decoded path, as written.
            const std::optional<QByteArray> name = NameOfPath(words[i + 2].text, false);
            const std::optional<int> status = StatusOf(words[i + 5].text);
            const QByteArray link = words[i + 6].text;
            if (!name)
                read.skipped += {line, QStringLiteral("a location of a path that is no one name")};
            else if (!status || !IsRedirectStatus(*status))
                read.skipped += {line, QStringLiteral("a location that does not redirect")};
            else if (link.contains('$'))
                read.skipped += {line, QStringLiteral("a link that uses an nginx variable")};
            else
                read.rules += {*name, link, *status, line, {}};
            i += 9;
            continue;
        }
        // rewrite ^/PATH$ LINK permanent|redirect;
        if (directive == "rewrite" && i + 4 < words.size() && is(i + 4, ";")) {
            const std::optional<QByteArray> path = LiteralPattern(words[i + 1].text);
            const std::optional<QByteArray> name = path ? NameOfPath(*path, false) : std::nullopt;
            const QByteArray flag = words[i + 3].text;
            if (!name)
                read.skipped += {line, QStringLiteral("a rewrite of a pattern, not of one name")};
            else if (flag != "permanent" && flag != "redirect")
                read.skipped += {line, QStringLiteral("a rewrite that does not redirect")};
            else if (words[i + 2].text.contains('$'))
                read.skipped += {line, QStringLiteral("a link that uses an nginx variable")};
            else
                read.rules += {*name, words[i + 2].text, flag == "permanent" ? 301 : 302, line, {}};
            i += 5;
            continue;
        }
        read.skipped +=
            {line, directive == "location" ? QStringLiteral("a location that is no exact redirect")
                                           : QStringLiteral("not a redirect")};
        i = skipDirective(i);
    }
    if (blocks.contains("server"))
        endServer(); // a server left open at the end of the file
}

// A _redirects line: "from to [status][!]", of the host's status where it names none.
void ReadRedirectLines(const QByteArray &text, int defaultStatus, ReadRules &read)
{
    int line = 0;
    for (const QByteArray &raw : Lines(text)) {
        ++line;
        if (IsBlankOrComment(raw))
            continue;
        const QList<QByteArray> fields = raw.simplified().split(' ');
        const auto skip = [&](const QString &why) { read.skipped += {line, why}; };
        if (fields.size() < 2) {
            skip(QStringLiteral("a line without a destination"));
            continue;
        }
        int status = defaultStatus;
        if (fields.size() >= 3) {
            QByteArray code = fields[2];
            if (code.endsWith('!'))
                code.chop(1);
            bool number = false;
            status = code.toInt(&number);
            if (!number) {
                skip(QStringLiteral("a line with a condition"));
                continue;
            }
        }
        // Netlify matches the decoded path with the source as written; Cloudflare the path
        // as browsers send it.
        const std::optional<QByteArray> name = NameOfPath(fields[0], defaultStatus == 302);
        if (fields.size() > 3)
            skip(QStringLiteral("a line with a condition"));
        else if (!IsRedirectStatus(status))
            skip(QStringLiteral("a rewrite or an answer, not a redirect"));
        else if (fields[0].startsWith("http://") || fields[0].startsWith("https://"))
            skip(QStringLiteral("a redirect of a whole address, for a domain of its own"));
        else if (fields[0].contains('*') || fields[0].contains(':'))
            skip(QStringLiteral("a pattern, not one name"));
        else if (!name)
            skip(QStringLiteral("a path with an empty part, \".\" or \"..\", which a name cannot have"));
        else
            read.rules += {*name, fields[1], status, line, {}};
    }
}

// Caddyfile words: double-quoted ones resolve \" ; backtick ones are as they stand.
QList<Word> CaddyWords(const QByteArray &line, int number)
{
    QList<Word> words;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        Word word{{}, false, number};
        if (line[i] == '"' || line[i] == '`') {
            const char quote = line[i++];
            word.quoted = true;
            while (i < line.size() && line[i] != quote) {
                if (quote == '"' && line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
                word.text += line[i++];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word.text += line[i++];
        }
        words += word;
    }
    return words;
}

// What each of Caddy's readings of an imported file (the import, then the answer) makes
// of a text: where it holds a "{", "\{" and "\}" are braces; a text without one it leaves
// as it stands, backslashes and all.
QByteArray CaddyBraces(const QByteArray &text)
{
    if (!text.contains('{'))
        return text;
    QByteArray plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}'))
            ++i;
        plain += text[i];
    }
    return plain;
}

// A brace that no backslash escapes begins a placeholder.
bool HasCaddyPlaceholder(const QByteArray &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}'))
            ++i;
        else if (text[i] == '{')
            return true;
    }
    return false;
}

void ReadCaddy(const QByteArray &text, ReadRules &read)
{
    // Named matchers of one exact path: @name path_regexp "^/NAME\z" or @name path /NAME.
    QHash<QByteArray, std::optional<QByteArray>> matchers;
    int line = 0;
    for (const QByteArray &raw : Lines(text)) {
        ++line;
        const QList<Word> words = CaddyWords(raw, line);
        // A site block, or its end: its redirects are read as they stand in it.
        if (words.isEmpty() || (!words.constLast().quoted && words.constLast().text == "{")
            || (words.size() == 1 && words[0].text == "}"))
            continue;
        const auto skip = [&](const QString &why) { read.skipped += {line, why}; };
        const QByteArray first = words[0].text;
        if (first.startsWith('@') && words.size() == 3) {
            std::optional<QByteArray> path;
            if (words[1].text == "path_regexp") {
                // The import's reading of braces; the pattern's own escapes are RE2's.
                const QByteArray pattern = CaddyBraces(words[2].text);
                if (const auto literal = LiteralPattern(pattern, "\\z"))
                    path = *literal;
                else if (const auto literal = LiteralPattern(pattern))
                    path = *literal;
            } else if (words[1].text == "path" && !words[2].text.contains('*')) {
                path = words[2].text;
            }
            matchers.insert(first, path ? NameOfPath(*path, words[1].text == "path") : std::nullopt);
            if (!path)
                skip(QStringLiteral("a matcher of a pattern, not of one name"));
            continue;
        }
        if (first != "redir") {
            skip(QStringLiteral("not a redirect"));
            continue;
        }
        // redir [matcher] link [status]
        if (words.size() < 3) {
            skip(QStringLiteral("a redir without a path or a matcher"));
            continue;
        }
        std::optional<QByteArray> name;
        const QByteArray matcher = words[1].text;
        if (matcher.startsWith('@'))
            name = matchers.value(matcher);
        else if (matcher.startsWith('/') && !matcher.contains('*'))
            name = NameOfPath(matcher, true);
        std::optional<int> status = KindOf(RulesFormat::Caddy).unstatedStatus;
        if (words.size() >= 4)
            status = StatusOf(words[3].text);
        const QByteArray written = words[2].text;
        const QByteArray link = CaddyBraces(CaddyBraces(written));
        if (!name)
            skip(QStringLiteral("a redir of a pattern or an unknown matcher, not of one name"));
        else if (!status || !IsRedirectStatus(*status) || words.size() > 4)
            skip(QStringLiteral("a redir that does not redirect with a status"));
        else if (HasCaddyPlaceholder(written))
            skip(QStringLiteral("a link that uses a Caddy placeholder"));
        else
            read.rules += {*name, link, *status, line, {}};
    }
}

// The line of a JSON document where an entry stands, as near as its text tells: the n-th
// occurrence of `key`.
int LineOfEntry(const QByteArray &text, QByteArrayView key, int entry)
{
    qsizetype at = -1;
    for (int i = 0; i <= entry; ++i) {
        at = text.indexOf(key, at + 1);
        if (at < 0)
            return 0;
    }
    return int(text.left(at).count('\n')) + 1;
}

void ReadJson(RulesFormat format, const QByteArray &text, ReadRules &read)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        read.error = QStringLiteral("not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset);
        return;
    }
    QJsonArray redirects;
    if (format == RulesFormat::Vercel) {
        redirects = document.object().value(QStringLiteral("redirects")).toArray();
    } else {
        // One site's hosting, or a list of sites.
        const QJsonValue hosting = document.object().value(QStringLiteral("hosting"));
        const QJsonArray sites = hosting.isArray() ? hosting.toArray() : QJsonArray{hosting};
        for (const QJsonValue &site : sites)
            for (const QJsonValue &redirect : site.toObject().value(QStringLiteral("redirects")).toArray())
                redirects.append(redirect);
    }
    const QByteArrayView key = "\"destination\"";
    for (qsizetype i = 0; i < redirects.size(); ++i) {
        const QJsonObject redirect = redirects[i].toObject();
        const int line = LineOfEntry(text, key, int(i));
        const QByteArray link = redirect.value(QStringLiteral("destination")).toString().toUtf8();
        std::optional<QByteArray> name;
        int status = 0;
        if (format == RulesFormat::Vercel) {
            // A path-to-regexp pattern of one literal path, as a browser sends it.
            const QByteArray source = redirect.value(QStringLiteral("source")).toString().toUtf8();
            QByteArray literal;
            bool plain = true;
            for (qsizetype c = 0; c < source.size(); ++c) {
                if (source[c] == '\\' && c + 1 < source.size())
                    literal += source[++c];
                else if (QByteArrayView(":()*+?{}").contains(source[c]))
                    plain = false;
                else
                    literal += source[c];
            }
            if (plain)
                name = NameOfPath(literal, true);
            status = redirect.contains(QStringLiteral("permanent"))
                         ? (redirect.value(QStringLiteral("permanent")).toBool() ? 308 : 307)
                         : redirect.value(QStringLiteral("statusCode"))
                               .toInt(KindOf(RulesFormat::Vercel).unstatedStatus);
            if (redirect.contains(QStringLiteral("has")) || redirect.contains(QStringLiteral("missing"))) {
                read.skipped += {line, QStringLiteral("a redirect under conditions")};
                continue;
            }
        } else {
            status =
                redirect.value(QStringLiteral("type")).toInt(KindOf(RulesFormat::Firebase).unstatedStatus);
            if (redirect.contains(QStringLiteral("regex"))) {
                QByteArray pattern = redirect.value(QStringLiteral("regex")).toString().toUtf8();
                pattern.replace("%3F", "\\?").replace("%23", "#");
                if (const auto literal = LiteralPattern(pattern))
                    name = NameOfPath(*literal, false);
            } else {
                const QByteArray glob = redirect.value(QStringLiteral("source"))
                                            .toString(redirect.value(QStringLiteral("glob")).toString())
                                            .toUtf8();
                if (std::none_of(glob.cbegin(), glob.cend(),
                                 [](char c) { return QByteArrayView("*?{}[]!:").contains(c); }))
                    name = NameOfPath(glob, false);
            }
        }
        if (!name)
            read.skipped += {line, QStringLiteral("a redirect of a pattern, not of one name")};
        else if (!IsRedirectStatus(status))
            read.skipped += {line, QStringLiteral("a redirect with the status %1").arg(status)};
        else if (link.isEmpty())
            read.skipped += {line, QStringLiteral("a redirect without a destination")};
        else
            read.rules += {*name, link, status, line, {}};
    }
}

// netlify.toml's [[redirects]] tables: from, to, status and force, each "key = value"
// on a line of its own as Netlify documents them. A table with conditions, a query, headers
// or a signature is for some requests only.
void ReadNetlifyToml(const QByteArray &text, ReadRules &read)
{
    struct Table
    {
        int line = 0;
        QByteArray from, to;
        std::optional<int> status;
        bool conditional = false;
        bool readable = true;
    };
    std::optional<Table> table;
    const auto finish = [&] {
        if (!table)
            return;
        const auto skip = [&](const QString &why) { read.skipped += {table->line, why}; };
        const int status = table->status.value_or(KindOf(RulesFormat::Netlify).unstatedStatus);
        const std::optional<QByteArray> name = NameOfPath(table->from, false);
        if (!table->readable || table->from.isEmpty() || table->to.isEmpty())
            skip(QStringLiteral("a [[redirects]] table without a from and a to it can read"));
        else if (table->conditional)
            skip(QStringLiteral("a redirect with a condition"));
        else if (!IsRedirectStatus(status))
            skip(QStringLiteral("a rewrite or an answer, not a redirect"));
        else if (table->from.contains('*') || table->from.contains(':') || !name)
            skip(QStringLiteral("a pattern, not one name"));
        else if (table->to.contains(":splat") || table->to.contains('*'))
            skip(QStringLiteral("a redirect whose link uses what the request matched"));
        else
            read.rules += {*name, table->to, status, table->line, {}};
        table.reset();
    };
    // A TOML string, "basic" with its escapes or 'literal', and nothing after it but a
    // comment; anything else (a number) as it stands up to a comment.
    const auto value = [](const QByteArray &text, bool &readable) {
        QByteArray plain;
        qsizetype end = 0;
        if (text.startsWith('\'')) {
            end = text.indexOf('\'', 1);
            plain = text.mid(1, end - 1);
        } else if (text.startsWith('"')) {
            for (end = 1; end < text.size() && text[end] != '"'; ++end) {
                if (text[end] == '\\' && end + 1 < text.size()) {
                    const char next = text[++end];
                    if (next == '"' || next == '\\')
                        plain += next;
                    else
                        readable = false; // \uXXXX and the like: not in a path people write
                    continue;
                }
                plain += text[end];
            }
        } else {
            const qsizetype comment = text.indexOf('#');
            return (comment < 0 ? text : text.left(comment)).trimmed();
        }
        const QByteArray after =
            end < 0 || end >= text.size() ? QByteArray("unclosed") : text.mid(end + 1).trimmed();
        if (!after.isEmpty() && !after.startsWith('#'))
            readable = false;
        return plain;
    };
    int line = 0;
    bool inSubtable = false;
    for (const QByteArray &raw : Lines(text)) {
        ++line;
        const QByteArray trimmed = raw.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        // A table of the redirect's own ([redirects.conditions]) limits it.
        if (trimmed.startsWith("[redirects.") && table) {
            table->conditional = true;
            inSubtable = true; // its keys are the subtable's
            continue;
        }
        if (trimmed.startsWith('[')) {
            inSubtable = false;
            finish();
            if (trimmed == "[[redirects]]")
                table = Table{line, {}, {}, {}, false, true};
            continue; // another table: the build's, the headers', the plugins'
        }
        if (!table || inSubtable)
            continue;
        const qsizetype equals = trimmed.indexOf('=');
        const QByteArray key = trimmed.left(equals).trimmed();
        const QByteArray rest = trimmed.mid(equals + 1).trimmed();
        if (key == "from")
            table->from = value(rest, table->readable);
        else if (key == "to")
            table->to = value(rest, table->readable);
        else if (key == "status")
            table->status = StatusOf(value(rest, table->readable));
        else if (key == "conditions" || key == "query" || key == "headers" || key == "signed"
                 || key.startsWith("conditions.") || key.startsWith("query.") || key.startsWith("headers."))
            table->conditional = true;
        else if (key != "force")
            table->readable = false;
    }
    finish();
}

// Cloudflare's bulk redirect list: rows SOURCE,TARGET[,STATUS,PRESERVE_QUERY_STRING,
// INCLUDE_SUBDOMAINS,SUBPATH_MATCHING,PRESERVE_PATH_SUFFIX]; the source a host and a path.
void ReadBulkList(const QByteArray &text, ReadRules &read)
{
    for (const CsvRecord &record : ParseCsv(text)) {
        const auto skip = [&](const QString &why) { read.skipped += {record.line, why}; };
        if (!record.error.isEmpty()) {
            skip(record.error);
            continue;
        }
        if (record.fields.size() == 1 && record.fields[0].trimmed().isEmpty())
            continue;
        const QByteArrayList &fields = record.fields;
        if (fields.size() < 2) {
            skip(QStringLiteral("a row without a target"));
            continue;
        }
        QByteArray source = fields[0];
        for (const QByteArrayView scheme : {"https://", "http://"})
            if (source.startsWith(scheme))
                source.remove(0, scheme.size());
        // The name is the path under the host, as in every other format.
        const qsizetype slash = source.indexOf('/');
        const std::optional<QByteArray> name = slash > 0 ? NameOfPath(source.mid(slash), true) : std::nullopt;
        const int status = fields.value(2).trimmed().isEmpty()
                               ? KindOf(RulesFormat::CloudflareBulk).unstatedStatus
                               : fields[2].trimmed().toInt();
        const auto on = [&](qsizetype at) { return fields.value(at).trimmed().toLower() == "true"; };
        if (on(5) || on(6))
            skip(QStringLiteral("a redirect of every path under one"));
        else if (!name)
            skip(QStringLiteral("a source that is no one name"));
        else if (!IsRedirectStatus(status))
            skip(QStringLiteral("a redirect with the status %1").arg(status));
        else
            read.rules += {*name, fields[1], status, record.line, source.left(slash).toLower()};
    }
}

} // namespace

const RulesKind *FormatOfFile(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    if (file == QLatin1String("Caddyfile") || file.endsWith(QLatin1String(".caddy")))
        return &KindOf(RulesFormat::Caddy);
    if (file.endsWith(QLatin1String(".conf")))
        return &KindOf(RulesFormat::Nginx);
    if (file == QLatin1String("netlify.toml"))
        return &KindOf(RulesFormat::Netlify);
    for (const RulesKind &kind : RulesKinds)
        if (file == QLatin1String(kind.fileName.data(), qsizetype(kind.fileName.size())))
            return &kind; // _redirects: Netlify's, which Cloudflare's reads the same but for its default
    return nullptr;
}

const RulesKind *FormatOfText(const QString &path, const QByteArray &text)
{
    const RulesKind *byName = FormatOfFile(path);
    if (!byName || byName->format != RulesFormat::Nginx)
        return byName;
    // "*.conf" is nginx's, and Apache's too: its directives tell which.
    int apache = 0, nginx = 0;
    for (const QByteArray &raw : Lines(text)) {
        const QByteArray line = raw.trimmed().toLower();
        for (const char *word :
             {"redirect ", "redirectmatch ", "redirectpermanent ", "redirecttemp ", "rewriterule ",
              "rewriteengine ", "<virtualhost", "servername ", "<directory"})
            apache += line.startsWith(word) ? 1 : 0;
        for (const char *word : {"location ", "return ", "server {", "server_name ", "rewrite ", "listen "})
            nginx += line.startsWith(word) ? 1 : 0;
    }
    return apache > 0 && nginx == 0 ? &KindOf(RulesFormat::Htaccess) : byName;
}

ReadRules ReadRulesFile(RulesFormat format, const QByteArray &text)
{
    ReadRules read;
    switch (format) {
    case RulesFormat::Htaccess:
        ReadHtaccess(text, read);
        break;
    case RulesFormat::Nginx:
        ReadNginx(text, read);
        break;
    case RulesFormat::Netlify:
        // netlify.toml holds its redirects in tables; _redirects in lines.
        if (text.contains("[[redirects]]"))
            ReadNetlifyToml(text, read);
        else
            ReadRedirectLines(text, KindOf(format).unstatedStatus, read);
        break;
    case RulesFormat::Cloudflare:
        ReadRedirectLines(text, KindOf(format).unstatedStatus, read);
        break;
    case RulesFormat::Caddy:
        ReadCaddy(text, read);
        break;
    case RulesFormat::Vercel:
    case RulesFormat::Firebase:
        ReadJson(format, text, read);
        break;
    case RulesFormat::CloudflareBulk:
        ReadBulkList(text, read);
        break;
    }
    return read;
}

void KeepUnderSite(ReadRules &read, RulesFormat format, std::string_view site)
{
    const std::size_t slash = std::min(site.find('/'), site.size());
    QByteArray host = QByteArray(site.data(), qsizetype(slash)).toLower();
    // Without a site, a file of several hosts gives its first host's redirects.
    for (qsizetype at = 0; at < read.rules.size() && host.isEmpty(); ++at)
        host = read.rules[at].host;
    const QByteArray folder = format == RulesFormat::Htaccess
                                  ? QByteArray()
                                  : QByteArray::fromPercentEncoding(
                                      QByteArray(site.data() + slash, qsizetype(site.size() - slash)).mid(1));
    QList<ReadRule> kept;
    for (ReadRule &rule : read.rules) {
        if (!rule.host.isEmpty() && rule.host != host) {
            read.skipped += {
                rule.line, QStringLiteral("a redirect for another host, %1%2")
                               .arg(QString::fromUtf8(rule.host),
                                    site.empty() ? QStringLiteral(" (--site chooses the host)") : QString())};
        } else if (!folder.isEmpty() && rule.name == folder) {
            rule.name = "/"; // the folder's own address
            kept += rule;
        } else if (!folder.isEmpty() && !rule.name.startsWith(folder)) {
            read.skipped += {rule.line, QStringLiteral("a redirect of /%1, outside the site's folder /%2")
                                            .arg(QString::fromUtf8(rule.name), QString::fromUtf8(folder))};
        } else {
            rule.name.remove(0, folder.size());
            kept += rule;
        }
    }
    read.rules = kept;
    std::sort(read.skipped.begin(), read.skipped.end(),
              [](const SkippedPart &a, const SkippedPart &b) { return a.line < b.line; });
}

} // namespace brevasto
