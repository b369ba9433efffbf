#include "Rules.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace brevasto {

namespace {

// "U+00A0".
std::string CodePoint(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string RuleLink(std::string_view rawLink, const PageOptions &options)
{
    const std::string_view trimmed = TrimLink(rawLink);
    // Cleaning and encoding leave printable ASCII as it is, and a batch has millions of
    // such links: copied once.
    const bool printable =
        std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= 32 && c < 127; });
    std::string link = printable && options.tags.empty()
                           ? std::string(trimmed)
                           : AsciiLink(TaggedLink(CleanLink(trimmed), options.tags));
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

// The path under the site's root that a rule of this format matches for a name: a format
// whose file stands at the root gets the folder of `site` ("example.com/go/") before the
// name, as its address on the site is; the name "/" is the folder's own address. Apache's .htaccess stands in
// the folder itself, and Cloudflare's bulk list names host and folder of its own.
std::string RulePath(RulesFormat format, std::string_view name, std::string_view site)
{
    // "/" names the site's own address, or its folder's: the empty path under it.
    if (name == "/")
        name = {};
    if (format == RulesFormat::Htaccess || format == RulesFormat::CloudflareBulk || site.empty())
        return std::string(name);
    const std::string_view folder = site.substr(std::min(site.find('/') + 1, site.size()));
    return PercentDecoded(folder) + std::string(name);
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
void AppendNginxQuoted(std::string &to, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t end = i;
        while (end < text.size() && text[end] != '"' && text[end] != '\\')
            ++end;
        to.append(text, i, end - i);
        i = end;
        if (i < text.size()) {
            to += '\\';
            to += text[i];
        }
    }
}

// The text between nginx's double quotes, its quotes left out.
std::size_t NginxQuotedSize(std::string_view text)
{
    return text.size() + std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
               return c == '"' || c == '\\';
           }));
}

// Caddy reads an opening brace as the start of a placeholder twice in an imported file:
// when it imports the file and when it answers. Each reading takes "\{" for a plain brace,
// so it is written "\\{", which the import makes "\{".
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
        // A closing brace ends no placeholder: escaped for RE2 alone, as the rest.
        if (c == '{')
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
        // Only an opening brace begins a placeholder: one escaped before a closing one
        // would be sent as it stands.
        if (c == '{')
            target += ImportedBraceEscape;
        else if (backtick && c == '"')
            target += '\\';
        target += c;
    }
    target += backtick ? '"' : '`';
    return target;
}

// A JSON string of UTF-8 text: the link is ASCII and the name UTF-8, neither with
// control characters.
std::string JsonString(std::string_view text)
{
    std::string quoted(1, '"');
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A name as browsers send it in a path: what they percent-encode there, encoded (and "%",
// which they leave, so that the name reads back as it is).
std::string BrowserPath(std::string_view name)
{
    std::string path;
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code <= 0x20 || code >= 0x7F || std::string_view("\"#<>?`{}%").find(c) != std::string_view::npos)
            path += PercentEncoded(std::string_view(&c, 1));
        else
            path += c;
    }
    return path;
}

// Vercel's source is a path-to-regexp pattern (version 6) matched against the path as
// browsers send it: what they percent-encode in a path is written so, and what the
// pattern would read as a parameter, a group, a modifier or an escape is escaped.
std::string VercelSource(std::string_view name)
{
    // Its names hold no "%" (refused), so every "%" of the path begins an escape.
    std::string source(1, '/');
    for (const char c : BrowserPath(name)) {
        // Vercel also compiles the source as a JavaScript regular expression, and refuses
        // the whole file for one that is not ("/[x"): what either reading takes for more
        // than itself is escaped, which both read as the character.
        if (std::string_view(":()*+?{}[]\\|^$.").find(c) != std::string_view::npos)
            source += '\\';
        source += c;
    }
    return source;
}

// A link in a _redirects line, where blanks part the fields: its blanks as browsers send
// them.
std::string BlanksEncoded(std::string_view link)
{
    std::string encoded;
    for (const char c : link)
        encoded += c == ' ' ? std::string_view("%20") : std::string_view(&c, 1);
    return encoded;
}

