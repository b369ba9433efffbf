#pragma once
// Names and links built to trip servers, from a fixed seed: pieces that the URL standard
// treats specially (hosts, ports, escapes, slashes, dot segments) and pieces that some
// server's own syntax reads (placeholders, variables, patterns, quotes, braces), combined
// at random. The same seed gives the same rows on every machine: they are the raw draws
// of one generator, never a library's distribution.

#include <QByteArray>

#include <random>
#include <vector>

struct HostileLink
{
    QByteArray name;
    QByteArray link;
};

inline std::vector<HostileLink> HostileLinks(unsigned seed, int count)
{
    std::mt19937 draw(seed);
    const auto pick = [&draw](const auto &choices) {
        return QByteArray(choices[draw() % std::size(choices)]);
    };
    // No "h" among them: "_hN_" marks each name as its own.
    static const char *const nameParts[] = {
        "a",     "Z",      "0",      "-", "_",      ".",      "..",     "%",  "%41", "%2F", "?",
        "#",     ":",      "*",      "{", "}",      "[",      "]",      "(",  ")",   "$",   "`",
        "'",     "\"",     "\\",     "+", "~",      "!",      "@",      "=",  "&",   ";",   "^",
        "|",     "<",      ">",      ",", "é",      "中",     "😀",      "{$", ":id", "$1",  "(1)",
        "[z-a]", "\u00A0", "\u3000", " ", "\u0085", "\u2028", "\uFEFF", "/",  "\t",
    };
    static const char *const starts[] = {
        "https://shop.example/",
        "https://shop.example/",
        "https://shop.example/",
        "https://shop.example",
        "http://shop.example/",
        "https://shop.example:8443/",
        "https://[::1]/",
        "https://[2001:db8::1]:8080/",
        "https://user@shop.example/",
        "HTTPS://Shop.Example/",
        "https://b\xC3\xBC"
        "cher.example/",
        "https://shop.example%40evil.example/",
        "https://shop.example:99999/",
        "  https://shop.example/",
        // Addresses on the site itself, as rules of site-internal aliases hold them.
        "/",
        "/blog/",
        "/go/",
    };
    static const char *const linkParts[] = {
        "a",       "Z",
        "0",       "-",
        "_",       ".",
        "..",      "./",
        "/",       "//",
        "\\",      "\"",
        "'",       " ",
        "%",       "%2F",
        "%41",     "%zz",
        "?",       "#",
        "&",       "=",
        "{",       "}",
        "[",       "]",
        "*",       ":",
        ":id",     "$",
        "$1",      "$name",
        "${x}",    "%{HTTP_HOST}",
        "{$HOME}", "`",
        ";",       "<",
        ">",       "|",
        "~",       "!",
        "(",       ")",
        "(1)",     "+",
        "@",       "é",
        "中",      "😀",
        "\u00A0",  "?x=(",
        ",",       "^",
        "\t",
    };
    const auto text = [&](const auto &parts, unsigned most) {
        QByteArray piece;
        for (unsigned n = 1 + draw() % most; n > 0; --n)
            piece += pick(parts);
        return piece;
    };
    std::vector<HostileLink> rows;
    for (int row = 0; row < count; ++row) {
        // The mark goes after the name or before it, so that both its ends are tried.
        const QByteArray mark = "_h" + QByteArray::number(row) + '_';
        const QByteArray name = text(nameParts, 4);
        rows.push_back({row % 2 ? mark + name : name + mark, pick(starts) + text(linkParts, 6)});
    }
    return rows;
}
