// The rules of every format for any name and link: a rule the engine does not refuse
// stays on its own lines, and reading it back as its server reads it gives exactly the
// name and the link as the rule promises to send it.

#include "Page.h"
#include "Rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "check at line %d\n", line);
        std::abort();
    }
}
#define Check(c) CheckAt(c, __LINE__)

// A double-quoted argument as mod_rewrite reads it: it ends at the next double quote.
std::string_view RewriteArgument(std::string_view &line)
{
    Check(line.starts_with('"'));
    const std::size_t end = line.find('"', 1);
    Check(end != std::string_view::npos);
    const std::string_view argument = line.substr(1, end - 1);
    line.remove_prefix(end + 1);
    return argument;
}

// A substitution as mod_rewrite expands it: a backslash takes the next character as it is;
// an unescaped $ or % would be a reference to something else.
std::string Expanded(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            Check(i + 1 < text.size());
            plain += text[++i];
            continue;
        }
        Check(text[i] != '$' && text[i] != '%');
        plain += text[i];
    }
    return plain;
}

// The regular expression "^NAME$" as the name it matches alone.
std::string MatchedName(std::string_view pattern)
{
    Check(pattern.starts_with('^') && pattern.ends_with('$') && pattern.size() >= 2);
    pattern = pattern.substr(1, pattern.size() - 2);
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i).starts_with("\\x22")) {
            name += '"';
            i += 3;
        } else if (pattern[i] == '\\') {
            Check(i + 1 < pattern.size());
            name += pattern[++i];
        } else {
            Check(std::string_view(".^$|?*+()[]{}").find(pattern[i]) == std::string_view::npos);
            name += pattern[i];
        }
    }
    return name;
}

// A double-quoted nginx string: \\ and \" are escapes, and an unescaped " ends it.
std::string NginxString(std::string_view &text)
{
    Check(text.starts_with('"'));
    std::string plain;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            Check(i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"'));
            plain += text[++i];
        } else if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return plain;
        } else {
            plain += text[i];
        }
    }
    Check(false);
    return {};
}

std::string PercentDecoded(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            Check(i + 2 < text.size());
            plain += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// What Caddy makes of a token of an imported file: the import and the answer each take
// "\{" and "\}" for a brace in a text that holds "{"; in double quotes the reader takes
// "\"" for a quote. A pattern is then read by RE2, where "\" before punctuation stands
// for it.
std::string CaddyRead(std::string_view token, bool pattern, bool quoted = false)
{
    const auto unescapeBraces = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}'))
                ++i;
            out += text[i];
        }
        return out;
    };
    std::string read;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (quoted && token[i] == '\\' && i + 1 < token.size() && token[i + 1] == '"')
            ++i;
        read += token[i];
    }
    // Each reading leaves a text without "{" as it stands.
    read = read.find('{') == std::string::npos ? read : unescapeBraces(read);
    if (!pattern)
        return read.find('{') == std::string::npos ? read : unescapeBraces(read);
    std::string plain;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i] == '\\' && i + 1 < read.size())
            ++i;
        plain += read[i];
    }
    return plain;
}

// A JSON string that `text` starts with, decoded; `text` is left after it.
std::string JsonRead(std::string_view &text)
{
    std::string read;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        read += text[i];
    }
    text.remove_prefix(std::min(i + 1, text.size()));
    return read;
}

