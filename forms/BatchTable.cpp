#include "BatchTable.h"

#include "BatchJob.h"
#include "SystemColours.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace brevasto {

namespace {

// Long enough for any name and for the links people write; a longer cell is cut where it
// is shown, since nobody reads a megabyte in a table.
constexpr qsizetype ShownCharacters = 2000;

QString Shown(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes.left(ShownCharacters * 4));
    if (text.size() > ShownCharacters)
        text = text.left(ShownCharacters) + QChar(0x2026);
    // A line break in a cell would make the row tall; its place is still seen.
    text.replace(u'\n', QChar(0x21B5));
    text.remove(u'\r');
    return text;
}

QString OptionsText(const PageOptions &options)
{
    QStringList parts;
    if (options.cache)
        parts += QStringLiteral("cache");
    if (options.noindex)
        parts += QStringLiteral("noindex");
    if (options.forward)
        parts += QStringLiteral("forward query");
    for (const Tag &tag : options.tags)
        parts += QString::fromStdString(tag.key + '=' + tag.value);
    return parts.join(QStringLiteral(", "));
}

bool Shows(BatchTable::Show show, BatchTable::Verdict verdict)
{
    using Show = BatchTable::Show;
    using Verdict = BatchTable::Verdict;
    switch (show) {
    case Show::All:
        return true;
    case Show::Problems:
        return verdict != Verdict::Ready;
    case Show::Refused:
        return verdict == Verdict::Refused;
    case Show::Warnings:
        return verdict == Verdict::Warning;
    case Show::Ready:
        return verdict == Verdict::Ready;
    }
    return true;
}

// Why these choices cannot be written at all, before any row is read; or empty.
QString ChoicesProblem(const BatchSettings &choices)
{
    switch (ClashOf(choices)) {
    case SettingsClash::None:
    case SettingsClash::FlattenWithoutSite: // not offered without a site
        break;
    case SettingsClash::BulkWithoutSite:
        return QStringLiteral("Cloudflare's bulk redirects name the host: give the site's address");
    case SettingsClash::BulkWithPort:
        return QStringLiteral("Cloudflare's bulk redirects match no port: give the site without one");
    }
    if (choices.outPath.isEmpty())
        return QStringLiteral("choose the folder to write to");
    return {};
}

} // namespace

namespace {

// The file as it stood when it was read: a file saved over it, in place or as a new file
// under its name, shows here.
BatchTable::Stamp StampOf(const QString &path)
{
    struct stat there
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &there) != 0)
        return {};
    return {qint64(there.st_size), qint64(there.st_mtim.tv_sec) * 1000000000 + there.st_mtim.tv_nsec,
            quint64(there.st_ino), quint64(there.st_dev)};
}

} // namespace

BatchTable::BatchTable(QString path, QObject *parent)
    : QAbstractTableModel(parent)
    , m_path(std::move(path))
{
    // The file itself, and its folder for a file saved as a new one under the name.
    m_watcher.addPath(m_path);
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &BatchTable::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &BatchTable::fileChanged);
    m_reread.setSingleShot(true);
    m_reread.setInterval(200);
    connect(&m_reread, &QTimer::timeout, this, [this] {
        if (m_generation == 0 || StampOf(m_path) == m_stamp)
            return;
        m_changedOnDisk = true;
        check(m_choices);
    });
}

void BatchTable::fileChanged()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    // Not put off again by each cell that finds the file changed, as it is painted.
    if (!m_reread.isActive())
        m_reread.start();
}

BatchTable::~BatchTable()
{
    stopThreads();
}

void BatchTable::stopThreads()
{
    for (QThread *thread : {m_checker, m_arranger}) {
        if (!thread)
            continue;
        thread->requestInterruption();
        thread->wait();
        delete thread;
    }
    m_checker = nullptr;
    m_arranger = nullptr;
    m_arranging = false;
}

