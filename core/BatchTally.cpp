/*
 * Records, on a batch's first reading, which rows passed their own checks and how many rules would
 * be written, and hands each passing row's name and link to SeenNames and SiteChains; find() then
 * takes back the count of every repeated line that had been counted.
 */
#include "BatchTally.h"

#include "Links.h"

namespace brevasto {

BatchTally::BatchTally(const QUrl &site, const QString &extension, std::size_t mostRules, bool strict)
    : m_most(mostRules)
    , m_strict(strict)
{
    if (!site.isEmpty())
        m_chains.emplace(site, extension);
}

void BatchTally::add(const BatchRow &row)
{
    if (!row.problem.isEmpty())
        return;
    m_seen.add(row.name, row.line);
    if (m_chains)
        m_chains->add(row.name, row.line, row.link);
    const auto line = std::size_t(row.line);
    // Growing to twice the line keeps reallocations few as lines rise in file order.
    if (line >= m_passed.size())
        m_passed.resize(line * 2);
    m_passed[line] = true;
    if (m_most > 0 && !IsEmptyLink(row.link) && !(m_strict && !LinkProblemOf(row.link, true).isEmpty())) {
        if (line >= m_writable.size())
            m_writable.resize(line * 2);
        m_writable[line] = true;
        ++m_rules;
    }
}

bool BatchTally::find(QString &error)
{
    const auto repeated = [this](int line) {
        m_repeats = true;
        if (std::size_t(line) < m_writable.size() && m_writable[std::size_t(line)])
            --m_rules;
    };
    if (!m_seen.find(repeated)) {
        error = m_seen.error();
        return false;
    }
    if (m_chains)
        m_chains->find();
    return true;
}

} // namespace brevasto
