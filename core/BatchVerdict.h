#pragma once

#include "BatchRows.h"
#include "SiteChains.h"

#include <QStringList>

namespace brevasto {

// What a batch makes of a row that passed its own checks, once the whole file is known:
// refused, or written with what is to be said about it. The command line and the batch
// window judge by it, so that both say the same of every row.
struct RowVerdict
{
    QString refused;      // why the row is not written, or empty
    QStringList warnings; // "warning: ..." said of a row that is written
    QStringList notes;    // said of a row that is written otherwise than it stands
    QByteArray link;      // the link written: the row's, or where its chain ends
};

// `earlierLine`: the line of an earlier row of the same name, or 0; `chains`: where the
// batch is published, when it is known; `rules`: the row is written as a server's rule.
RowVerdict JudgeRow(const BatchRow &row, int earlierLine, const SiteChains *chains, bool strict, bool flatten,
                    bool rules = false);

// Why a page cannot be written at `path`, as it stands there, or an empty string.
// `howToReplace`: what replaces an existing page, as the reader knows it.
QString PageTargetProblem(const QString &path, bool exists, bool symbolicLink, bool replace,
                          const QString &howToReplace = QStringLiteral("--force replaces it"));

// Why a rules file cannot be written at `path`, as it stands there, or an empty string.
QString RulesTargetProblem(const QString &path, bool replace,
                           const QString &howToReplace = QStringLiteral("--force replaces it"));

} // namespace brevasto