namespace {

// Tells the table, from the checker's thread, what the batch job finds row by row: the
// first rows at once, the rest a few times a second.
class Checker : public BatchSink
{
public:
    using Send = std::function<void(qsizetype first, QList<BatchTable::Checked> rows, char separator,
                                    BatchColumns columns, bool copied)>;
    using Counted = std::function<void(qsizetype rows)>;

    Checker(Send send, Counted counted)
        : m_send(std::move(send))
        , m_counted(std::move(counted))
    {
        m_sinceSent.start();
    }

    bool wantsFirstVerdicts() const override { return true; }
    void opened(const BatchRows &rows) override { m_rows = &rows; }
    bool progress(BatchPhase phase, qint64, qint64) override
    {
        if (phase == BatchPhase::Sorting && m_phase == BatchPhase::Reading) {
            // The first reading is done: its rows are all there, and their count known.
            m_phase = phase;
            flush(true);
            m_counted(m_sent);
        }
        return !QThread::currentThread()->isInterruptionRequested();
    }
    void row(const BatchRow &row, const RowResult &result, bool final) override
    {
        if (final && m_phase != BatchPhase::Writing) {
            // The second reading says each row again, from the first.
            m_phase = BatchPhase::Writing;
            m_sent = 0;
        }
        // What a row's cells are read with, taken while the reading that found it is open.
        m_separator = m_rows->separator();
        if (m_columns.names != m_rows->columns().names)
            m_columns = m_rows->columns();
        m_copied = m_rows->copied();
        BatchTable::Checked checked{row.offset, row.line, BatchTable::Verdict(result.kind), {}};
        checked.reason = result.kind == RowKind::Refused
                             ? result.refused
                             : (result.warnings + result.notes).join(QStringLiteral("; "));
        m_batch += std::move(checked);
        flush(false);
    }
    void flush(bool now)
    {
        if (m_batch.isEmpty() || (!now && m_sinceSent.elapsed() < (m_sent == 0 ? 20 : 100)))
            return;
        const qsizetype first = m_sent;
        m_sent += m_batch.size();
        m_send(first, std::exchange(m_batch, {}), m_separator, m_columns, m_copied);
        m_sinceSent.restart();
    }

private:
    Send m_send;
    Counted m_counted;
    const BatchRows *m_rows = nullptr; // the reading open now
    char m_separator = ',';
    BatchColumns m_columns;
    bool m_copied = false;
    BatchPhase m_phase = BatchPhase::Reading;
    QList<BatchTable::Checked> m_batch;
    qsizetype m_sent = 0;
    QElapsedTimer m_sinceSent;
};

} // namespace

const QString BatchTable::ReplaceHint = QStringLiteral("\"Replace\" replaces it");

void BatchTable::check(const BatchSettings &choices)
{
    stopThreads();
    m_choices = choices;
    m_cells.clear();
    if (const Stamp now = StampOf(m_path); now != m_stamp) {
        // Cells are read from the file at the offsets its last reading found: another
        // file under the name, or new bytes in it, would put the wrong text in every
        // cell. The rows go, and come back as the file is read again.
        m_stamp = now;
        forget();
    }
    const int generation = ++m_generation;
    m_checking = true;
    QTemporaryFile *copy = nullptr;
    if (!m_copyWhole) {
        // A reading stopped half-way left half a copy: this one copies from the start.
        m_text.close();
        m_copy = std::make_unique<QTemporaryFile>();
        if (m_copy->open()) {
            copy = m_copy.get();
            m_copyName = m_copy->fileName();
        }
    }
    m_checker = QThread::create([this, generation, choices, copy] {
        Checker checker(
            [this, generation, copy](qsizetype first, QList<Checked> rows, char separator,
                                     BatchColumns columns, bool copied) {
                if (copy)
                    copy->flush();
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, first, rows = std::move(rows), separator, columns = std::move(columns),
                     copied] { receive(generation, first, rows, separator, columns, copied); },
                    Qt::QueuedConnection);
            },
            [this, generation](qsizetype count) {
                QMetaObject::invokeMethod(
                    this, [this, generation, count] { receiveEnd(generation, count, {}, false, {}); },
                    Qt::QueuedConnection);
            });
        BatchJob job(choices, checker);
        job.setReplaceHint(ReplaceHint);
        job.copyTextTo(copy);
        const BatchOutcome outcome = job.check();
        if (outcome.stopped)
            return;
        checker.flush(true);
        QString problem = !outcome.failure.isEmpty() ? outcome.failure : ChoicesProblem(choices);
        const QString writeProblem = problem.isEmpty() ? outcome.writeProblem : QString();
        QMetaObject::invokeMethod(
            this,
            [this, generation, count = outcome.rows, problem, writeProblem] {
                receiveEnd(generation, count, problem, true, writeProblem);
            },
            Qt::QueuedConnection);
    });
    m_checker->start();
    emit progressed();
}

