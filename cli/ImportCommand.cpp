#include "ImportCommand.h"

#include "RuleFiles.h"
#include "SiteChains.h"

#include <QFile>

namespace brevasto {

namespace {

QByteArray CsvField(const QByteArray &field)
{
    return QByteArray::fromStdString(brevasto::CsvField(View(field)));
}

} // namespace

ImportCommand::ImportCommand(const QString &path, const RulesKind &kind, const QUrl &site, bool byName)
    : m_path(path)
    , m_kind(&kind)
    , m_site(site)
    , m_byName(byName)
{}

int ImportCommand::execute(const Console &console)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        console.complain(QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString()));
        return Failure;
    }
    // Rules files are read whole: hosts read them so, and none is large.
    const QByteArray text = file.readAll();
    if (m_byName)
        m_kind = FormatOfText(m_path, text);
    ReadRules read = ReadRulesFile(m_kind->format, text);
    if (!read.error.isEmpty()) {
        console.complain(QStringLiteral("%1: %2").arg(m_path, read.error));
        return Failure;
    }
    // Names as --batch with --site writes them again.
    KeepUnderSite(read, m_kind->format, SiteChains::hostAndFolder(m_site));
    const QList<SkippedPart> &skipped = read.skipped;
    QByteArray csv = "name,link,status\n";
    for (const ReadRule &rule : read.rules)
        csv += CsvField(rule.name) + ',' + CsvField(rule.link) + ',' + QByteArray::number(rule.status) + '\n';
    if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), console.out) != std::size_t(csv.size())
        || std::fflush(console.out) != 0) {
        console.complain(QStringLiteral("could not write the rows to standard output"));
        return Failure;
    }
    for (const SkippedPart &part : skipped)
        console.complain(QStringLiteral("%1:%2: left out: %3").arg(m_path).arg(part.line).arg(part.why));
    // Nothing read, though the file says something: perhaps it is of another format.
    if (m_byName && read.rules.isEmpty() && !skipped.isEmpty())
        console.complain(
            QStringLiteral("%1 was read as %2 by its name; give --from FORMAT (%3) if it is another")
                .arg(m_path, QLatin1StringView(m_kind->name), Names(RulesKinds)));
    // Rows written, yet not every redirect of the file is in them.
    return skipped.isEmpty() ? Success : Failure;
}

} // namespace brevasto
