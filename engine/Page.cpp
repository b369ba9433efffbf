#include "Page.h"

#include "LineBuffer.h"

#include <algorithm>
#include <array>
#include <optional>

namespace brevasto {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

void AppendEncoded(std::string &to, unsigned char byte)
{
    to += '%';
    to += Hex[byte >> 4];
    to += Hex[byte & 0xF];
}

bool IsLineTerminatorAt(std::string_view text, std::size_t i)
{
    return text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9";
}

// The link's scheme as a browser's URL parser reads it, in lower case; empty when the
// link has none. Leading controls and blanks are gone already, and so are tabs and line
// breaks.
std::string Scheme(std::string_view link)
{
    std::string scheme;
    for (const char c : link) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == ':')
            return scheme;
        if (!letter && (scheme.empty() || (!digit && c != '+' && c != '-' && c != '.')))
            return {};
        scheme += static_cast<char>(c | 0x20);
    }
    return {};
}

} // namespace

std::optional<char32_t> BlankOrControlIn(std::string_view text)
{
    const auto continuation = [&](std::size_t at) {
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = byte;
        std::size_t length = 1;
        // A byte that begins no whole character counts as itself, so that what follows it
        // is read too.
        if (byte >= 0xC0 && byte < 0xE0 && continuation(i + 1)) {
            c = (byte & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        } else if (byte >= 0xE0 && byte < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            c = (byte & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6
                | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if (byte >= 0xF0 && byte < 0xF8 && continuation(i + 1) && continuation(i + 2)
                   && continuation(i + 3)) {
            c = 0x10000; // beyond every blank and control
            length = 4;
        } else if (byte >= 0x80) {
            c = 0xFFFD; // no character at all
        }
        if (c <= 32 || (c >= 127 && c <= 160) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028
            || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF)
            return c;
        i += length;
    }
    return std::nullopt;
}

std::string_view TrimLink(std::string_view link)
{
    std::size_t begin = 0;
    while (begin < link.size() && IsBlankOrControl(link[begin]))
        ++begin;
    std::size_t end = link.size();
    while (end > begin && IsBlankOrControl(link[end - 1]))
        --end;
    return link.substr(begin, end - begin);
}

std::string CleanLink(std::string_view link)
{
    std::string clean;
    clean.reserve(link.size());
    // Runs of bytes that stay as they are go in whole: a batch cleans millions of links.
    const auto plain = [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code >= 32 && code != 127 && code != 0xE2;
    };
    for (std::size_t i = 0; i < link.size(); ++i) {
        std::size_t end = i;
        while (end < link.size() && plain(link[end]))
            ++end;
        clean.append(link, i, end - i);
        i = end;
        if (i == link.size())
            break;
        const char c = link[i];
        const auto code = static_cast<unsigned char>(c);
        if (c == '\t' || c == '\r' || c == '\n')
            continue;
        if (code < 32 || code == 127) {
            AppendEncoded(clean, code);
            continue;
        }
        if (IsLineTerminatorAt(link, i)) {
            for (std::size_t k = 0; k < 3; ++k)
                AppendEncoded(clean, static_cast<unsigned char>(link[i + k]));
            i += 2;
            continue;
        }
        clean += c;
    }
    return clean;
}

std::string AsciiLink(std::string_view link)
{
    std::string ascii;
    ascii.reserve(link.size());
    for (std::size_t i = 0; i < link.size(); ++i) {
        std::size_t end = i;
        while (end < link.size() && static_cast<unsigned char>(link[end]) < 128)
            ++end;
        ascii.append(link, i, end - i);
        i = end;
        if (i < link.size())
            AppendEncoded(ascii, static_cast<unsigned char>(link[i]));
    }
    return ascii;
}

std::string Unscriptable(std::string_view link)
{
    const std::string scheme = Scheme(link);
    if (scheme != "javascript" && scheme != "vbscript")
        return std::string(link);
    return std::string(link.substr(0, scheme.size())) + "%3A" + std::string(link.substr(scheme.size() + 1));
}

std::string LinkProblem(std::string_view rawLink)
{
    // Most links are printable ASCII, which cleaning leaves as it is: read where they lie.
    const std::string_view trimmed = TrimLink(rawLink);
    const bool printable =
        std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= 32 && c < 127; });
    const std::string cleaned = printable ? std::string() : CleanLink(trimmed);
    const std::string_view link = printable ? trimmed : std::string_view(cleaned);
    if (link.empty())
        return "the link is empty";
    const std::string scheme = Scheme(link);
    const auto slashes = [&link](std::size_t from) {
        std::size_t count = 0;
        while (from + count < link.size() && (link[from + count] == '/' || link[from + count] == '\\'))
            ++count;
        return count;
    };
    // A browser reads a link as the URL standard's parser does, against the address of the
    // publisher's page. A link that begins with two slashes (or backslashes) takes the
    // page's scheme and leads to the host after them.
    const bool schemeRelative = scheme.empty() && slashes(0) >= 2;
    if (scheme.empty() && !schemeRelative)
        return "the link has no scheme (http:// or https://), so the page would send visitors to an "
               "address on your own site";
    if (!schemeRelative && scheme != "http" && scheme != "https")
        return "the link's scheme is " + scheme
               + ":, not http: or https:, so browsers will not follow it to "
                 "another site";
    // After http: or https:, fewer than two slashes make the rest a path on the page's own
    // site wherever the page is served with that same scheme.
    if (!schemeRelative && slashes(scheme.size() + 1) < 2)
        return "the link has fewer than two slashes after " + scheme
               + ":, so browsers open it as an address on your own site when your page is served over "
               + scheme + ":";
    // Browsers skip any further slashes and backslashes; the host runs to the first of
    // / \ ? #, after any user name, and before any port.
    std::size_t start = schemeRelative ? 0 : scheme.size() + 1;
    start += slashes(start);
    std::size_t end = start;
    while (end < link.size() && link[end] != '/' && link[end] != '\\' && link[end] != '?' && link[end] != '#')
        ++end;
    std::string_view host(link.data() + start, end - start);
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    // The port follows the host's first colon, or the bracket that closes an IPv6 address.
    std::string_view port;
    const std::size_t colon =
        host.starts_with('[') ? host.find(':', std::min(host.find(']'), host.size())) : host.find(':');
    if (colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty())
        return "the link has no host after " + (schemeRelative ? std::string("//") : scheme + "://");
    if (!host.starts_with('[')) {
        // A browser decodes the host's %XX before it reads it.
        const std::string decoded = PercentDecoded(host);
        // Unicode's blanks it maps to a blank, which no host holds.
        if (const std::optional<char32_t> c = BlankOrControlIn(decoded))
            return *c < 32 || (*c >= 127 && *c <= 159)
                       ? "the link's host holds a control character, so browsers cannot open it"
                       : "the link's host holds a blank";
        for (const char c : decoded) {
            if (std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos)
                return std::string("the link's host holds \"") + c
                       + "\", which no host name holds, so browsers cannot open it";
        }
    } else if (!host.ends_with(']')) {
        return "the link's IPv6 address has no closing \"]\", so browsers cannot open it";
    }
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "the link's port is not a number, so browsers cannot open it";
    if (const std::size_t digits = port.find_first_not_of('0');
        digits != std::string_view::npos
        && (port.size() - digits > 5 || std::stoi(std::string(port.substr(digits))) > 65535))
        return "the link's port is over 65535, so browsers cannot open it";
    return {};
}

std::string PhpLink(std::string_view rawLink)
{
    const std::string clean = CleanLink(TrimLink(rawLink));
    std::string placed;
    placed.reserve(clean.size());
    for (const char c : clean) {
        if (c == '\\' || c == '"' || c == '$')
            placed += '\\';
        placed += c;
    }
    return placed;
}

std::string HtmlAttribute(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string JsSingleQuoted(std::string_view text)
{
    static constexpr std::string_view lineSeparator = "\xE2\x80\xA8";
    static constexpr std::string_view paragraphSeparator = "\xE2\x80\xA9";
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(lineSeparator) || rest.starts_with(paragraphSeparator)) {
            escaped += rest.starts_with(lineSeparator) ? "\\u2028" : "\\u2029";
            i += lineSeparator.size() - 1;
            continue;
        }
        if (text[i] == '\\' || text[i] == '\'')
            escaped += '\\';
        escaped += text[i];
    }
    return escaped;
}

