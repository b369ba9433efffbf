#include "Rules.h"

#include <algorithm>

namespace brevasto {

namespace {

std::string RuleLink(std::string_view rawLink, const PageOptions &options)
{
    std::string link = AsciiLink(TaggedLink(CleanLink(TrimLink(rawLink)), options.tags));
    // Servers know an absolute link by "http://" or "https://" in lower case (nginx by
    // nothing else); a scheme means the same in any case.
    const std::size_t colon = link.find(':');
    if (colon != std::string::npos
        && std::all_of(link.begin(), link.begin() + std::ptrdiff_t(colon),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); })) {
        for (std::size_t i = 0; i < colon; ++i)
            link[i] = static_cast<char>(link[i] | 0x20);
    }
    return link;
}

// What every server sends on as it stands: anything else it takes for a path on the
// publisher's own site.
bool IsAbsoluteLink(std::string_view link)
{
    return link.starts_with("http://") || link.starts_with("https://");
}

int Status(const PageOptions &options)
{
    return options.status == 0 ? 302 : options.status;
}

// mod_rewrite reads its arguments itself: a double-quoted one ends at the next double
// quote, whatever stands before it. In a substitution it then expands $N, ${map:...}, %N
// and %{VAR}, and takes a backslash as "the next character as it is"; before that, Apache
// takes ${NAME} anywhere in a line for a variable of its own configuration.
std::string RewriteSubstitution(std::string_view link)
{
    std::string quoted = "\"";
    for (const char c : link) {
        // Apache refuses a blank in a rewritten query, and a double quote would end the
        // argument: both go as browsers send them anyway.
        if (c == '"')
            quoted += "\\%22";
        else if (c == ' ')
            quoted += "\\%20";
        else if (c == '\\' || c == '$' || c == '%' || c == '{')
            quoted += std::string("\\") + c;
        else
            quoted += c;
    }
    return quoted + '"';
}

// The name as a regular expression, in mod_rewrite's quotes, that matches it alone.
std::string RewritePattern(std::string_view name)
{
    std::string pattern = "\"^";
    for (const char c : name) {
        if (c == '"') {
            pattern += "\\x22";
            continue;
        }
        if (std::string_view(".^$|?*+()[]{}\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$\"";
}

// nginx reads a double-quoted string with \\ and \" as escapes.
std::string NginxQuoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t end = i;
        while (end < text.size() && text[end] != '"' && text[end] != '\\')
            ++end;
        quoted.append(text, i, end - i);
        i = end;
        if (i < text.size()) {
            quoted += '\\';
            quoted += text[i];
        }
    }
    quoted += '"';
    return quoted;
}

// Caddy reads a brace as the start of a placeholder twice in an imported file: when it
// imports the file and when it answers. Each reading takes "\{" for a plain brace, so a
// brace is written "\\{", which the import makes "\{".
constexpr std::string_view ImportedBraceEscape = "\\\\";

// Caddy's path_regexp matches the decoded path with Go's RE2: every ASCII character that
// is not a letter or digit is escaped, blanks and quotes among them, which RE2 reads as
// themselves. A "{$" thus never stands in the file, where Caddy would read an environment
// variable.
std::string CaddyPattern(std::string_view name)
{
    std::string pattern = "\"^/";
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        const bool plain =
            code >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (c == '{' || c == '}')
            pattern += ImportedBraceEscape;
        else if (!plain)
            pattern += '\\';
        pattern += c;
    }
    // "\z" ends the text as "$" would, but a name ending in a brace would make "{$" of that.
    return pattern + "\\z\"";
}

// A matcher name of the rule's own, a single token that no two names share.
std::string CaddyMatcher(std::string_view name)
{
    return "@brevasto_" + PercentEncoded(name);
}

// The link as Caddy sends it on: between backticks Caddy's reader takes every character
// as it is (between double quotes where the link holds a backtick), and its braces are
// kept from being read as placeholders.
std::string CaddyTarget(std::string_view link)
{
    const bool backtick = link.find('`') != std::string_view::npos;
    std::string target(1, backtick ? '"' : '`');
    for (const char c : link) {
        if (c == '{' || c == '}')
            target += ImportedBraceEscape;
        else if (backtick && c == '"')
            target += '\\';
        target += c;
    }
    target += backtick ? '"' : '`';
    return target;
}

} // namespace

std::string RulesOptionsProblem(const PageOptions &options)
{
    if (std::string problem = OptionsProblem(PageType::Php, options); !problem.empty())
        return problem;
    if (options.cache || options.noindex)
        return "a server's redirect carries no page to keep out of caches or search engines; --cache and "
               "--noindex are for pages";
    if (options.forward)
        return "the rules send every visitor to the link as it stands; forwarding the visitor's query takes "
               "a php or java page";
    return {};
}