void BatchTable::forget()
{
    beginResetModel();
    m_entries.clear();
    m_shown.clear();
    m_identity = true;
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_cells.clear();
    m_text.close();
    m_copied = false;
    m_copyWhole = false;
    endResetModel();
}

void BatchTable::receive(int generation, qsizetype first, QList<Checked> rows, char separator,
                         BatchColumns columns, bool copied)
{
    if (generation != m_generation)
        return;
    if (m_separator != separator || m_columns.names != columns.names || (copied && !m_copied))
        m_cells.clear();
    m_separator = separator;
    m_columns = std::move(columns);
    if (copied && !m_copied) {
        m_copied = true;
        m_text.close();
    }
    const qsizetype had = qsizetype(m_entries.size());
    const qsizetype shownBefore = m_identity ? had : qsizetype(m_shown.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Checked &row = rows[i];
        const Entry entry{row.offset, m_reasons.keep(row.reason), row.line, quint8(row.verdict)};
        const qsizetype at = first + i;
        if (at < qsizetype(m_entries.size())) {
            --m_counts[m_entries[std::size_t(at)].verdict];
            m_entries[std::size_t(at)] = entry;
        } else {
            m_entries.push_back(entry);
            if (!m_identity && inMemoryArrangement() && m_sortColumn < 0 && shows(entry))
                m_shown.push_back(qint32(at));
        }
        ++m_counts[int(row.verdict)];
    }
    const qsizetype shownAfter = m_identity ? qsizetype(m_entries.size()) : qsizetype(m_shown.size());
    if (shownAfter > shownBefore) {
        beginInsertRows({}, int(shownBefore), int(shownAfter - 1));
        endInsertRows();
    }
    if (first < had && shownBefore > 0)
        emit dataChanged(index(0, 0), index(int(shownBefore - 1), Columns - 1));
    emit progressed();
}

void BatchTable::receiveEnd(int generation, qsizetype rows, QString problem, bool readingDone,
                            QString writeProblem)
{
    if (generation != m_generation)
        return;
    if (rows < qsizetype(m_entries.size())) {
        // The file is shorter than when it was last read.
        beginResetModel();
        for (auto at = std::size_t(rows); at < m_entries.size(); ++at)
            --m_counts[m_entries[at].verdict];
        m_entries.resize(std::size_t(rows));
        m_shown.clear();
        m_identity = true;
        endResetModel();
    }
    if (readingDone || !problem.isEmpty()) {
        m_problem = problem;
        m_writeProblem = writeProblem;
        m_copyWhole = m_copyWhole || problem.isEmpty();
        m_checking = false;
        if (m_checker) {
            m_checker->wait();
            delete std::exchange(m_checker, nullptr);
        }
        if (!inMemoryArrangement() || !m_identity || m_sortColumn >= 0)
            arrange();
        emit checked();
    }
    emit progressed();
}