// Whether Vercel's path-to-regexp (version 6.1) reads a parameter (":name") or a group
// ("(...)") in this part of a redirect's destination, which Vercel refuses with the whole
// file when the source has none. Text it cannot read at all ("(" alone, "::1") gives
// none: Vercel then lets that part be.
bool HoldsVercelSegment(std::string_view part)
{
    enum class Token { Modifier, Escaped, EscapedNothing, Open, Close, Name, Pattern, Char, End };
    const auto nameChar = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < part.size();) {
        const char c = part[i];
        if (c == '*' || c == '+' || c == '?') {
            tokens.push_back(Token::Modifier);
            ++i;
        } else if (c == '\\') {
            tokens.push_back(i + 1 < part.size() ? Token::Escaped : Token::EscapedNothing);
            i += 2;
        } else if (c == '{' || c == '}') {
            tokens.push_back(c == '{' ? Token::Open : Token::Close);
            ++i;
        } else if (c == ':') {
            std::size_t j = i + 1;
            while (j < part.size() && nameChar(part[j]))
                ++j;
            if (j == i + 1)
                return false; // a colon without a name: nothing is read
            tokens.push_back(Token::Name);
            i = j;
        } else if (c == '(') {
            std::size_t j = i + 1;
            if (j < part.size() && part[j] == '?')
                return false;
            int open = 1;
            bool empty = true;
            while (j < part.size()) {
                if (part[j] == '\\') {
                    j += 2;
                    empty = false;
                    continue;
                }
                if (part[j] == ')' && --open == 0) {
                    ++j;
                    break;
                }
                if (part[j] == '(' && (++open, j + 1 >= part.size() || part[j + 1] != '?'))
                    return false;
                empty = false;
                ++j;
            }
            if (open > 0 || empty)
                return false;
            tokens.push_back(Token::Pattern);
            i = j;
        } else {
            tokens.push_back(Token::Char);
            ++i;
        }
    }
    tokens.push_back(Token::End);

    std::size_t at = 0;
    const auto take = [&](Token type) {
        if (at < tokens.size() && tokens[at] == type) {
            ++at;
            return true;
        }
        return false;
    };
    // Text: characters and escapes, up to an escape of nothing, which ends it.
    const auto text = [&] {
        while (take(Token::Char) || take(Token::Escaped)) {
        }
        take(Token::EscapedNothing);
    };
    bool segment = false;
    while (at < tokens.size()) {
        const bool character = take(Token::Char);
        if (take(Token::Name) || take(Token::Pattern)) {
            segment = true;
            take(Token::Modifier);
            continue;
        }
        if (character || take(Token::Escaped))
            continue;
        take(Token::EscapedNothing);
        if (take(Token::Open)) {
            text();
            const bool name = take(Token::Name);
            const bool pattern = take(Token::Pattern);
            text();
            if (!take(Token::Close))
                return false;
            segment = segment || name || pattern;
            take(Token::Modifier);
            continue;
        }
        if (!take(Token::End))
            return false;
    }
    return segment;
}

// The value of a query's parameter as Vercel reads it: "+" a blank, %XX the byte.
std::string QueryValueRead(std::string_view value)
{
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    std::string read;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            read += ' ';
        } else if (value[i] == '%' && i + 2 < value.size() && hex(value[i + 1]) && hex(value[i + 2])) {
            read += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            read += value[i];
        }
    }
    return read;
}

// Why Vercel would refuse vercel.json for this destination, or an empty string: it reads
// the host, the path and each query value as patterns.
std::string VercelDestinationProblem(std::string_view link)
{
    const std::size_t fragment = std::min(link.find('#'), link.size());
    const std::string_view beforeFragment = link.substr(0, fragment);
    const std::size_t query = std::min(beforeFragment.find('?'), beforeFragment.size());
    // url.parse() takes a backslash before the query for a slash.
    std::string slashed(beforeFragment.substr(0, query));
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::string_view address = slashed;
    // After "scheme://": the authority, then the path; an address on the site is a path.
    const bool absolute = IsAbsoluteLink(link);
    const std::size_t authority = absolute ? address.find("//") + 2 : 0;
    const std::size_t path = absolute ? std::min(address.find('/', authority), address.size()) : 0;
    std::string_view host = address.substr(authority, path - authority);
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    // The host's name, without its port, as Node.js's url.parse() gives it: an IPv6
    // address without its brackets.
    if (host.starts_with('['))
        host = host.substr(1, host.find(']') - 1);
    else
        host = host.substr(0, host.find(':'));
    // url.parse() percent-encodes the braces of a path, where they would make a group.
    std::string pathname(address.substr(path));
    std::replace_if(
        pathname.begin(), pathname.end(), [](char c) { return c == '{' || c == '}'; }, '%');
    bool segment = HoldsVercelSegment(pathname);
    std::string_view rest = beforeFragment.substr(query);
    while (!segment && !rest.empty()) {
        rest.remove_prefix(1); // "?" or "&"
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        if (const std::size_t equals = pair.find('='); equals != std::string_view::npos)
            segment = HoldsVercelSegment(QueryValueRead(pair.substr(equals + 1)));
        rest.remove_prefix(end);
    }
    if (segment || HoldsVercelSegment(host))
        return "Vercel reads \":name\" or \"(\" in a redirect's destination as a part of the source to put "
               "in, and refuses the whole vercel.json";
    return {};
}

