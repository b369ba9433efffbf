#pragma once

#include <array>
#include <string>
#include <string_view>

#include "Page.h"

namespace brevasto {

// Server rules instead of pages: one file that sends /NAME to each link, for a publisher
// whose server redirects by itself.
enum class RulesFormat { Htaccess, Nginx, Netlify, Caddy, Cloudflare, Vercel, Firebase, CloudflareBulk };

struct RulesKind
{
    RulesFormat format;
    std::string_view name;     // on the command line
    std::string_view fileName; // the file the rules go to
    int unstatedStatus;        // the status the host gives a redirect that names none
    std::string_view head;     // the file's first lines, before the rules
    // The most rules the host reads from the file, and where it says so; 0 for no limit.
    std::size_t mostRules = 0;
    std::string_view limitSource = {};
    // Between two rules, and after the last (a JSON file's list and its object end).
    std::string_view separator = {};
    std::string_view tail = {};
};

inline constexpr std::array<RulesKind, 8> RulesKinds = {{
    {RulesFormat::Htaccess, "htaccess", ".htaccess", 302,
     "# Redirects made by Brevasto, for Apache with mod_rewrite: the .htaccess of the folder the\n"
     "# names are under (AllowOverride FileInfo), or its <Directory> block.\n"
     "RewriteEngine On\n"},
    {RulesFormat::Nginx, "nginx", "redirects.conf", 302,
     "# Redirects made by Brevasto, for nginx: include this file inside a server block.\n"},
    {RulesFormat::Netlify, "netlify", "_redirects", 301,
     "# Redirects made by Brevasto, for Netlify: the _redirects file of the site's publish folder.\n"},
    {RulesFormat::Caddy, "caddy", "redirects.caddy", 302,
     "# Redirects made by Brevasto, for Caddy: import this file inside a site block.\n"},
    {RulesFormat::Cloudflare, "cloudflare", "_redirects", 302,
     "# Redirects made by Brevasto, for Cloudflare Pages: the _redirects file of the site's output folder.\n",
     2000,
     "Cloudflare Pages reads 2000 static redirects at most from _redirects "
     "(developers.cloudflare.com/pages/configuration/redirects)"},
    // JSON has no comments: the file says nothing of who made it.
    {RulesFormat::Vercel, "vercel", "vercel.json", 308, "{\n  \"redirects\": [\n", 2048,
     "Vercel reads 2048 redirects at most from vercel.json (the maxItems of its redirects schema)", ",\n",
     "\n  ]\n}\n"},
    {RulesFormat::Firebase,
     "firebase",
     "firebase.json",
     301,
     "{\n  \"hosting\": {\n    \"redirects\": [\n",
     0,
     {},
     ",\n",
     "\n    ]\n  }\n}\n"},
    // A list to import in the dashboard: no header row, no comments.
    {RulesFormat::CloudflareBulk, "cloudflare-bulk", "bulk-redirects.csv", 301, ""},
}};

// The format with this name, or none.
constexpr const RulesKind *RulesNamed(std::string_view name)
{
    for (const RulesKind &kind : RulesKinds)
        if (kind.name == name)
            return &kind;
    return nullptr;
}

constexpr const RulesKind &KindOf(RulesFormat format)
{
    for (const RulesKind &kind : RulesKinds)
        if (kind.format == format)
            return kind;
    return RulesKinds[0];
}

// A CSV field as RFC 4180 writes it: quoted where it holds a comma, a quote, a line break
// or blanks at its ends.
std::string CsvField(std::string_view text);

// Why rules cannot be written with these options at all, in a phrase, or an empty string:
// a rule carries the link (with its tags) and a status only.
std::string RulesOptionsProblem(const PageOptions &options);

// Whether a link is an address on the publisher's own site ("/blog/new-post"), which
// every format's server sends visitors to on the same host: one "/" and a path.
bool IsSiteLink(std::string_view link);

// Why a rule cannot send /name to this link with these options in this format, in a
// phrase, or an empty string; RulesOptionsProblem's reasons included.
// `site`: where the names are published, host and folder ("example.com/go/"): a format
// whose file stands at the site's root matches the folder before the name. A name may be
// a path of several parts ("go/shoes").
std::string RuleProblem(RulesFormat format, std::string_view name, std::string_view rawLink,
                        const PageOptions &options, std::string_view site = {});

// The rule's lines, each ending in a line feed: the link trimmed, cleaned, tagged and
// pure ASCII (as a browser would send it), written as the format needs it; the status
// given, or 302 as the PHP page's.
std::string Rule(RulesFormat format, std::string_view name, std::string_view rawLink,
                 const PageOptions &options, std::string_view site = {});

} // namespace brevasto
