/*
 * Decides what becomes of a row once the whole batch is known, and whether a page or rules file
 * may be written where it would go. JudgeRow tests in a fixed order: the row's own problem, an
 * earlier row of the same name, an empty link, a loop of redirects, a chain. It then checks the
 * link that will be written, refusing in strict mode and warning otherwise. The first refusal
 * returns at once, so a row is refused for one reason only.
 */
#include "BatchVerdict.h"

#include "Links.h"

#include <QFileInfo>

namespace brevasto {

RowVerdict JudgeRow(const BatchRow &row, int earlierLine, const SiteChains *chains, bool strict, bool flatten,
                    bool rules)
{
    RowVerdict verdict;
    verdict.link = row.link;
    if (!row.problem.isEmpty()) {
        verdict.refused = row.problem;
        return verdict;
    }
    // Only rows after the first of a name get a line here, so the first is judged as any other.
    if (earlierLine > 0) {
        verdict.refused = QStringLiteral("the same name as line %1").arg(earlierLine);
        return verdict;
    }
    if (IsEmptyLink(row.link)) {
        verdict.refused = QStringLiteral("the link is empty");
        return verdict;
    }
    if (chains) {
        const SiteChains::Verdict chain = chains->verdict(row.line);
        if (!chain.loop.isEmpty()) {
            verdict.refused =
                QStringLiteral("a loop of redirects, %1: visitors would never land").arg(chain.loop);
            return verdict;
        }
        // The chain's end replaces the link here, so the link check below judges the link actually
        // written, not the row's.
        if (!chain.chain.isEmpty() && flatten) {
            verdict.notes += QStringLiteral("the chain of redirects %1 is written as where it ends, %2")
                                 .arg(chain.chain, QString::fromUtf8(chain.finalLink));
            verdict.link = chain.finalLink;
        } else if (!chain.chain.isEmpty()) {
            verdict.warnings +=
                QStringLiteral("warning: a chain of redirects, %1 (--flatten writes where it ends, %2)")
                    .arg(chain.chain, QString::fromUtf8(chain.finalLink));
        }
    }
    if (const QString problem = LinkProblemOf(verdict.link, rules); !problem.isEmpty()) {
        if (strict)
            verdict.refused = problem;
        else
            verdict.warnings += QStringLiteral("warning: %1").arg(problem);
    }
    return verdict;
}

QString PageTargetProblem(const QString &path, bool exists, bool symbolicLink, bool replace,
                          const QString &howToReplace)
{
    // A link there could point anywhere: pages are written inside the folder only.
    if (exists && symbolicLink)
        return QStringLiteral("%1 is a symbolic link; no page is written through one").arg(path);
    if (exists && !replace)
        return QStringLiteral("%1 already exists (%2)").arg(path, howToReplace);
    return {};
}

QString RulesTargetProblem(const QString &path, bool replace, const QString &howToReplace)
{
    // isSymLink is asked before exists(), which follows the link: a link pointing nowhere counts
    // as absent, yet is still refused here.
    const QFileInfo there(path);
    if (there.isSymLink())
        return QStringLiteral("%1 is a symbolic link; no rules are written through one").arg(path);
    if (!replace && there.exists())
        return QStringLiteral("%1 already exists (%2)").arg(path, howToReplace);
    return {};
}

} // namespace brevasto
