#pragma once

#include "ExternalSorter.h"

#include <functional>

namespace brevasto {

// Which rows of a file give a name that an earlier row gave, in bounded memory whatever
// the number of rows: every name is added with its line, then sorted on disk where it
// must be, so that the rows that repeat a name are known before the first is written.
class SeenNames
{
public:
    // `budget`: the memory each of the two sorts may hold.
    explicit SeenNames(qsizetype budget = 16 * 1024 * 1024)
        : m_names(budget)
        , m_repeats(budget)
    {}

    void add(QByteArrayView name, int line);
    // Every name is added: finds the repeats, each told to `repeated` when given. False
    // with error() when that failed.
    bool find(const std::function<void(int line)> &repeated = {});
    // The line that first gave the name of the row on `line`, or 0 when it is the first;
    // asked of rows in the order of their lines.
    int earlierLine(int line);
    QString error() const;

private:
    bool advance();

    ExternalSorter m_names;
    ExternalSorter m_repeats; // by line: the line that first gave the name
    bool m_have = false;
    quint32 m_line = 0;
    quint32 m_first = 0;
};

} // namespace brevasto
