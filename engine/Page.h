#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Templates.h"

namespace brevasto {

// All functions here work on bytes; text from the user arrives as UTF-8 (or any bytes at
// all, from the command line). The PHP page keeps bytes of 128 and above as they are;
// the HTML pages write them percent-encoded, as the browser would send them, so that
// those pages are pure ASCII and land the same whatever charset a server declares.

// The first character of `text` (UTF-8) that is white space of any kind, as JavaScript's
// \\s reads it (which is how hosts written in it part a line), or a control character
// (C0, DEL or C1), if any. Bytes that are no UTF-8 count as neither.
std::optional<char32_t> BlankOrControlIn(std::string_view text);

// Removes every byte of code 0 to 32 from both ends and nothing else: a non-breaking
// space or any other character at the ends stays. The text returned lies in `link`.
std::string_view TrimLink(std::string_view link);

// What browsers do with an address typed or pasted: tabs, carriage returns and line
// feeds inside it are dropped; every other control character (codes 0 to 31 and 127)
// is percent-encoded with upper-case hex digits, since it cannot travel in a header. So
// are U+2028 and U+2029, which text controls and scripts take for line breaks.
std::string CleanLink(std::string_view link);

// Every byte of 128 and above percent-encoded with upper-case hex digits (%C3%BC for
// "ü"); a byte that is no part of valid UTF-8 too. Exactly what a browser's URL parser
// does to them, in the host as well as in the path, query and fragment.
std::string AsciiLink(std::string_view link);

// A link whose scheme, as a browser reads it, is javascript or vbscript would run as
// script where a page assigns it to the location; its first ":" is written %3A, which
// makes it a harmless relative address. Every other link is returned as it is.
std::string Unscriptable(std::string_view link);

// Why a link cannot send a visitor on to another site, in a phrase ("the link has no
// scheme ..."), or an empty string when it can. The page is made exactly all the same;
// this only tells the user that it will not work. Read as a browser reads the link:
// trimmed and cleaned, then its scheme (http or https, nothing else), and its host
// (present, without blanks), which follows the scheme after any slashes.
std::string LinkProblem(std::string_view rawLink);

// The link as it must be written between the double quotes of the PHP page, so that
// PHP's value of the string is exactly the cleaned link: trimmed, cleaned, and
// `\`, `"` and `$` escaped with a backslash.
std::string PhpLink(std::string_view rawLink);

// Text as it must be written inside a double-quoted HTML attribute so that the
// attribute's value is exactly that text: `&`, `"`, `<` and `>` become references.
std::string HtmlAttribute(std::string_view text);

// Text as it must be written between the quotes of a JavaScript single-quoted string:
// `\` and `'` are escaped, and so are the line terminators U+2028 and U+2029, which
// older engines do not accept inside a string.
std::string JsSingleQuoted(std::string_view text);

// The link as the meta refresh of the standard page must carry it: trimmed, cleaned and
// pure ASCII; the browser takes a quote right after "URL=" as the start of a quoted
// address, so a link that begins with a quote is itself put in double quotes, with each
// `"` inside it written %22 as the browser would send it anyway.
std::string RefreshLink(std::string_view rawLink);

// One replacement of a page: `pattern` (the placeholder in its place) by `replacement`.
struct Placement
{
    std::string pattern;
    std::string replacement;
};

// Where the link goes in the template of a page type, and how it is written there.
std::vector<Placement> PlaceLink(PageType type, std::string_view rawLink);

// Puts the template's lines into LineBuffer slots 1 to N, makes each replacement in the
// buffer in turn and returns the page lines, slots 1 to N.
std::vector<std::string> AssemblePage(std::span<const std::string_view> templateLines,
                                      const std::vector<Placement> &placements);

// The lines of the redirect page of a type for a link as the user typed it. The window
// and the command line both make their pages here.
std::vector<std::string> MakePage(PageType type, std::string_view rawLink);

// Every byte but letters, digits and - . _ ~ percent-encoded with upper-case hex digits:
// safe in any part of an address, and in any file that lists addresses.
std::string PercentEncoded(std::string_view text);

// %XX decoded where XX are hex digits; every other byte, "%" included, as it stands.
std::string PercentDecoded(std::string_view text);

// One fixed parameter to put into a link's query: a UTM tag or a sub-ID, as plain text.
struct Tag
{
    std::string key;
    std::string value;
};

// The link with each tag in its query as key=value, percent-encoded (every byte but
// letters, digits and - . _ ~): a key the link already has gets the tag's value in its
// first place and loses its other places; a new key goes after the link's own
// parameters and before its #fragment. Everything else of the link stays byte for byte,
// its %xx included. Keys are compared as decoded text.
std::string TaggedLink(std::string_view link, const std::vector<Tag> &tags);

// What a publisher may ask of a page beyond the link; the defaults give the pages above,
// byte for byte.
struct PageOptions
{
    // The HTTP status of the PHP page's redirect: 301, 302, 303, 307 or 308; 0 leaves
    // PHP's own 302 without naming it.
    int status = 0;
    // Asks browsers and proxies not to keep a temporary redirect (Cache-Control: no-store)
    // and to keep a permanent one only a short while (max-age of an hour), so that a
    // changed link takes effect; PHP page only.
    bool cache = false;
    // Asks search engines not to index the redirect page nor follow it: an
    // X-Robots-Tag header in the PHP page, a robots meta element in the HTML pages.
    bool noindex = false;
    // Fixed parameters merged into the link's query (TaggedLink).
    std::vector<Tag> tags = {};
    // The visitor's own query is merged into the link's when the page is visited: after
    // the link's parameters and before its #fragment, %xx as they are, leaving out a
    // key the link has already; a fragment of the visit is kept where the link has
    // none. The PHP page does it on the server, the java page in its script; the
    // standard page has no script and cannot.
    bool forward = false;
};

// Why these options cannot go with this page type, in a phrase, or an empty string.
std::string OptionsProblem(PageType type, const PageOptions &options);

// The page with the options applied; options that cannot go with the type are left out.
std::vector<std::string> MakePage(PageType type, std::string_view rawLink, const PageOptions &options);

// The page as it is handed out: every line followed by CR LF, the last one included.
std::string PageText(const std::vector<std::string> &lines);

} // namespace brevasto
