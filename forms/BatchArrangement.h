#pragma once

#include "BatchJob.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brevasto {

// The columns of the batch window's table.
enum BatchColumn { LineColumn, NameColumn, LinkColumn, StatusColumn, OptionsColumn, VerdictColumn, Columns };
// Which rows are shown, by verdict.
enum class ShownRows { All, Problems, Refused, Warnings, Ready };

// A row of the table as kept in memory, for a file of millions of rows: where its record
// starts in the file's text, where its reason is kept, its line and its verdict.
struct BatchEntry
{
    qint64 offset;
    qint64 reason; // in the reasons' file; -1 for none
    qint32 line;
    quint8 verdict; // a RowKind
};
static_assert(sizeof(BatchEntry) == 24);

bool Shows(ShownRows shown, RowKind verdict);
// A row's options as its cell shows them.
QString OptionsText(const PageOptions &options);

// The verdict first, most serious first, then the order they are in (the file's).
void SortByVerdict(std::vector<qint32> &shown, const std::vector<BatchEntry> &entries);

// The rows to show, filtered by text and sorted by a column's text, which is read from
// the file again.
struct Arrangement
{
    QString textPath;    // the file's text, at the entries' offsets
    QString reasonsPath; // the reasons' file, for the filter
    ShownRows show = ShownRows::All;
    QString filter;
    int column = -1; // a BatchColumn, or -1 for the file's order
    bool descending = false;
    BatchColumns columns;
    PageOptions options;
};

// The entries shown, in order; none when `stop` says so before the end.
std::optional<std::vector<qint32>> ArrangeRows(const Arrangement &request,
                                               const std::vector<BatchEntry> &entries,
                                               const std::function<bool()> &stop);

} // namespace brevasto
