#pragma once

#include "BatchRows.h"
#include "Rules.h"

#include <QStringList>
#include <QUrl>

#include <optional>
#include <string_view>

class QIODevice;

namespace brevasto {

// What a batch is asked to do. The command line and the batch window fill the same one.
struct BatchSettings
{
    PageType type = PageType::Php;
    const RulesKind *rules = nullptr; // rules of this format in place of pages
    PageOptions options;
    QString csvPath;
    QString outPath;
    bool force = false;   // replace what stands in the folder
    bool strict = false;  // refuse links that cannot send visitors on
    bool diff = false;    // say what would change instead of writing
    QUrl site;            // where the pages or rules are published, when given
    bool flatten = false; // a chain's rows written with where it ends
};

// Settings that cannot go together, whatever the rows: each face says it in its own words.
enum class SettingsClash {
    None,
    FlattenWithoutSite, // a chain is only known where the site is
    BulkWithoutSite,    // Cloudflare's bulk redirects name the host in every source
    BulkWithPort,       // and match no port
};
SettingsClash ClashOf(const BatchSettings &settings);

// Each option of a page's, and whether this type or format takes it; an option it does not
// take is left out by the window and refused by the command line.
struct TakenOptions
{
    bool status = false;
    bool cache = false;
    bool noindex = false;
    bool forward = false;
};
TakenOptions OptionsTakenBy(PageType type, const RulesKind *rules);

enum class BatchPhase { Reading, Sorting, Writing };
enum class RowKind : quint8 { Ready, Warning, Refused };

// What is said of one row: written as it is, written with a warning, or refused.
struct RowResult
{
    RowKind kind = RowKind::Ready;
    QString refused;      // why, when refused
    QStringList notes;    // said of a row written otherwise than it stands
    QStringList warnings; // "warning: ..."

    // What is said of the row at `line`, one message each: "line 12: ...".
    QStringList said(int line) const;
};

// A name that a comparison finds added, changed or removed, with its redirect as shown
// before and after.
struct BatchChange
{
    enum Kind { Added, Changed, Removed } kind;
    QByteArray name;
    QString before;
    QString after;

    // "+ name: link", "~ name: old -> new" or "- name: link".
    QString shown() const;
};

// How a batch ended.
struct BatchOutcome
{
    QString failure;      // why it ended before its end, having written nothing more
    bool stopped = false; // by its sink, between two rows
    bool compared = false;
    bool rules = false;
    qint64 rows = 0;    // rows read
    qint64 written = 0; // pages, or rules in the rules file
    qint64 refused = 0;
    qint64 added = 0, changed = 0, removed = 0, same = 0;
    QString writtenTo;    // the folder, or the rules file
    QString writeProblem; // of a check: why writing would stop where comparing goes on

    // The run's last word: what was written or would change, or why it ended.
    QString headline() const;
    // The exit status the command line gives it.
    int exitStatus() const;
};

// Told what a batch does as it does it.
class BatchSink
{
public:
    virtual ~BatchSink() = default;
    // Between two rows; false stops the run there, every file left as it was or whole.
    // Reading counts bytes of the file, writing the rows read.
    virtual bool progress(BatchPhase phase, qint64 done, qint64 total);
    // Whether rows are to be told as the first reading checks them alone, before the
    // file is known whole; their verdicts may change in the second.
    virtual bool wantsFirstVerdicts() const { return false; }
    // A reading of the file begins; `rows` stays open until the next reading, or the end.
    // Its columns and separator are known once it tells its first row.
    virtual void opened(const BatchRows &rows);
    // A row and what is said of it. `final`: as the second reading judged it, or as the
    // first did when nothing across rows could change it.
    virtual void row(const BatchRow &row, const RowResult &result, bool final);
    // Said of the run as a whole, which goes on.
    virtual void notice(const QString &text);
    virtual void change(const BatchChange &change);
    virtual void written(const QString &path);
};

// Where a batch's files go: the program's own file services, or a test's.
class BatchOutput
{
public:
    virtual ~BatchOutput() = default;
    // A page at `path` (as the file system names it) that replaces a file of
    // `replacedMode`'s permissions, or a new one.
    virtual bool writePage(const QByteArray &path, const QByteArray &bytes,
                           std::optional<unsigned> replacedMode, QString &error) = 0;
    // Every page written so far made durable.
    virtual bool syncPages(const QString &folder, QString &error) = 0;
    // One rules file, written in pieces and put in place whole by commitRules().
    virtual bool openRules(const QString &path, QString &error) = 0;
    virtual void writeRules(std::string_view bytes) = 0;
    virtual bool commitRules(QString &error) = 0;
    // A rules file not committed is removed: the one that stood there stays.
    virtual void discardRules() = 0;
};

// A batch read, checked, and written, compared or only checked, in memory bounded
// whatever the file's size. The file is read twice. First it is checked whole, and the
// rows that repeat a name are found, so that a file that cannot be read writes nothing,
// and the first row of a name is the one written however far apart its repeats stand;
// then the pages or rules are written row by row.
class BatchJob
{
public:
    BatchJob(BatchSettings settings, BatchSink &sink);

    // How the reader replaces what stands in the folder, for the reasons that say so.
    void setReplaceHint(const QString &hint) { m_replaceHint = hint; }
    // Where the file's text goes as it is first read, when it is not the file's own bytes.
    void copyTextTo(QIODevice *copy) { m_copy = copy; }

    // Writes to `output`, or compares when the settings say so.
    BatchOutcome run(BatchOutput &output);
    // Judges every row as a run would, writing nothing.
    BatchOutcome check();

private:
    BatchOutcome go(BatchOutput *output);

    BatchSettings m;
    BatchSink &m_sink;
    QString m_replaceHint = QStringLiteral("--force replaces it");
    QIODevice *m_copy = nullptr;
};

} // namespace brevasto
