// The readers of --import on any bytes, in every format: they end, and leave out with a
// reason what they cannot read. And a round trip: a rule written for a name and a link
// (where its format can carry them) is read back as exactly that name, the link as the
// server sends it, and the status.

#include "RuleFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "check at line %d\n", line);
        std::abort();
    }
}
#define Check(c) CheckAt(c, __LINE__)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        const brevasto::ReadRules read = brevasto::ReadRulesFile(kind.format, input);
        for (const brevasto::SkippedPart &part : read.skipped)
            Check(!part.why.isEmpty() && part.line >= 0);
        // A name is "/" (the site's own address) or a path of parts, none empty, "." or "..",
        // perhaps ending in one slash.
        for (const brevasto::ReadRule &rule : read.rules) {
            if (rule.name == "/")
                continue;
            const QByteArray parts = rule.name.endsWith('/') ? rule.name.chopped(1) : rule.name;
            Check(!parts.isEmpty());
            for (const QByteArray &part : parts.split('/'))
                Check(!part.isEmpty() && part != "." && part != "..");
        }
    }

    // The first byte says how long the name is; the rest is the link.
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::string_view name = rest.substr(0, std::min<std::size_t>(data[0] % 48, rest.size()));
    const std::string_view link = rest.substr(name.size());
    // Names as --batch lets them through: UTF-8, no blanks at the ends, no path separator,
    // no dot first.
    const QByteArray nameBytes(name.data(), qsizetype(name.size()));
    if (name.empty() || !QByteArrayView(nameBytes).isValidUtf8() || nameBytes != nameBytes.trimmed()
        || nameBytes.contains('/') || nameBytes.contains('\\') || nameBytes.startsWith('.'))
        return 0;
    const brevasto::PageOptions options{.status = 301};
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        if (!brevasto::RuleProblem(kind.format, name, link, options, "example.com/go/").empty())
            continue;
        const QByteArray text =
            QByteArray(kind.head.data(), qsizetype(kind.head.size()))
            + QByteArray::fromStdString(brevasto::Rule(kind.format, name, link, options, "example.com/go/"))
            + QByteArray(kind.tail.data(), qsizetype(kind.tail.size()));
        const brevasto::ReadRules read = brevasto::ReadRulesFile(kind.format, text);
        if (!read.error.isEmpty() || !read.skipped.isEmpty() || read.rules.size() != 1)
            std::fprintf(stderr, "%s: %s\n%s\n", kind.name.data(),
                         read.skipped.isEmpty() ? qPrintable(read.error)
                                                : qPrintable(read.skipped.constFirst().why),
                         text.constData());
        Check(read.error.isEmpty() && read.skipped.isEmpty() && read.rules.size() == 1);
        const brevasto::ReadRule &rule = read.rules.constFirst();
        // A file at the site's root holds the site's folder before the name; .htaccess stands
        // in the folder.
        Check(rule.name == (kind.format == brevasto::RulesFormat::Htaccess ? nameBytes : "go/" + nameBytes)
              && rule.status == 301);
        // What the server sends: the link trimmed, cleaned, ASCII, its scheme in lower case,
        // which the rule holds (Apache's with blanks and quotes percent-encoded, the
        // _redirects lines' with blanks percent-encoded).
        const std::string sent = brevasto::Rule(brevasto::RulesFormat::Nginx, "x", link, options);
        QByteArray expected = QByteArray::fromStdString(sent);
        expected = expected.mid(expected.indexOf("return 301 \"") + 12);
        expected.chop(5); // "\";\n}\n"
        QByteArray plain;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i] == '\\' && i + 1 < expected.size())
                ++i;
            plain += expected[i];
        }
        if (kind.format == brevasto::RulesFormat::Htaccess)
            plain.replace('"', "%22").replace(' ', "%20");
        if (kind.format == brevasto::RulesFormat::Cloudflare) {
            // As a browser reads it: backslashes before the query as slashes, and a "/" for
            // a path where there is none.
            for (qsizetype i = 0; i < plain.size() && plain[i] != '?' && plain[i] != '#'; ++i)
                if (plain[i] == '\\')
                    plain[i] = '/';
            if (const qsizetype scheme = plain.indexOf("://");
                scheme >= 0 && !brevasto::IsSiteLink(plain.toStdString())) {
                qsizetype path = scheme + 3;
                while (path < plain.size() && !QByteArrayView("/?#").contains(plain[path]))
                    ++path;
                if (path == plain.size() || plain[path] != '/')
                    plain.insert(path, '/');
            }
        }
        if (kind.format == brevasto::RulesFormat::Netlify || kind.format == brevasto::RulesFormat::Cloudflare)
            plain.replace(' ', "%20");
        Check(rule.link == plain);
    }
    return 0;
}