qint64 BatchTable::Reasons::keep(const QString &reason)
{
    if (reason.isEmpty() || m_failed)
        return -1;
    if (const auto found = m_recent.constFind(reason); found != m_recent.cend())
        return *found;
    if (!m_file.isOpen() && !m_file.open()) {
        m_failed = true;
        return -1;
    }
    const QByteArray bytes = reason.toUtf8();
    const qint64 at = m_file.pos();
    const quint32 size = quint32(bytes.size());
    if (m_file.write(reinterpret_cast<const char *>(&size), sizeof size) != sizeof size
        || m_file.write(bytes) != bytes.size()) {
        m_failed = true;
        return -1;
    }
    if (m_recent.size() >= 4096)
        m_recent.clear();
    m_recent.insert(reason, at);
    return at;
}

QString BatchTable::Reasons::flushed()
{
    if (!m_file.isOpen() || !m_file.flush())
        return {};
    return m_file.fileName();
}

QString BatchTable::Reasons::read(QFile &file, qint64 at)
{
    quint32 size = 0;
    if (!file.seek(at) || file.read(reinterpret_cast<char *>(&size), sizeof size) != sizeof size)
        return {};
    return QString::fromUtf8(file.read(size));
}

QString BatchTable::Reasons::text(qint64 at) const
{
    if (at < 0)
        return {};
    if (const QString *shown = m_shown.object(at))
        return *shown;
    const QString name = const_cast<Reasons *>(this)->flushed();
    if (name.isEmpty())
        return {};
    if (!m_reader.isOpen()) {
        m_reader.setFileName(name);
        if (!m_reader.open(QIODevice::ReadOnly))
            return {};
    }
    const QString text = read(m_reader, at);
    m_shown.insert(at, new QString(text));
    return text;
}

bool BatchTable::shows(const Entry &entry) const
{
    return Shows(m_show, Verdict(entry.verdict));
}

bool BatchTable::inMemoryArrangement() const
{
    return m_filter.isEmpty()
           && (m_sortColumn < 0 || m_sortColumn == LineColumn || m_sortColumn == VerdictColumn);
}

void BatchTable::setShow(Show show)
{
    m_show = show;
    arrange();
}

void BatchTable::setFilterText(const QString &text)
{
    m_filter = text.trimmed();
    arrange();
}

void BatchTable::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    arrange();
}