std::string Replaced(std::string text, char c, std::string_view by)
{
    std::string out;
    for (const char d : text)
        out += d == c ? std::string(by) : std::string(1, d);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte says how long the name is; the rest is the link.
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::string_view given = input.substr(0, std::min<std::size_t>(data[0] % 48, input.size()));
    const std::string_view link = input.substr(given.size());
    // "/" is the rule of the site's own address: the empty path under it.
    const std::string_view name = given == "/" ? std::string_view() : given;
    // Firebase redirects with 301 or 302 only.
    const brevasto::PageOptions options{.status = 307};
    const brevasto::PageOptions firebaseOptions{.status = 301};
    std::string sent = brevasto::AsciiLink(brevasto::CleanLink(brevasto::TrimLink(link)));
    // A scheme goes in lower case, as servers know it.
    if (const std::size_t colon = sent.find(':');
        colon != std::string::npos
        && std::all_of(sent.begin(), sent.begin() + std::ptrdiff_t(colon),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
        for (std::size_t i = 0; i < colon; ++i)
            sent[i] = static_cast<char>(sent[i] | 0x20);

    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        const bool firebase = kind.format == brevasto::RulesFormat::Firebase;
        if (!brevasto::RuleProblem(kind.format, given, link, firebase ? firebaseOptions : options).empty())
            continue;
        const std::string rule =
            brevasto::Rule(kind.format, given, link, firebase ? firebaseOptions : options);
        Check(rule.find('\r') == std::string::npos);
        // A server sends on as it stands only what begins with scheme://, or an address on
        // the site itself.
        Check(sent.starts_with("http://") || sent.starts_with("https://") || brevasto::IsSiteLink(sent));
        std::string_view rest(rule);
        switch (kind.format) {
        case brevasto::RulesFormat::Htaccess: {
            Check(rule.find('\n') == rule.size() - 1 && rule.size() - 1 <= 8191);
            // Apache expands ${NAME} in any line before mod_rewrite sees it.
            Check(rule.find("${") == std::string::npos);
            Check(rest.starts_with("RewriteRule "));
            rest.remove_prefix(12);
            Check(MatchedName(RewriteArgument(rest)) == name);
            Check(rest.starts_with(' '));
            rest.remove_prefix(1);
            // mod_rewrite drops one "&" that ends a query: the rule writes one more.
            const std::size_t query = sent.find('?');
            const bool closingAmpersand = query != std::string::npos && sent.ends_with('&')
                                          && sent.find('#', query) == std::string::npos;
            Check(Expanded(RewriteArgument(rest))
                  == Replaced(Replaced(sent, '"', "%22"), ' ', "%20") + (closingAmpersand ? "&" : ""));
            Check(rest == " [R=307,NE,QSD,L]\n");
            break;
        }
        case brevasto::RulesFormat::Nginx: {
            Check(rest.starts_with("location = "));
            rest.remove_prefix(11);
            Check(NginxString(rest) == "/" + std::string(name));
            Check(rest.starts_with(" {\n    return 307 "));
            rest.remove_prefix(18);
            const std::string target = NginxString(rest);
            Check(target == sent && target.find('$') == std::string::npos && target.size() <= 4094);
            Check(rest == ";\n}\n");
            break;
        }
        case brevasto::RulesFormat::Netlify: {
            Check(rule.find('\n') == rule.size() - 1);
            const std::size_t first = rest.find(' ');
            const std::size_t second = rest.find(' ', first + 1);
            Check(first != std::string_view::npos && second != std::string_view::npos);
            Check(rest.substr(second) == " 307!\n");
            // The name stands as it is, with nothing Netlify would read otherwise.
            const std::string_view from = rest.substr(0, first);
            Check(from == "/" + std::string(name) && from.find_first_of(":*?#%\t") == std::string_view::npos);
            const std::string_view to = rest.substr(first + 1, second - first - 1);
            for (const char c : to)
                Check(static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127);
            Check(to == Replaced(sent, ' ', "%20"));
            break;
        }
        case brevasto::RulesFormat::Cloudflare: {
            Check(rule.find('\n') == rule.size() - 1 && rule.size() - 1 <= 1000);
            const std::size_t first = rest.find(' ');
            const std::size_t second = rest.find(' ', first + 1);
            Check(first != std::string_view::npos && second != std::string_view::npos);
            Check(rest.substr(second) == " 307\n");
            const std::string_view from = rest.substr(0, first);
            Check(from.starts_with('/') && PercentDecoded(from.substr(1)) == name);
            // The link as a browser reads it: backslashes before the query as slashes, and
            // a "/" for a path where it has none.
            std::string rooted = sent;
            for (std::size_t i = 0; i < rooted.size() && rooted[i] != '?' && rooted[i] != '#'; ++i)
                rooted[i] = rooted[i] == '\\' ? '/' : rooted[i];
            if (const std::size_t scheme = rooted.find("://");
                scheme != std::string::npos && !brevasto::IsSiteLink(sent)) {
                const std::size_t path = std::min(rooted.find_first_of("/?#", scheme + 3), rooted.size());
                if (path == rooted.size() || rooted[path] != '/')
                    rooted.insert(path, 1, '/');
            }
            Check(rest.substr(first + 1, second - first - 1) == Replaced(rooted, ' ', "%20"));
            break;
        }
        case brevasto::RulesFormat::CloudflareBulk:
            break; // refused without --site's host; its lines are read back by fuzz_import
        case brevasto::RulesFormat::Firebase: {
            Check(rest.starts_with("      { \"regex\": \""));
            rest.remove_prefix(18);
            const std::string pattern = JsonRead(rest);
            Check(rest.starts_with(", \"destination\": \""));
            rest.remove_prefix(18);
            Check(JsonRead(rest) == sent);
            Check(rest == ", \"type\": 301 }");
            // A pattern of the whole path, every character it reads escaped (Unicode mode
            // allows no other escape), "?" and "#" as the decoded path keeps them.
            Check(pattern.starts_with("^/") && pattern.ends_with('$'));
            std::string matched;
            for (std::size_t i = 2; i + 1 < pattern.size(); ++i) {
                const char c = pattern[i];
                if (c == '\\') {
                    Check(i + 2 < pattern.size()
                          && std::string_view("^$\\.*+?()[]{}|/").find(pattern[i + 1])
                                 != std::string_view::npos);
                    matched += pattern[++i];
                } else if (std::string_view(pattern).substr(i, 3) == "%3F"
                           || std::string_view(pattern).substr(i, 3) == "%23") {
                    matched += pattern[i + 2] == 'F' ? '?' : '#';
                    i += 2;
                } else {
                    Check(std::string_view("^$.*+?()[]{}|/").find(c) == std::string_view::npos);
                    matched += c;
                }
            }
            Check(matched == name);
            break;
        }
        case brevasto::RulesFormat::Vercel: {
            // An item of the list: a JSON object of source, destination and status.
            Check(rest.starts_with("    { \"source\": \"") && rest.ends_with(", \"statusCode\": 307 }"));
            rest.remove_prefix(17);
            const std::string source = JsonRead(rest);
            Check(rest.starts_with(", \"destination\": \""));
            rest.remove_prefix(18);
            Check(JsonRead(rest) == sent && sent.size() <= 4096 && source.size() <= 4096);
            Check(rest == ", \"statusCode\": 307 }");
            // path-to-regexp reads "\\" as "the next character as it is"; nothing else of the
            // source may be special to it, and what is left is the path a browser asks for.
            std::string literal;
            for (std::size_t i = 0; i < source.size(); ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) {
                    literal += source[++i];
                    continue;
                }
                Check(std::string_view(":()*+?{}").find(source[i]) == std::string_view::npos);
                literal += source[i];
            }
            std::string browserPath(1, '/');
            for (const char c : name) {
                const auto code = static_cast<unsigned char>(c);
                if (code <= 0x20 || code >= 0x7F
                    || std::string_view("\"#<>?`{}").find(c) != std::string_view::npos) {
                    char encoded[4];
                    std::snprintf(encoded, sizeof encoded, "%%%02X", code);
                    browserPath += encoded;
                } else {
                    browserPath += c;
                }
            }
            Check(literal == browserPath);
            break;
        }
        case brevasto::RulesFormat::Caddy: {
            // Caddy would read an environment variable wherever "{$" stands.
            Check(rule.find("{$") == std::string::npos);
            const std::size_t lineEnd = rule.find('\n');
            Check(lineEnd != std::string::npos && rule.find('\n', lineEnd + 1) == rule.size() - 1);
            const std::string_view matcherLine = rest.substr(0, lineEnd);
            const std::size_t space = matcherLine.find(' ');
            Check(space != std::string_view::npos);
            const std::string_view matcher = matcherLine.substr(0, space);
            Check(matcher.starts_with("@brevasto_") && PercentDecoded(matcher.substr(10)) == name);
            Check(matcherLine.substr(space).starts_with(" path_regexp \"^/")
                  && matcherLine.ends_with("\\z\""));
            Check(CaddyRead(matcherLine.substr(space + 16, matcherLine.size() - space - 19), true) == name);
            std::string_view redir = rest.substr(lineEnd + 1);
            Check(redir.starts_with("redir ") && redir.substr(6).starts_with(matcher)
                  && redir.ends_with(" 307\n"));
            redir = redir.substr(6 + matcher.size() + 1, redir.size() - 6 - matcher.size() - 1 - 5);
            Check(redir.size() >= 2 && (redir.front() == '`' || redir.front() == '"')
                  && redir.back() == redir.front());
            Check(CaddyRead(redir.substr(1, redir.size() - 2), false, redir.front() == '"') == sent);
            break;
        }
        }
    }
    return 0;
}
