#include "ImportCommand.h"

#include "RuleFiles.h"

#include <QFile>

namespace brevasto {

namespace {

QByteArray CsvField(const QByteArray &field)
{
    return QByteArray::fromStdString(brevasto::CsvField(View(field)));
}

} // namespace

ImportCommand::ImportCommand(const QString &path, const RulesKind &kind)
    : m_path(path)
    , m_kind(kind)
{}

int ImportCommand::execute(const Console &console)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        console.complain(QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString()));
        return Failure;
    }
    // Rules files are read whole: hosts read them so, and none is large.
    const ReadRules read = ReadRulesFile(m_kind.format, file.readAll());
    if (!read.error.isEmpty()) {
        console.complain(QStringLiteral("%1: %2").arg(m_path, read.error));
        return Failure;
    }
    QByteArray csv = "name,link,status\n";
    for (const ReadRule &rule : read.rules)
        csv += CsvField(rule.name) + ',' + CsvField(rule.link) + ',' + QByteArray::number(rule.status) + '\n';
    if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), console.out) != std::size_t(csv.size())
        || std::fflush(console.out) != 0) {
        console.complain(QStringLiteral("could not write the rows to standard output"));
        return Failure;
    }
    for (const SkippedPart &part : read.skipped)
        console.complain(QStringLiteral("%1:%2: left out: %3").arg(m_path).arg(part.line).arg(part.why));
    // Rows written, yet not every redirect of the file is in them.
    return read.skipped.isEmpty() ? Success : Failure;
}

} // namespace brevasto
