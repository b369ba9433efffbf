#pragma once

#include "BatchRows.h"
#include "SeenNames.h"
#include "SiteChains.h"

#include <optional>
#include <vector>

namespace brevasto {

// What the first reading of a batch file learns for the second, in memory bounded by the
// names' sort: which rows passed their own checks (a bit per line), the names given more
// than once, the chains and loops on the site, and how many rules would be written, for
// hosts that read a limited number.
class BatchTally
{
public:
    // `site`: where the batch is published, or empty; `extension`: the pages', or none for
    // rules; `mostRules`: the host's limit, 0 for none.
    BatchTally(const QUrl &site, const QString &extension, std::size_t mostRules, bool strict);

    // A row of the first reading, in the order of the file.
    void add(const BatchRow &row);
    // Every row is added: finds repeats, chains and loops. False with the reason when the
    // names could not be sorted.
    bool find(QString &error);

    bool passed(int line) const { return std::size_t(line) < m_passed.size() && m_passed[std::size_t(line)]; }
    // The line that first gave the name of a row that passed, or 0; asked in line order.
    int earlierLine(int line) { return m_seen.earlierLine(line); }
    const SiteChains *chains() const { return m_chains ? &*m_chains : nullptr; }
    // Rules that would be written, the repeats left out; and whether that is over the limit.
    std::size_t rules() const { return m_rules; }
    bool overLimit() const { return m_most > 0 && m_rules > m_most; }
    // True when a row's verdict depends on other rows: a name is repeated, or chains are
    // looked for.
    bool crossRows() const { return m_repeats || m_chains; }

private:
    SeenNames m_seen;
    std::optional<SiteChains> m_chains;
    std::vector<bool> m_passed;   // by line: the rows found free of their own problems
    std::vector<bool> m_writable; // by line, when counted: rows whose rule would be written
    std::size_t m_most;
    bool m_strict;
    std::size_t m_rules = 0;
    bool m_repeats = false;
};

} // namespace brevasto
