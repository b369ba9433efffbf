#pragma once

#include "Command.h"
#include "Rules.h"

#include <QUrl>

namespace brevasto {

// --import FILE [--from FORMAT] [--site URL]: the exact-path redirects of a rules file as
// CSV rows name,link,status on standard output, for --batch; what is no such redirect on
// standard error, with its line. With a site, the names are the paths under its folder,
// as --batch with the same site writes them again.
class ImportCommand : public Command
{
public:
    // `byName`: the format was told by the file's name, and what it holds may tell better.
    ImportCommand(const QString &path, const RulesKind &kind, const QUrl &site = {}, bool byName = false);
    int execute(const Console &console) override;

private:
    QString m_path;
    const RulesKind *m_kind;
    QUrl m_site;
    bool m_byName;
};

} // namespace brevasto
