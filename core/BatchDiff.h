#pragma once

#include "BatchJob.h"
#include "RuleFiles.h"

#include <QHash>
#include <QSet>

namespace brevasto {

// What a batch would change in its folder, said instead of written: each name that would
// be added, changed (old link and status, then new) or removed (a rule of the rules file
// that no row gives), and how many stay the same.
class BatchDiff
{
public:
    // `rules`: the rules file of that format in `folder`, or none for pages of `type`.
    BatchDiff(BatchSink &sink, PageType type, const RulesKind *rules, const QString &folder,
              const std::string &site = {});

    // Reads what stands in the folder; false with the reason when it cannot be read.
    bool begin(QString &error);
    // A row the batch would write.
    void row(const BatchRow &row);
    // Tells what would be removed, and puts the counts in `outcome`.
    void finish(BatchOutcome &outcome);

private:
    BatchSink &m_sink;
    PageType m_type;
    const RulesKind *m_rules;
    QString m_folder;
    std::string m_site;
    QString m_rulesPath;
    QHash<QByteArray, ReadRule> m_old; // the rules file's redirects, by name
    QList<QByteArray> m_oldOrder;
    QSet<QByteArray> m_given; // the names the rows gave
    int m_added = 0;
    int m_changed = 0;
    int m_same = 0;
};

} // namespace brevasto
