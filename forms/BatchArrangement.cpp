/*
 * Works out which rows of a batch table to show and in what order, rereading the CSV text because
 * entries keep only offsets, lines, verdicts and reason positions. ArrangeRows walks the file's
 * records beside the entries, keeps those whose verdict the ShownRows choice accepts and whose
 * name, link or reason holds the filter, then orders them: text columns by a case-insensitive key,
 * the verdict column by SortByVerdict, and the line column in file order, reversing all when
 * descending.
 */
#include "BatchArrangement.h"

#include "BatchReasons.h"
#include "Csv.h"

#include <QStringList>

#include <algorithm>

namespace brevasto {

QString OptionsText(const PageOptions &options)
{
    QStringList parts;
    if (options.cache)
        parts += QStringLiteral("cache");
    if (options.noindex)
        parts += QStringLiteral("noindex");
    if (options.forward)
        parts += QStringLiteral("forward query");
    // Tags follow the flags as key=value, so cache with tag src=mail shows as "cache, src=mail".
    for (const Tag &tag : options.tags)
        parts += QString::fromStdString(tag.key + '=' + tag.value);
    return parts.join(QStringLiteral(", "));
}

bool Shows(ShownRows show, RowKind verdict)
{
    using Show = ShownRows;
    using Verdict = RowKind;
    switch (show) {
    case Show::All:
        return true;
    case Show::Problems:
        // Problems takes every row that is not Ready, refused and warnings alike.
        return verdict != Verdict::Ready;
    case Show::Refused:
        return verdict == Verdict::Refused;
    case Show::Warnings:
        return verdict == Verdict::Warning;
    case Show::Ready:
        return verdict == Verdict::Ready;
    }
    // Reached only by a value outside the enum's named cases.
    return true;
}

void SortByVerdict(std::vector<qint32> &shown, const std::vector<BatchEntry> &entries)
{
    // Larger RowKind values come first; stable_sort keeps file order among equal verdicts.
    std::stable_sort(shown.begin(), shown.end(), [&entries](qint32 a, qint32 b) {
        return entries[std::size_t(a)].verdict > entries[std::size_t(b)].verdict;
    });
}

std::optional<std::vector<qint32>> ArrangeRows(const Arrangement &request,
                                               const std::vector<BatchEntry> &entries,
                                               const std::function<bool()> &stop)
{
    CsvFile file(request.textPath, {"name", "link"});
    QFile reasons(request.reasonsPath);
    if (!request.reasonsPath.isEmpty())
        reasons.open(QIODevice::ReadOnly);
    std::vector<qint32> shown;
    // Each row's key, in one block of text: a string per row would cost more than the
    // text itself.
    QByteArray keys;
    std::vector<std::pair<qint64, qint32>> keyAt;
    const int column = request.column;
    // Name, link, status and options sort by text; the line and verdict columns need no key.
    const bool textKey = column >= NameColumn && column <= OptionsColumn;
    if (file.open()) {
        CsvRecord record;
        std::size_t next = 0;
        // Entries and records both follow file order, so one pass matches them, skipping records
        // at no entry's offset; stop is asked per record, and a stop gives nullopt, not a partial
        // list.
        while (next < entries.size() && file.next(record)) {
            if (stop())
                return std::nullopt;
            if (record.offset != entries[next].offset)
                continue;
            const BatchEntry &entry = entries[next];
            // next counts every matched entry, shown or not, so index stays its position in
            // entries.
            const auto index = qint32(next++);
            if (!Shows(request.show, RowKind(entry.verdict)))
                continue;
            // A record that failed to parse keeps an empty name and link and the request's
            // options.
            BatchRow row{record.line, {}, {}, request.options, {}, record.offset};
            if (record.error.isEmpty())
                request.columns.apply(record.fields, row);
            if (!request.filter.isEmpty()) {
                const bool found =
                    QString::fromUtf8(row.name).contains(request.filter, Qt::CaseInsensitive)
                    || QString::fromUtf8(row.link).contains(request.filter, Qt::CaseInsensitive)
                    || (entry.reason >= 0
                        && BatchReasons::read(reasons, entry.reason)
                               .contains(request.filter, Qt::CaseInsensitive));
                if (!found)
                    continue;
            }
            shown.push_back(index);
            if (textKey) {
                QByteArray key;
                if (column == NameColumn)
                    key = row.name;
                else if (column == LinkColumn)
                    key = row.link;
                else if (column == StatusColumn)
                    key = QByteArray::number(row.options.status).rightJustified(3, '0');
                else
                    key = OptionsText(row.options).toUtf8();
                // Keys share one block of text and each is found by its offset and length there.
                keyAt.emplace_back(keys.size(), qint32(key.size()));
                keys += key;
            }
        }
    }
    if (textKey) {
        // Sorting positions into shown lets keyOf reach each row's key by the position it was
        // stored at.
        std::vector<qint32> order(shown.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = qint32(i);
        const auto keyOf = [&](qint32 i) {
            return QByteArrayView(keys.constData() + keyAt[std::size_t(i)].first,
                                  keyAt[std::size_t(i)].second);
        };
        std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
            const int by = keyOf(a).compare(keyOf(b), Qt::CaseInsensitive);
            // Equal keys fall back to position, keeping file order.
            return by != 0 ? by < 0 : a < b;
        });
        std::vector<qint32> sorted(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            sorted[i] = shown[std::size_t(order[i])];
        shown = std::move(sorted);
    } else if (column == VerdictColumn) {
        SortByVerdict(shown, entries);
    }
    // Column -1 is file order, which descending leaves alone; the line column reversed shows the
    // last line first.
    if (request.descending && column >= 0)
        std::reverse(shown.begin(), shown.end());
    return shown;
}

} // namespace brevasto
