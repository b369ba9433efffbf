#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QFile;

namespace brevasto {

// Sorts more entries (a key of bytes and a number) than memory may hold: entries are
// gathered up to a budget, each full batch is sorted and written to a temporary file of
// its own, and the files are merged as they are read back. Entries that fit the budget
// never touch the disk.
class ExternalSorter
{
public:
    explicit ExternalSorter(qsizetype budget = 16 * 1024 * 1024);
    ~ExternalSorter();
    ExternalSorter(const ExternalSorter &) = delete;
    ExternalSorter &operator=(const ExternalSorter &) = delete;

    void add(QByteArrayView key, quint32 value);
    // Adding is over: from now on next() gives every entry in order of key, then value.
    // False with error() when the temporary files could not be written.
    bool sort();
    bool next(QByteArray &key, quint32 &value);
    // Why the entries could not be sorted or read back, or an empty string.
    QString error() const { return m_error; }

private:
    struct Entry
    {
        quint64 prefix; // the key's first bytes, big-endian: most comparisons end there
        qsizetype offset;
        quint32 size;
        quint32 value;
    };
    struct Run;

    QByteArrayView keyOf(const Entry &entry) const;
    void sortInMemory();
    bool spill();

    qsizetype m_budget;
    QByteArray m_keys;
    std::vector<Entry> m_entries;
    std::size_t m_taken = 0;
    std::vector<std::unique_ptr<Run>> m_runs;
    std::vector<Run *> m_heap; // the runs by their next entry, smallest first
    bool m_sorted = false;
    QString m_error;
};

} // namespace brevasto
