// Every page type for any link: the page has its template's lines, and reading the link
// back out of it (un-escaping the PHP string, decoding the HTML attribute and the
// script's string) gives exactly the link as the page promises to send it.

#include "Page.h"
#include "Templates.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Aborting is how libFuzzer records a failing input, and every check in this file ends here.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Takes the first `before` and the last `after`, so an `after` inside the link does not cut it
// short: `URL=x">y">` with `">` gives `x">y`.
std::string Between(const std::string &line, std::string_view before, std::string_view after)
{
    const std::size_t start = line.find(before);
    Check(start != std::string::npos);
    const std::size_t end = line.rfind(after);
    Check(end != std::string::npos && end >= start + before.size());
    return line.substr(start + before.size(), end - start - before.size());
}

// Undoes PHP double-quoted escaping; only \\, \" and \$ may be escaped, and a bare " or $ fails.
std::string PhpUnescaped(const std::string &text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            Check(i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"' || text[i + 1] == '$'));
            ++i;
        } else {
            Check(text[i] != '"' && text[i] != '$');
        }
        plain += text[i];
    }
    return plain;
}

// Decodes only these four entities; any other &, and any raw quote or angle bracket, fails.
std::string HtmlDecoded(const std::string &text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Check(text[i] != '"' && text[i] != '<' && text[i] != '>');
        if (text[i] != '&') {
            plain += text[i];
            continue;
        }
        bool known = false;
        for (const auto &[entity, character] :
             {std::pair{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}}) {
            if (std::string_view(text).substr(i).starts_with(entity)) {
                plain += character;
                // Moves past the entity less one, as the loop adds the last: "&amp;" moves i by 4,
                // then 1.
                i += std::string_view(entity).size() - 1;
                known = true;
                break;
            }
        }
        Check(known);
    }
    return plain;
}

std::string JsUnescaped(const std::string &text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            Check(i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '\''));
            ++i;
        } else {
            Check(text[i] != '\'');
        }
        plain += text[i];
    }
    return plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view link(reinterpret_cast<const char *>(data), size);
    // The PHP page must carry the trimmed, cleaned link, and the HTML pages its ASCII form.
    const std::string clean = brevasto::CleanLink(brevasto::TrimLink(link));
    const std::string ascii = brevasto::AsciiLink(clean);

    const auto php = brevasto::MakePage(brevasto::PageType::Php, link);
    // Each page must keep exactly its template's line count, whatever the link holds.
    Check(php.size() == brevasto::TemplateLines(brevasto::PageType::Php).size());
    Check(PhpUnescaped(Between(php[0], "<?php $URL=\"", "\";")) == clean);

    const auto standard = brevasto::MakePage(brevasto::PageType::Standard, link);
    Check(standard.size() == brevasto::TemplateLines(brevasto::PageType::Standard).size());
    std::string refresh = HtmlDecoded(Between(standard[1], "URL=", "\">"));
    // A link that begins with a quote is expected inside double quotes; any other must equal the
    // ASCII link exactly.
    if (!ascii.empty() && (ascii.front() == '"' || ascii.front() == '\'')) {
        // Quoted, with each double quote inside written %22.
        Check(refresh.size() >= 2 && refresh.front() == '"' && refresh.back() == '"');
        refresh = refresh.substr(1, refresh.size() - 2);
        std::string expected;
        for (const char c : ascii)
            expected += c == '"' ? std::string("%22") : std::string(1, c);
        Check(refresh == expected);
    } else {
        Check(refresh == ascii);
    }

    const auto java = brevasto::MakePage(brevasto::PageType::Java, link);
    Check(java.size() == brevasto::TemplateLines(brevasto::PageType::Java).size());
    // The Java page's anchor and its script must both give Unscriptable's form; the script's
    // string is HTML-decoded first, since it stands in an attribute, then JS-unescaped.
    const std::string safe = brevasto::Unscriptable(ascii);
    Check(HtmlDecoded(Between(java[4], "<a href=\"", "\">click here</a>")) == safe);
    Check(JsUnescaped(HtmlDecoded(Between(java[1], "document.location.replace('", "')\">"))) == safe);

    // The PHP page is left out, as it holds the cleaned link, which need not be ASCII.
    for (const auto *page : {&standard, &java})
        for (const std::string &line : *page)
            for (const char c : line)
                Check(static_cast<unsigned char>(c) < 128);
    return 0;
}