void BatchTable::arrange()
{
    if (m_arranger) {
        m_arranger->requestInterruption();
        m_arranger->wait();
        delete std::exchange(m_arranger, nullptr);
    }
    const int arrangement = ++m_arrangement;
    const bool fileOrder =
        m_sortColumn < 0 || (m_sortColumn == LineColumn && m_sortOrder == Qt::AscendingOrder);
    if (m_show == Show::All && m_filter.isEmpty() && fileOrder)
        return setShown({}, true);
    if (inMemoryArrangement()) {
        std::vector<qint32> shown;
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (shows(m_entries[i]))
                shown.push_back(qint32(i));
        if (m_sortColumn == VerdictColumn)
            sortByVerdict(shown, m_entries);
        if (m_sortOrder == Qt::DescendingOrder && m_sortColumn >= 0)
            std::reverse(shown.begin(), shown.end());
        return setShown(std::move(shown), false);
    }

    // The rows' text is read from the file again, on a thread of its own; the rows shown
    // stay as they are until it is done.
    m_arranging = true;
    const QString textPath = m_copied ? m_copyName : m_path;
    m_arranger = QThread::create([this, arrangement, textPath, entries = m_entries,
                                  reasonsPath = m_reasons.flushed(), show = m_show, filter = m_filter,
                                  column = m_sortColumn, order = m_sortOrder, columns = m_columns,
                                  options = m_choices.options] {
        QThread *thread = QThread::currentThread();
        CsvFile file(textPath, {"name", "link"});
        QFile reasons(reasonsPath);
        if (!reasonsPath.isEmpty())
            reasons.open(QIODevice::ReadOnly);
        std::vector<qint32> shown;
        // Each row's key, in one block of text: a string per row would cost more than the
        // text itself.
        QByteArray keys;
        std::vector<std::pair<qint64, qint32>> keyAt;
        const bool textKey = column >= NameColumn && column <= OptionsColumn;
        if (file.open()) {
            CsvRecord record;
            std::size_t next = 0;
            while (next < entries.size() && file.next(record)) {
                if (thread->isInterruptionRequested())
                    return;
                if (record.offset != entries[next].offset)
                    continue;
                const Entry &entry = entries[next];
                const auto index = qint32(next++);
                if (!Shows(show, Verdict(entry.verdict)))
                    continue;
                BatchRow row{record.line, {}, {}, options, {}, record.offset};
                if (record.error.isEmpty())
                    columns.apply(record.fields, row);
                if (!filter.isEmpty()) {
                    const bool found =
                        QString::fromUtf8(row.name).contains(filter, Qt::CaseInsensitive)
                        || QString::fromUtf8(row.link).contains(filter, Qt::CaseInsensitive)
                        || (entry.reason >= 0
                            && Reasons::read(reasons, entry.reason).contains(filter, Qt::CaseInsensitive));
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
                    keyAt.emplace_back(keys.size(), qint32(key.size()));
                    keys += key;
                }
            }
        }
        if (textKey) {
            std::vector<qint32> order(shown.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = qint32(i);
            const auto keyOf = [&](qint32 i) {
                return QByteArrayView(keys.constData() + keyAt[std::size_t(i)].first,
                                      keyAt[std::size_t(i)].second);
            };
            std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
                const int by = keyOf(a).compare(keyOf(b), Qt::CaseInsensitive);
                return by != 0 ? by < 0 : a < b;
            });
            std::vector<qint32> sorted(order.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                sorted[i] = shown[std::size_t(order[i])];
            shown = std::move(sorted);
        } else if (column == VerdictColumn) {
            sortByVerdict(shown, entries);
        }
        if (order == Qt::DescendingOrder && column >= 0)
            std::reverse(shown.begin(), shown.end());
        QMetaObject::invokeMethod(
            this,
            [this, arrangement, shown = std::move(shown)]() mutable {
                if (arrangement != m_arrangement)
                    return;
                if (m_arranger) {
                    m_arranger->wait();
                    delete std::exchange(m_arranger, nullptr);
                }
                setShown(std::move(shown), false);
            },
            Qt::QueuedConnection);
    });
    m_arranger->start();
}

void BatchTable::sortByVerdict(std::vector<qint32> &shown, const std::vector<Entry> &entries)
{
    std::stable_sort(shown.begin(), shown.end(), [&entries](qint32 a, qint32 b) {
        return entries[std::size_t(a)].verdict > entries[std::size_t(b)].verdict;
    });
}

void BatchTable::setShown(std::vector<qint32> shown, bool identity)
{
    beginResetModel();
    m_identity = identity;
    m_shown = std::move(shown);
    endResetModel();
    m_arranging = false;
    emit arranged();
}

qsizetype BatchTable::entryAt(int row) const
{
    return m_identity ? row : m_shown[std::size_t(row)];
}

BatchTable::Verdict BatchTable::verdictAt(int row) const
{
    return Verdict(m_entries[std::size_t(entryAt(row))].verdict);
}

QString BatchTable::reasonAt(int row) const
{
    return m_reasons.text(m_entries[std::size_t(entryAt(row))].reason);
}

