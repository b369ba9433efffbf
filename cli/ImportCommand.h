#pragma once

#include "Command.h"
#include "Rules.h"

namespace brevasto {

// --import FILE [--from FORMAT]: the exact-path redirects of a rules file as CSV rows
// name,link,status on standard output, for --batch; what is no such redirect on standard
// error, with its line.
class ImportCommand : public Command
{
public:
    ImportCommand(const QString &path, const RulesKind &kind);
    int execute(const Console &console) override;

private:
    QString m_path;
    const RulesKind &m_kind;
};

} // namespace brevasto