std::string RefreshLink(std::string_view rawLink)
{
    std::string link = AsciiLink(CleanLink(TrimLink(rawLink)));
    if (link.empty() || (link.front() != '"' && link.front() != '\''))
        return link;
    std::string quoted = "\"";
    for (const char c : link)
        quoted += c == '"' ? std::string_view("%22") : std::string_view(&c, 1);
    quoted += '"';
    return quoted;
}

namespace {

// The link as the java page hands it to the browser, before it is written into the
// script's string and the attribute.
std::string JavaLink(std::string_view rawLink)
{
    return Unscriptable(AsciiLink(CleanLink(TrimLink(rawLink))));
}

} // namespace

std::vector<Placement> PlaceLink(PageType type, std::string_view rawLink)
{
    const auto &patterns = KindOf(type).patterns;
    switch (type) {
    case PageType::Php:
        return {{std::string(patterns[0]), PhpLink(rawLink)}};
    case PageType::Standard:
        return {{std::string(patterns[0]), HtmlAttribute(RefreshLink(rawLink))}};
    case PageType::Java: {
        // The placeholder stands in two places that want different writing; each is
        // found by the template text around it, which no written link can hold.
        const std::string link = JavaLink(rawLink);
        return {
            {std::string(patterns[0]), "replace('" + HtmlAttribute(JsSingleQuoted(link)) + "')"},
            {std::string(patterns[1]), "href=\"" + HtmlAttribute(link) + "\""},
        };
    }
    }
    return {};
}