std::string RuleProblem(RulesFormat format, std::string_view name, std::string_view rawLink,
                        const PageOptions &options)
{
    // A line break in a name would end the rule and start another of the name's making.
    if (name.empty())
        return "the name is empty";
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return "the name holds a control character";
    if (std::string problem = RulesOptionsProblem(options); !problem.empty())
        return problem;
    const std::string link = RuleLink(rawLink, options);
    if (!IsAbsoluteLink(link))
        return "a server sends a rule's link on as it stands only when it begins with http:// or https://; "
               "it would take this one for an address on your own site";
    switch (format) {
    case RulesFormat::Htaccess: {
        // mod_rewrite takes a "?" that ends the substitution to mean "no query at all".
        if (link.ends_with('?') || link.find("?#") != std::string::npos)
            return "Apache drops a \"?\" with nothing after it from a rule's link";
        // Longer lines make the whole .htaccess fail, every other rule of it with them.
        constexpr std::size_t longest = 8191;
        if (const std::size_t length = Rule(format, name, rawLink, options).size() - 1; length > longest)
            return "Apache reads lines of .htaccess of " + std::to_string(longest)
                   + " bytes at most, and this rule's is " + std::to_string(length);
        break;
    }
    case RulesFormat::Nginx: {
        // nginx reads "$" as the start of a variable, in quotes too, with no way to escape it.
        if (link.find('$') != std::string::npos)
            return "nginx reads \"$\" in a rule's link as a variable and has no way to write it as it is";
        // Longer words make nginx refuse its whole configuration.
        constexpr std::size_t longest = 4094;
        if (const std::size_t length = NginxQuoted(link).size() - 2; length > longest)
            return "nginx reads words of its configuration of " + std::to_string(longest)
                   + " bytes at most, and this rule's link is " + std::to_string(length);
        break;
    }
    case RulesFormat::Netlify:
        break;
    case RulesFormat::Caddy:
        // Caddy puts environment variables in where "{$" stands, before anything else.
        if (link.find("{$") != std::string::npos)
            return "Caddy reads \"{$\" in its file as an environment variable and has no way to write it as "
                   "it is";
        if (link.find('`') != std::string::npos && link.find('\\') != std::string::npos)
            return "Caddy has no way to write a link that holds both a backtick and a backslash";
        break;
    case RulesFormat::Cloudflare: {
        constexpr std::size_t longest = 1000;
        if (const std::size_t length = Rule(format, name, rawLink, options).size() - 1; length > longest)
            return "Cloudflare Pages reads redirects of " + std::to_string(longest)
                   + " characters at most, and this rule's is " + std::to_string(length);
        break;
    }
    }
    return {};
}

std::string Rule(RulesFormat format, std::string_view name, std::string_view rawLink,
                 const PageOptions &options)
{
    const std::string link = RuleLink(rawLink, options);
    const std::string status = std::to_string(Status(options));
    switch (format) {
    case RulesFormat::Htaccess: {
        // mod_rewrite drops one "&" that ends the substitution after a "?": a second keeps
        // the first. (Before a #fragment it is not at the end, and stays.)
        std::string kept = link;
        if (const std::size_t query = kept.find('?');
            query != std::string::npos && kept.ends_with('&') && kept.find('#', query) == std::string::npos)
            kept += '&';
        // Matched against the path under the folder, decoded; NE keeps the link's %xx and
        // #fragment as they are, QSD leaves the visitor's query out.
        return "RewriteRule " + RewritePattern(name) + ' ' + RewriteSubstitution(kept) + " [R=" + status
               + ",NE,QSD,L]\n";
    }
    case RulesFormat::Nginx: {
        // Exact locations match the decoded path. (Appended, not "/" + name: GCC 12 at -O3
        // warns of an overlap that cannot happen in that form.)
        std::string path(1, '/');
        path += name;
        return "location = " + NginxQuoted(path) + " {\n    return " + status + ' ' + NginxQuoted(link)
               + ";\n}\n";
    }
    case RulesFormat::Netlify: {
        // Blanks part the fields; paths are written percent-encoded. "!" applies the rule
        // even where a file of the name is there.
        std::string to;
        for (const char c : link)
            to += c == ' ' ? std::string_view("%20") : std::string_view(&c, 1);
        std::string rule(1, '/');
        rule += PercentEncoded(name);
        return rule + ' ' + to + ' ' + status + "!\n";
    }
    case RulesFormat::Caddy: {
        // A regular expression of the whole path, where Caddy's path matcher would take "*"
        // for a wildcard and ignore case.
        const std::string matcher = CaddyMatcher(name);
        return matcher + " path_regexp " + CaddyPattern(name) + "\nredir " + matcher + ' ' + CaddyTarget(link)
               + ' ' + status + '\n';
    }
    case RulesFormat::Cloudflare: {
        // As Netlify's, without "!": Cloudflare applies every rule even where a file of the
        // name is there.
        std::string rule(1, '/');
        rule += PercentEncoded(name);
        rule += ' ';
        for (const char c : link)
            rule += c == ' ' ? std::string_view("%20") : std::string_view(&c, 1);
        return rule + ' ' + status + '\n';
    }
    }
    return {};
}

} // namespace brevasto