// Firebase Hosting matches a "regex" (RE2; its emulator, JavaScript's in Unicode mode)
// against the path decoded as JavaScript's decodeURI does, which keeps "%3F" and "%23"
// as they are: those stand for "?" and "#", which a link to the name must write so. Only
// the characters the pattern reads are escaped, as Unicode mode allows no other escape.
std::string FirebasePattern(std::string_view name)
{
    std::string pattern = "^/";
    for (const char c : name) {
        if (c == '?')
            pattern += "%3F";
        else if (c == '#')
            pattern += "%23";
        else if (std::string_view("^$\\.*+?()[]{}|/").find(c) != std::string_view::npos)
            pattern += std::string(1, '\\') + c;
        else
            pattern += c;
    }
    return pattern + '$';
}

} // namespace

std::string CsvField(std::string_view text)
{
    const bool blankEnd =
        !text.empty()
        && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t');
    if (text.find_first_of(",\"\r\n") == std::string_view::npos && !blankEnd)
        return std::string(text);
    std::string quoted(1, '"');
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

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

bool IsSiteLink(std::string_view link)
{
    return link.starts_with('/') && (link.size() == 1 || (link[1] != '/' && link[1] != '\\'));
}

std::string RuleProblem(RulesFormat format, std::string_view name, std::string_view rawLink,
                        const PageOptions &options, std::string_view site)
{
    // A line break in a name would end the rule and start another of the name's making.
    if (name.empty())
        return "the name is empty";
    const std::string path = RulePath(format, name, site);
    name = path;
    if (const std::optional<char32_t> c = BlankOrControlIn(name))
        return *c < 32 || (*c >= 127 && *c <= 159)
                   ? "the name holds a control character"
                   : "the name holds a blank or other white space (" + CodePoint(*c)
                         + "): some hosts end a name there, and a link to it "
                           "breaks where it is copied";
    if (std::string problem = RulesOptionsProblem(options); !problem.empty())
        return problem;
    if (TrimLink(rawLink).empty())
        return "the link is empty";
    const std::string link = RuleLink(rawLink, options);
    const bool absolute = IsAbsoluteLink(link);
    if (!absolute && !IsSiteLink(link))
        return "a server sends a rule's link on as it stands only when it begins with http:// or https://, "
               "or "
               "is an address on your own site that begins with one \"/\"; it would take this one for "
               "another "
               "address on your own site";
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
        if (const std::size_t length = NginxQuotedSize(link); length > longest)
            return "nginx reads words of its configuration of " + std::to_string(longest)
                   + " bytes at most, and this rule's link is " + std::to_string(length);
        break;
    }
    case RulesFormat::Netlify:
        // Its sources are read as they are written: a blank ends one, ":" and "*" make a
        // placeholder and a splat, and "?", "#" and "%" have no written form it matches.
        if (name.find_first_of(" \t:*?#%") != std::string_view::npos)
            return "Netlify has no way to write a name that holds a blank, \":\", \"*\", \"?\", \"#\" or "
                   "\"%\" "
                   "in a source it matches";
        if (link.ends_with('?') || link.find("?#") != std::string::npos)
            return "Netlify drops a \"?\" with nothing after it from a rule's link";
        if (!absolute && link.ends_with('#'))
            return "Netlify drops a \"#\" with nothing after it from a rule's link to an address on your "
                   "site";
        // Its local server stops for every later visitor on such a link.
        if (std::string problem = absolute ? LinkProblem(link) : std::string(); !problem.empty())
            return "Netlify fails on a link that no browser opens: " + problem;
        // A query of "&" alone it takes for none, and puts the visitor's in its place.
        if (const std::size_t query = link.find('?'); query != std::string::npos) {
            const std::string_view rest = std::string_view(link).substr(query + 1);
            const std::string_view parameters = rest.substr(0, rest.find('#'));
            if (!parameters.empty() && parameters.find_first_not_of('&') == std::string_view::npos)
                return "Netlify takes a query of \"&\" alone for none, and drops it from a rule's link";
        }
        break;
    case RulesFormat::Caddy:
        // Caddy puts environment variables in where "{$" stands, before anything else.
        if (link.find("{$") != std::string::npos)
            return "Caddy reads \"{$\" in its file as an environment variable and has no way to write it as "
                   "it is";
        // Where a text holds "{", each of Caddy's two readings takes "\{" and "\}" for braces;
        // a backslash of the link's own before a brace would be lost.
        if (link.find('{') != std::string::npos
            && (link.find("\\{") != std::string::npos || link.find("\\}") != std::string::npos))
            return "Caddy has no way to write a backslash before a brace in a link that holds \"{\"";
        if (link.find('`') != std::string::npos && link.find('\\') != std::string::npos)
            return "Caddy has no way to write a link that holds both a backtick and a backslash";
        break;
    case RulesFormat::CloudflareBulk: {
        if (site.empty())
            return "Cloudflare's bulk redirects name the host: give --site";
        if (Status(options) == 303)
            return "Cloudflare's bulk redirects have the statuses 301, 302, 307 and 308";
        if (!absolute)
            return "Cloudflare's bulk redirects send visitors to whole addresses (https://...) only, not to "
                   "a "
                   "path on your site";
        constexpr std::size_t longest = 32 * 1024;
        if (const std::size_t length = std::max(site.size() + BrowserPath(name).size(), link.size());
            length > longest)
            return "Cloudflare reads source and target URLs of " + std::to_string(longest)
                   + " bytes at most, and this rule's is " + std::to_string(length);
        break;
    }
    case RulesFormat::Firebase:
        if (Status(options) != 301 && Status(options) != 302)
            return "Firebase Hosting redirects with 301 or 302 only";
        // Its decoding of the path stops at a "%" that begins no escape.
        if (name.find('%') != std::string_view::npos)
            return "Firebase Hosting cannot match a name that holds \"%\"";
        // It reads "/:word" of a destination as a part of the path to put in.
        if (link.find("/:") != std::string::npos)
            return "Firebase Hosting reads \"/:\" in a redirect's destination as a part of the path to put "
                   "in, with no way to write it as it is";
        break;
    case RulesFormat::Vercel: {
        // A browser sends a "%" of a path as it stands, where it may also begin an escape.
        if (name.find('%') != std::string_view::npos)
            return "Vercel cannot tell a \"%\" in a name from one that begins an escape";
        constexpr std::size_t longest = 4096;
        if (const std::size_t length = std::max(VercelSource(name).size(), link.size()); length > longest)
            return "Vercel reads a redirect's source and destination of " + std::to_string(longest)
                   + " characters at most, and this rule's is " + std::to_string(length);
        // It reads what follows a host no browser reads as a part of the path, and may
        // refuse the whole file for it.
        if (std::string problem = absolute ? LinkProblem(link) : std::string(); !problem.empty())
            return "Vercel cannot be trusted with a link that no browser opens: " + problem;
        if (std::string problem = VercelDestinationProblem(link); !problem.empty())
            return problem;
        // Its router puts what the source matched where "$1" or "$name" stands.
        for (std::size_t dollar = link.find('$'); dollar != std::string::npos;
             dollar = link.find('$', dollar + 1)) {
            const char next = dollar + 1 < link.size() ? link[dollar + 1] : '\0';
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9')
                || next == '_')
                return "Vercel puts a part of the path it matched where \"$1\" or \"$name\" stands in a "
                       "redirect's destination, with no way to write it as it is";
        }
        break;
    }
    case RulesFormat::Cloudflare: {
        if (name.find_first_of(":*") != std::string_view::npos)
            return "Cloudflare Pages reads \":\" and \"*\" in a source as a placeholder or a splat, with no "
                   "way "
                   "to write them as they are";
        if (name.find('^') != std::string_view::npos)
            return "Cloudflare Pages matches no source that holds \"^\"";
        if (link.starts_with("http://"))
            return "Cloudflare Pages drops a rule whose link begins with http://; it sends visitors on to "
                   "https:// links only";
        // Browsers take a backslash there for a slash.
        if (const std::size_t begins =
                absolute ? std::min(link.find_first_of("/\\?#", link.find("://") + 3), link.size()) : 0;
            begins + 1 < link.size() && (link[begins] == '/' || link[begins] == '\\')
            && (link[begins + 1] == '/' || link[begins + 1] == '\\'))
            return "Cloudflare Pages makes one slash of the slashes that begin a link's path";
        if (std::string problem = absolute ? LinkProblem(link) : std::string(); !problem.empty())
            return "Cloudflare Pages fails on a link that no browser opens: " + problem;
        // It sends the link without a "?" that ends it.
        if (link.ends_with('?') || link.find("?#") != std::string::npos)
            return "Cloudflare Pages drops a \"?\" with nothing after it from a rule's link";
        if (link.ends_with('#'))
            return "Cloudflare Pages drops a \"#\" with nothing after it from a rule's link";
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
                 const PageOptions &options, std::string_view site)
{
    const std::string path = RulePath(format, name, site);
    name = path;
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
        // Exact locations match the decoded path.
        std::string rule = "location = \"/";
        rule.reserve(name.size() + link.size() + 40);
        AppendNginxQuoted(rule, name);
        rule += "\" {\n    return ";
        rule += status;
        rule += " \"";
        AppendNginxQuoted(rule, link);
        rule += "\";\n}\n";
        return rule;
    }
    case RulesFormat::Netlify: {
        // Netlify matches the decoded path with the source as it is written: the name
        // stands in it as it is. Blanks part the fields of the link, so they go as browsers
        // send them. "!" applies the rule even where a file of the name is there.
        std::string rule(1, '/');
        rule += name;
        return rule + ' ' + BlanksEncoded(link) + ' ' + status + "!\n";
    }
    case RulesFormat::Caddy: {
        // A regular expression of the whole path, where Caddy's path matcher would take "*"
        // for a wildcard and ignore case.
        const std::string matcher = CaddyMatcher(name);
        return matcher + " path_regexp " + CaddyPattern(name) + "\nredir " + matcher + ' ' + CaddyTarget(link)
               + ' ' + status + '\n';
    }
    case RulesFormat::CloudflareBulk:
        // Source (host and path, which matches both schemes), target, status, and the
        // switches off: the visitor's query left out, no subdomains, no subpaths.
        return CsvField(std::string(site) + BrowserPath(name)) + ',' + CsvField(link) + ',' + status
               + ",false,false,false,false\n";
    case RulesFormat::Firebase:
        return "      { \"regex\": " + JsonString(FirebasePattern(name))
               + ", \"destination\": " + JsonString(link) + ", \"type\": " + status + " }";
    case RulesFormat::Vercel:
        // An item of the list of redirects; Vercel leaves the visitor's query out.
        return "    { \"source\": " + JsonString(VercelSource(name))
               + ", \"destination\": " + JsonString(link) + ", \"statusCode\": " + status + " }";
    case RulesFormat::Cloudflare: {
        // As Netlify's, without "!": Cloudflare applies every rule even where a file of the
        // name is there. It matches the path as browsers send it, byte for byte.
        // A link with no path is given the "/" browsers give it: Cloudflare would put its
        // own after the query or fragment.
        std::string rooted = link;
        // And a backslash before the query a slash, as browsers take it: Cloudflare reads
        // it as it stands.
        std::replace(rooted.begin(),
                     rooted.begin() + std::ptrdiff_t(std::min(rooted.find_first_of("?#"), rooted.size())),
                     '\\', '/');
        if (const std::size_t begins =
                std::min(rooted.find_first_of("/?#", rooted.find("://") + 3), rooted.size());
            IsAbsoluteLink(rooted) && (begins == rooted.size() || rooted[begins] != '/'))
            rooted.insert(begins, 1, '/');
        std::string rule(1, '/');
        rule += BrowserPath(name);
        return rule + ' ' + BlanksEncoded(rooted) + ' ' + status + '\n';
    }
    }
    return {};
}

} // namespace brevasto