const BatchRow *BatchTable::rowOf(qsizetype entry) const
{
    if (BatchRow *cached = m_cells.object(entry))
        return cached;
    if (!m_text.isOpen()) {
        m_text.setFileName(m_copied ? m_copyName : m_path);
        if (!m_text.open(QIODevice::ReadOnly))
            return nullptr;
    }
    const Entry &at = m_entries[std::size_t(entry)];
    std::optional<CsvRecord> record;
    for (qsizetype size = 4096; !record && size <= 2 * MostCsvRecordBytes; size *= 4) {
        if (!m_text.seek(at.offset))
            return nullptr;
        const QByteArray bytes = m_text.read(size);
        record = CsvRecordAt(bytes, m_separator, bytes.size() < size);
        if (bytes.size() < size)
            break;
    }
    if (!m_copied) {
        // Bytes written into the file since it was read would be read here at offsets
        // that no longer start its rows: nothing is shown of them, and the file is read
        // again.
        struct stat there
        {
        };
        if (::fstat(m_text.handle(), &there) != 0 || qint64(there.st_size) != m_stamp.size
            || qint64(there.st_mtim.tv_sec) * 1000000000 + there.st_mtim.tv_nsec != m_stamp.modified) {
            QMetaObject::invokeMethod(const_cast<BatchTable *>(this), &BatchTable::fileChanged,
                                      Qt::QueuedConnection);
            return nullptr;
        }
    }
    auto *row = new BatchRow{at.line, {}, {}, m_choices.options, {}, at.offset};
    if (record && record->error.isEmpty())
        m_columns.apply(record->fields, *row);
    m_cells.insert(entry, row, 1 + int((row->name.size() + row->link.size()) / 1024));
    return row;
}

int BatchTable::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_identity ? m_entries.size() : m_shown.size());
}

int BatchTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant BatchTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const qsizetype entryIndex = entryAt(index.row());
    const Entry &entry = m_entries[std::size_t(entryIndex)];
    const auto verdict = Verdict(entry.verdict);
    const int column = index.column();
    if (column == VerdictColumn) {
        const QString reason = m_reasons.text(entry.reason);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            switch (verdict) {
            case Verdict::Ready:
                // A sign as well as a colour: the verdict is read without either.
                return reason.isEmpty() ? QStringLiteral("\u2714 ready")
                                        : QStringLiteral("\u2714 ready: %1").arg(reason);
            case Verdict::Warning:
                return QStringLiteral("\u26A0 %1").arg(reason);
            case Verdict::Refused:
                return QStringLiteral("\u2716 refused: %1").arg(reason);
            }
            break;
        case Qt::DecorationRole:
            if (verdict == Verdict::Refused)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
            if (verdict == Verdict::Warning)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return {};
        default:
            break;
        }
    }
    if (role == Qt::ForegroundRole && verdict != Verdict::Ready) {
        // The designed red and amber, made readable on whatever the theme's base is; found
        // again only when the theme changes, not for every cell painted.
        const QColor base = QApplication::palette().color(QPalette::Base);
        if (base != m_colouredOn) {
            m_colouredOn = base;
            m_refusedColour = ReadableOn(QColor(0xB0, 0x00, 0x20), base, 7.0);
            m_warningColour = ReadableOn(QColor(0x8A, 0x5A, 0x00), base, 7.0);
        }
        return verdict == Verdict::Refused ? m_refusedColour : m_warningColour;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    if (column == LineColumn)
        return role == Qt::DisplayRole ? QVariant(entry.line) : QVariant(QString::number(entry.line));
    const BatchRow *row = rowOf(entryIndex);
    if (!row)
        return {};
    switch (column) {
    case NameColumn:
        return Shown(row->name);
    case LinkColumn:
        return Shown(row->link);
    case StatusColumn:
        return row->options.status == 0 ? QString() : QString::number(row->options.status);
    case OptionsColumn:
        return OptionsText(row->options);
    default:
        return {};
    }
}

QVariant BatchTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LineColumn:
        return QStringLiteral("Line");
    case NameColumn:
        return QStringLiteral("Name");
    case LinkColumn:
        return QStringLiteral("Link");
    case StatusColumn:
        return QStringLiteral("Status");
    case OptionsColumn:
        return QStringLiteral("Options");
    case VerdictColumn:
        return QStringLiteral("Verdict");
    default:
        return {};
    }
}

} // namespace brevasto