std::vector<std::string> AssemblePage(std::span<const std::string_view> templateLines,
                                      const std::vector<Placement> &placements)
{
    const int count = static_cast<int>(templateLines.size());
    for (int slot = 1; slot <= count; ++slot)
        LineBuffer[slot] = templateLines[static_cast<std::size_t>(slot - 1)];

    for (const Placement &placement : placements)
        ReplaceInBuffer(placement.pattern, placement.replacement);

    std::vector<std::string> page;
    page.reserve(templateLines.size());
    for (int slot = 1; slot <= count; ++slot)
        page.push_back(LineBuffer[slot]);
    return page;
}

std::vector<std::string> MakePage(PageType type, std::string_view rawLink)
{
    return AssemblePage(TemplateLines(type), PlaceLink(type, rawLink));
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0
            && HexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

namespace {

// A query key as text: %xx decoded, and "+" a blank, as servers read it.
std::string DecodedKey(std::string_view key)
{
    std::string blanks(key);
    std::replace(blanks.begin(), blanks.end(), '+', ' ');
    return PercentDecoded(blanks);
}

} // namespace

std::string PercentEncoded(std::string_view text)
{
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain)
            encoded += c;
        else
            AppendEncoded(encoded, byte);
    }
    return encoded;
}

std::string TaggedLink(std::string_view link, const std::vector<Tag> &tags)
{
    if (tags.empty())
        return std::string(link);
    const std::size_t hash = link.find('#');
    const std::string_view beforeFragment = link.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : link.substr(hash);
    const std::size_t question = beforeFragment.find('?');
    const std::string_view base = beforeFragment.substr(0, question);
    std::vector<std::string> parameters;
    if (question != std::string_view::npos) {
        std::string_view query = beforeFragment.substr(question + 1);
        while (true) {
            const std::size_t amp = query.find('&');
            parameters.emplace_back(query.substr(0, amp));
            if (amp == std::string_view::npos)
                break;
            query.remove_prefix(amp + 1);
        }
    }
    for (const Tag &tag : tags) {
        const std::string pair = PercentEncoded(tag.key) + '=' + PercentEncoded(tag.value);
        bool placed = false;
        for (auto it = parameters.begin(); it != parameters.end();) {
            const std::string_view key = std::string_view(*it).substr(0, it->find('='));
            if (DecodedKey(key) != tag.key) {
                ++it;
                continue;
            }
            if (placed) {
                it = parameters.erase(it);
                continue;
            }
            *it = pair;
            placed = true;
            ++it;
        }
        if (!placed) {
            // A link ending in "?" or "&" has an empty last parameter: the tag takes it.
            if (!parameters.empty() && parameters.back().empty())
                parameters.back() = pair;
            else
                parameters.push_back(pair);
        }
    }
    std::string tagged(base);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        tagged += i == 0 ? '?' : '&';
        tagged += parameters[i];
    }
    tagged += fragment;
    return tagged;
}

