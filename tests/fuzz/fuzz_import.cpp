// The readers of --import on any bytes, in every format: they end, and leave out with a
// reason what they cannot read. And a round trip: a rule written for a name and a link
// (where its format can carry them) is read back as exactly that name, the link as the
// server sends it, and the status.

#include "RuleFiles.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        const brevasto::ReadRules read = brevasto::ReadRulesFile(kind.format, input);
        for (const brevasto::SkippedPart &part : read.skipped)
            Check(!part.why.isEmpty() && part.line >= 0);
        for (const brevasto::ReadRule &rule : read.rules)
            Check(!rule.name.isEmpty() && !rule.name.contains('/'));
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
        Check(read.error.isEmpty() && read.skipped.isEmpty() && read.rules.size() == 1);
        const brevasto::ReadRule &rule = read.rules.constFirst();
        Check(rule.name == nameBytes && rule.status == 301);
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
        if (kind.format == brevasto::RulesFormat::Netlify || kind.format == brevasto::RulesFormat::Cloudflare)
            plain.replace(' ', "%20");
        Check(rule.link == plain);
    }
    return 0;
}
