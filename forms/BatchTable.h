#pragma once

#include "BatchArrangement.h"
#include "BatchJob.h"
#include "BatchReasons.h"
#include "Rules.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QColor>
#include <QFile>
#include <QFileSystemWatcher>
#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>
#include <vector>

namespace brevasto {

// The rows of a batch file in a table, each with what writing it would come to: ready,
// a warning, or refused, and why. The file is read and checked on a thread of its own,
// its rows shown as they come; what the table keeps of a row is where its record starts
// and its verdict, and a row's cells are read again from the file when they are shown,
// so that a file of millions of rows takes little memory.
class BatchTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    using enum BatchColumn;
    using Column = BatchColumn;
    using Verdict = RowKind;
    using Show = ShownRows;

    explicit BatchTable(QString path, QObject *parent = nullptr);
    ~BatchTable() override;

    // Reads the file again and checks every row for these choices.
    void check(const BatchSettings &choices);
    // How the window replaces what stands in the folder, in its reasons.
    static const QString ReplaceHint;
    bool checking() const { return m_checking; }
    // The file changed on disk since the window first read it, and was read again.
    bool changedOnDisk() const { return m_changedOnDisk; }

    QString path() const { return m_path; }
    // Why nothing can be written as chosen: the file cannot be read, it holds more rules
    // than the host reads, the rules file stands there already, ...; or an empty string.
    QString problem() const { return m_problem; }
    // Why writing would stop though comparing can go on: the rules file stands there.
    QString writeProblem() const { return m_writeProblem; }
    qsizetype rows() const { return qsizetype(m_entries.size()); }
    qsizetype count(Verdict verdict) const { return m_counts[int(verdict)]; }

    void setShow(Show show);
    void setFilterText(const QString &text);
    // Arranging rows by their text reads the file again: true until it is done.
    bool arranging() const { return m_arranging; }

    // The verdict of the row shown at `row`, and its reason.
    Verdict verdictAt(int row) const;
    QString reasonAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // What tells a file from the same file changed.
    struct Stamp
    {
        qint64 size = -1;
        qint64 modified = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp &) const = default;
    };

    // A row as checked: where its record starts, its line, its verdict and why.
    struct Checked
    {
        qint64 offset = 0;
        int line = 0;
        Verdict verdict = Verdict::Ready;
        QString reason;
    };

signals:
    // Rows were read or checked again, or the counts changed.
    void progressed();
    // The file was read and every row checked.
    void checked();
    // The rows shown were filtered or sorted anew.
    void arranged();

private:
    void stopThreads();
    // Every row, until the file is read again.
    void forget();
    // The file is saved over, in place or as a new file under its name: it is read again.
    void fileChanged();
    void receive(int generation, qsizetype first, QList<Checked> rows, char separator, BatchColumns columns,
                 bool copied);
    void receiveEnd(int generation, qsizetype rows, QString problem, bool readingDone, QString writeProblem);
    void arrange();
    // Shows these entries, in this order; or, with `identity`, every entry in the file's.
    void setShown(std::vector<qint32> shown, bool identity);
    bool inMemoryArrangement() const;
    qsizetype entryAt(int row) const;
    const BatchRow *rowOf(qsizetype entry) const;
    bool shows(const BatchEntry &entry) const;

    QString m_path;
    BatchSettings m_choices;
    Stamp m_stamp; // the file's, when it was last read
    QFileSystemWatcher m_watcher;
    QTimer m_reread; // a save is often several writes: read once they pause
    bool m_changedOnDisk = false;
    std::vector<BatchEntry> m_entries;
    qsizetype m_counts[3] = {0, 0, 0};
    BatchReasons m_reasons;
    QString m_problem;
    QString m_writeProblem;
    bool m_checking = false;
    int m_generation = 0;

    // The file's text as UTF-8: the file itself, or a copy of a file in UTF-16.
    std::unique_ptr<QTemporaryFile> m_copy;
    QString m_copyName;
    bool m_copied = false;    // the rows' offsets are the copy's
    bool m_copyWhole = false; // the copy holds the whole text
    char m_separator = ',';
    BatchColumns m_columns;
    mutable QFile m_text;
    // The rows last shown, by the kilobytes of their cells.
    mutable QCache<qsizetype, BatchRow> m_cells{32 * 1024};

    // The colours of refused and warned rows, for the theme's base they were found on.
    mutable QColor m_colouredOn;
    mutable QColor m_refusedColour;
    mutable QColor m_warningColour;

    Show m_show = Show::All;
    QString m_filter;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_identity = true;      // every row, in the file's order
    std::vector<qint32> m_shown; // otherwise: the entries shown, in order
    bool m_arranging = false;
    int m_arrangement = 0;

    QThread *m_checker = nullptr;
    QThread *m_arranger = nullptr;
};

} // namespace brevasto