std::string OptionsProblem(PageType type, const PageOptions &options)
{
    const int status = options.status;
    if (status != 0 && status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return "the status of a redirect is 301, 302, 303, 307 or 308, not " + std::to_string(status);
    if (type != PageType::Php && status != 0)
        return "only the php page answers with an HTTP status; an HTML page is always served with 200";
    if (type != PageType::Php && options.cache)
        return "only the php page sends HTTP headers to keep its redirect out of caches";
    if (type == PageType::Standard && options.forward)
        return "the standard page has no script to forward the visitor's query; the php and java pages "
               "can";
    return {};
}

namespace {

// Merges the visitor's query into $URL before the Location header is sent; browsers keep
// the visit's #fragment by themselves where the Location has none. Written for any PHP
// from 5.3 on, as publishers' hosts may still run it.
constexpr std::array<std::string_view, 10> PhpForwarding = {
    R"($QUERY = isset($_SERVER["QUERY_STRING"]) ? $_SERVER["QUERY_STRING"] : "";)",
    R"($CUT = strcspn($URL, "#");)",
    R"($HEAD = substr($URL, 0, $CUT);)",
    R"($AT = strpos($HEAD, "?");)",
    R"($KEYS = array();)",
    R"(if ($AT !== false) foreach (explode("&", substr($HEAD, $AT + 1)) as $P) $KEYS[urldecode(substr($P, 0, strcspn($P, "=")))] = true;)",
    R"($MORE = array();)",
    R"(foreach (explode("&", $QUERY) as $P) if ($P !== "" && !isset($KEYS[urldecode(substr($P, 0, strcspn($P, "=")))])) $MORE[] = $P;)",
    R"(if ($MORE) $URL = $HEAD . ($AT === false ? "?" : (strspn(substr($HEAD, -1), "?&") ? "" : "&")) . implode("&", $MORE) . substr($URL, $CUT);)",
    R"(unset($QUERY, $CUT, $HEAD, $AT, $KEYS, $MORE, $P);)",
};

// The same merge in the java page's script, and the visit's #fragment where the link has
// none, since a script's redirect does not keep it by itself. Keys are compared as PHP's
// urldecode leaves them, byte for byte: "+" a blank, %XX in either case its byte (UTF-8
// or not), an escape that is none as written; every other character its UTF-8 bytes.
constexpr std::array<std::string_view, 17> JavaForwarding = {
    R"(<SCRIPT>)",
    R"(function Forwarded(link) {)",
    R"(  var cut = link.indexOf('#'), head = cut < 0 ? link : link.substring(0, cut);)",
    R"(  var fragment = cut < 0 ? location.hash : link.substring(cut);)",
    R"(  var at = head.indexOf('?'), keys = {}, more = [], pairs, i;)",
    R"(  if (at >= 0) for (pairs = head.substring(at + 1).split('&'), i = 0; i < pairs.length; i++))",
    R"(    keys['=' + ForwardedKey(pairs[i])] = true;)",
    R"(  for (pairs = location.search.substring(1).split('&'), i = 0; i < pairs.length; i++))",
    R"(    if (pairs[i] !== '' && !keys['=' + ForwardedKey(pairs[i])]) more.push(pairs[i]);)",
    R"(  if (more.length) head += (at < 0 ? '?' : /[?&]$/.test(head) ? '' : '&') + more.join('&');)",
    R"(  return head + fragment;)",
    R"(})",
    R"(function ForwardedKey(pair) {)",
    R"(  var key = encodeURIComponent(pair.split('=')[0].replace(/\+/g, ' '));)",
    R"(  return unescape(key.replace(/%25([0-9A-Fa-f]{2})/g, '%$1'));)",
    R"(})",
    R"(</SCRIPT>)",
};

} // namespace

std::vector<std::string> MakePage(PageType type, std::string_view rawLink, const PageOptions &options)
{
    const bool php = type == PageType::Php;
    const bool fits = OptionsProblem(type, options).empty();
    const std::string link =
        options.tags.empty() ? std::string(rawLink) : TaggedLink(CleanLink(TrimLink(rawLink)), options.tags);
    std::vector<Placement> placements = PlaceLink(type, link);
    if (fits && options.forward && type == PageType::Java)
        placements[0].replacement =
            "replace(Forwarded('" + HtmlAttribute(JsSingleQuoted(JavaLink(link))) + "'))";
    std::vector<std::string> lines = AssemblePage(TemplateLines(type), placements);
    constexpr std::string_view robots = "noindex, nofollow";
    if (php) {
        // Lines: $URL, the Location header, exit(), the end of the script.
        if (fits && options.status != 0)
            lines[1] = R"(header ("Location: $URL", true, )" + std::to_string(options.status) + ");";
        std::vector<std::string> headers;
        if (fits && options.cache) {
            const bool permanent = options.status == 301 || options.status == 308;
            headers.push_back(permanent ? R"(header ("Cache-Control: max-age=3600");)"
                                        : R"(header ("Cache-Control: no-store");)");
        }
        if (options.noindex)
            headers.push_back(R"(header ("X-Robots-Tag: )" + std::string(robots) + R"(");)");
        lines.insert(lines.begin() + 2, headers.begin(), headers.end());
        if (fits && options.forward)
            lines.insert(lines.begin() + 1, PhpForwarding.begin(), PhpForwarding.end());
    } else if (options.noindex) {
        const std::string meta = R"(<meta name="robots" content=")" + std::string(robots) + R"(">)";
        if (type == PageType::Standard) {
            lines.insert(lines.begin() + 1, meta); // the head is still open after the title
        } else {
            std::string &head = lines[0]; // the whole head on one line
            head.insert(head.rfind("</HEAD>"), meta);
        }
    }
    if (fits && options.forward && type == PageType::Java) {
        // The head is one line: the script goes on lines of its own before its end.
        std::string &head = lines[0];
        const std::size_t end = head.rfind("</HEAD>");
        std::vector<std::string> split{head.substr(0, end)};
        split.insert(split.end(), JavaForwarding.begin(), JavaForwarding.end());
        split.push_back(head.substr(end));
        lines.erase(lines.begin());
        lines.insert(lines.begin(), split.begin(), split.end());
    }
    return lines;
}

std::string PageText(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace brevasto
