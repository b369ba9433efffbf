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

} // namespace

namespace {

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
        const BatchEntry entry{row.offset, m_reasons.keep(row.reason), row.line, quint8(row.verdict)};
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

bool BatchTable::shows(const BatchEntry &entry) const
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
            SortByVerdict(shown, m_entries);
        if (m_sortOrder == Qt::DescendingOrder && m_sortColumn >= 0)
            std::reverse(shown.begin(), shown.end());
        return setShown(std::move(shown), false);
    }

    // The rows' text is read from the file again, on a thread of its own; the rows shown
    // stay as they are until it is done.
    m_arranging = true;
    const Arrangement request{
        m_copied ? m_copyName : m_path,     m_reasons.flushed(), m_show,           m_filter, m_sortColumn,
        m_sortOrder == Qt::DescendingOrder, m_columns,           m_choices.options};
    m_arranger = QThread::create([this, arrangement, request, entries = m_entries] {
        std::optional<std::vector<qint32>> shown =
            ArrangeRows(request, entries, [] { return QThread::currentThread()->isInterruptionRequested(); });
        if (!shown)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, arrangement, shown = std::move(*shown)]() mutable {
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
    const BatchEntry &at = m_entries[std::size_t(entry)];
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
    const BatchEntry &entry = m_entries[std::size_t(entryIndex)];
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
