#pragma once

#include <array>
#include <span>
#include <string_view>

namespace brevasto {

// Stands for the affiliate link in every template line; matched byte for byte.
inline constexpr std::string_view Placeholder = "0url0";

enum class PageType { Php, Standard, Java };

namespace templates {

// The redirect pages as they are written out, one entry per line, without line breaks.
inline constexpr std::array<std::string_view, 4> php = {
    R"(<?php $URL="0url0";)",
    R"(header ("Location: $URL");)",
    R"(exit();)",
    R"(?>)",
};

inline constexpr std::array<std::string_view, 8> java = {
    R"(<HTML><HEAD><TITLE>www.brevasto.example</TITLE></HEAD>)",
    R"t(<BODY onLoad="document.location.replace('0url0')">)t",
    R"(<noscript>)",
    R"(<CENTER><BR><BR><BR><BR><BR><BR><BR><BR><BR>)",
    R"(Your browser does not support Javascript - please <a href="0url0">click here</a> to load the web page)",
    R"(</CENTER>)",
    R"(</noscript>)",
    R"(</BODY></HTML>)",
};

inline constexpr std::array<std::string_view, 3> standart = {
    R"(<HTML><HEAD><TITLE>your-web-site</TITLE>)",
    R"(<META HTTP-EQUIV="refresh" CONTENT="0; URL=0url0">)",
    R"(</HEAD><BODY></BODY></HTML>)",
};

} // namespace templates

// What the link's placements replace in each template, placeholder included: where the
// placeholder stands in two places that want different writing, the template text around
// it tells them apart.
namespace patterns {

inline constexpr std::array<std::string_view, 1> php = {Placeholder};
inline constexpr std::array<std::string_view, 1> standart = {Placeholder};
inline constexpr std::array<std::string_view, 2> java = {"replace('0url0')", R"(href="0url0")"};

} // namespace patterns

// Everything that a page type is, in one place: a new kind of page is a new row here,
// its placements in PlaceLink, and its tests.
struct PageKind
{
    PageType type;
    std::string_view name;       // on the command line
    std::string_view extension;  // of its files, the dot included
    std::string_view fileFilter; // of the save dialog
    std::span<const std::string_view> lines;
    std::span<const std::string_view> patterns;
};

inline constexpr std::array<PageKind, 3> PageKinds = {{
    {PageType::Php, "php", ".php", "PHP pages (*.php)", templates::php, patterns::php},
    {PageType::Standard, "standard", ".html", "HTML pages (*.html *.htm)", templates::standart,
     patterns::standart},
    {PageType::Java, "java", ".html", "HTML pages (*.html *.htm)", templates::java, patterns::java},
}};

constexpr bool PatternsStandInTheirTemplates()
{
    for (const PageKind &kind : PageKinds) {
        for (const std::string_view pattern : kind.patterns) {
            bool found = false;
            for (const std::string_view line : kind.lines)
                found = found || line.find(pattern) != std::string_view::npos;
            if (!found)
                return false;
        }
    }
    return true;
}
static_assert(PatternsStandInTheirTemplates(), "every placement's pattern must stand in its template");
// The java page's placements write the script's slot first and the address's second.
static_assert(patterns::java[0].starts_with("replace(") && patterns::java[1].starts_with("href="),
              "the java page's slots are the script's, then the address's");

constexpr const PageKind &KindOf(PageType type)
{
    for (const PageKind &kind : PageKinds)
        if (kind.type == type)
            return kind;
    return PageKinds[0];
}

// The kind with this name, or none.
constexpr const PageKind *KindNamed(std::string_view name)
{
    for (const PageKind &kind : PageKinds)
        if (kind.name == name)
            return &kind;
    return nullptr;
}

// The line list of the template that belongs to a page type.
std::span<const std::string_view> TemplateLines(PageType type);

} // namespace brevasto
