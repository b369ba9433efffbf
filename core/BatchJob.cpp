#include "BatchJob.h"

#include "BatchDiff.h"
#include "BatchTally.h"
#include "BatchVerdict.h"
#include "Links.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace brevasto {

namespace {

// What is known of a file to tell whether it changed between two readings.
struct Stamp
{
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const Stamp &) const = default;
};

Stamp StampOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

RowResult ResultOf(const RowVerdict &verdict)
{
    return {!verdict.refused.isEmpty()   ? RowKind::Refused
            : verdict.warnings.isEmpty() ? RowKind::Ready
                                         : RowKind::Warning,
            verdict.refused, verdict.notes, verdict.warnings};
}

// A row refused for what stands where it would go, after what its verdict says of it.
void Refuse(RowResult &result, const QString &why)
{
    result.kind = RowKind::Refused;
    result.refused = why;
}

// The folders of a page's name ("go/shoes") under `out` that are not there yet, each made
// as a folder and found one afterwards: a link put in its place meanwhile is not followed.
bool MakeFolders(const QDir &out, const QByteArray &name, QString &error)
{
    for (qsizetype slash = name.indexOf('/'); slash > 0; slash = name.indexOf('/', slash + 1)) {
        const QString folder = out.filePath(QString::fromUtf8(name.left(slash)));
        const QByteArray encoded = QFile::encodeName(folder);
        if (::mkdir(encoded.constData(), 0777) != 0 && errno != EEXIST) {
            error = QStringLiteral("cannot create the folder %1: %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        struct stat there
        {
        };
        if (::lstat(encoded.constData(), &there) != 0 || S_ISLNK(there.st_mode) || !S_ISDIR(there.st_mode)) {
            error = QStringLiteral("%1 is not a folder of its own; no page is written there").arg(folder);
            return false;
        }
    }
    return true;
}

} // namespace

bool BatchSink::progress(BatchPhase, qint64, qint64)
{
    return true;
}

void BatchSink::opened(const BatchRows &) {}
void BatchSink::row(const BatchRow &, const RowResult &, bool) {}
void BatchSink::notice(const QString &) {}
void BatchSink::change(const BatchChange &) {}
void BatchSink::written(const QString &) {}

QStringList RowResult::said(int line) const
{
    QStringList lines;
    for (const QString &note : notes + warnings)
        lines += QStringLiteral("line %1: %2").arg(line).arg(note);
    if (kind == RowKind::Refused)
        lines += QStringLiteral("line %1: %2").arg(line).arg(refused);
    return lines;
}

QString BatchChange::shown() const
{
    const QString shownName = QString::fromUtf8(name);
    switch (kind) {
    case Added:
        return QStringLiteral("+ %1: %2").arg(shownName, after);
    case Changed:
        return QStringLiteral("~ %1: %2 -> %3").arg(shownName, before, after);
    case Removed:
        return QStringLiteral("- %1: %2").arg(shownName, before);
    }
    return {};
}

QString BatchOutcome::headline() const
{
    if (!failure.isEmpty())
        return failure;
    if (compared)
        return QStringLiteral("%1 added, %2 changed, %3 removed, %4 the same")
            .arg(added)
            .arg(changed)
            .arg(removed)
            .arg(same);
    if (rules)
        return written == 1 ? QStringLiteral("1 rule written to %1").arg(writtenTo)
                            : QStringLiteral("%1 rules written to %2").arg(written).arg(writtenTo);
    return written == 1 ? QStringLiteral("1 page written to %1").arg(writtenTo)
                        : QStringLiteral("%1 pages written to %2").arg(written).arg(writtenTo);
}

int BatchOutcome::exitStatus() const
{
    if (!failure.isEmpty())
        return 1;
    if (compared)
        return added + changed + removed == 0 && refused == 0 ? 0 : 1;
    return refused == 0 ? 0 : 1;
}

SettingsClash ClashOf(const BatchSettings &settings)
{
    const bool bulk = settings.rules && settings.rules->format == RulesFormat::CloudflareBulk;
    if (settings.site.isEmpty())
        return settings.flatten ? SettingsClash::FlattenWithoutSite
               : bulk           ? SettingsClash::BulkWithoutSite
                                : SettingsClash::None;
    return bulk && settings.site.port() >= 0 ? SettingsClash::BulkWithPort : SettingsClash::None;
}

TakenOptions OptionsTakenBy(PageType type, const RulesKind *rules)
{
    // Asked of the engine's own checks, one option at a time.
    const auto takes = [&](auto set) {
        PageOptions options;
        set(options);
        return (rules ? RulesOptionsProblem(options) : OptionsProblem(type, options)).empty();
    };
    return {takes([](PageOptions &o) { o.status = 301; }), takes([](PageOptions &o) { o.cache = true; }),
            takes([](PageOptions &o) { o.noindex = true; }), takes([](PageOptions &o) { o.forward = true; })};
}

BatchJob::BatchJob(BatchSettings settings, BatchSink &sink)
    : m(std::move(settings))
    , m_sink(sink)
{}

BatchOutcome BatchJob::run(BatchOutput &output)
{
    return go(&output);
}

BatchOutcome BatchJob::check()
{
    return go(nullptr);
}

BatchOutcome BatchJob::go(BatchOutput *output)
{
    const bool writing = output && !m.diff;
    const bool comparing = output && m.diff;
    BatchOutcome outcome;
    outcome.compared = comparing;
    outcome.rules = m.rules;
    const QString nothingWritten = output ? QStringLiteral("; nothing was written") : QString();
    const auto fail = [&outcome](const QString &why) {
        outcome.failure = why;
        return outcome;
    };

    QString readFrom = m.csvPath;
    QTemporaryFile copy;
    if (const QFileInfo given(m.csvPath); given.exists() && !given.isFile()) {
        // A pipe or a device gives its bytes once: they are kept on disk for the second
        // reading.
        QFile input(m.csvPath);
        if (!input.open(QIODevice::ReadOnly) || !copy.open())
            return fail(QStringLiteral("cannot read %1: %2")
                            .arg(m.csvPath, input.isOpen() ? copy.errorString() : input.errorString()));
        for (QByteArray bytes; !(bytes = input.read(1024 * 1024)).isEmpty();) {
            if (copy.write(bytes) != bytes.size())
                return fail(QStringLiteral("cannot read %1: %2").arg(m.csvPath, copy.errorString()));
        }
        if (input.error() != QFileDevice::NoError || !copy.flush())
            return fail(QStringLiteral("cannot read %1: %2").arg(m.csvPath, input.errorString()));
        readFrom = copy.fileName();
    }
    const std::string site = SiteChains::hostAndFolder(m.site);
    const QString extension = m.rules ? QString() : QString::fromLatin1(KindOf(m.type).extension);
    const QDir out(m.outPath);
    // Where a row's page goes, as the user reads it and as the file system names it: looked
    // at once, for both the check and the writing, and for the permissions a replaced page
    // had.
    struct Target
    {
        QString path;
        QByteArray encoded;
        struct stat there
        {
        };
        bool exists = false;
    };
    const auto targetProblem = [&](const BatchRow &row, Target &target) {
        target.path = out.filePath(QString::fromUtf8(row.name) + extension);
        target.encoded = QFile::encodeName(target.path);
        // A page in a folder ("go/shoes"): each folder on the way is a folder of its own,
        // or is made at writing; never a link to elsewhere.
        for (qsizetype slash = row.name.indexOf('/'); slash > 0; slash = row.name.indexOf('/', slash + 1)) {
            const QString folder = out.filePath(QString::fromUtf8(row.name.left(slash)));
            struct stat there
            {
            };
            if (::lstat(QFile::encodeName(folder).constData(), &there) != 0)
                break; // made at writing, with the rest below it
            if (S_ISLNK(there.st_mode))
                return QStringLiteral("%1 is a symbolic link; no page is written through one").arg(folder);
            if (!S_ISDIR(there.st_mode))
                return QStringLiteral("%1 is a file, not a folder").arg(folder);
        }
        target.exists = ::lstat(target.encoded.constData(), &target.there) == 0;
        return PageTargetProblem(target.path, target.exists, target.exists && S_ISLNK(target.there.st_mode),
                                 m.force, m_replaceHint);
    };
    // A check without a folder has no pages to look at; a run always has its folder.
    const bool looksAtTargets = !m.rules && !m.diff && (writing || !m.outPath.isEmpty());
    // What a row comes to, in either reading: its own verdict, with the link it is written
    // with, then what stands where its page would go.
    const auto judge = [&](BatchRow &row, int earlierLine, const SiteChains *chains, Target &target) {
        const RowVerdict verdict = JudgeRow(row, earlierLine, chains, m.strict, m.flatten, m.rules);
        RowResult result = ResultOf(verdict);
        if (result.kind == RowKind::Refused)
            return result;
        row.link = verdict.link;
        if (looksAtTargets)
            if (const QString problem = targetProblem(row, target); !problem.isEmpty())
                Refuse(result, problem);
        return result;
    };

    const Stamp stamp = StampOf(readFrom);
    const qint64 size = std::max<qint64>(stamp.size, 1);
    BatchTally tally(m.site, extension, m.rules ? m.rules->mostRules : 0, m.strict);
    const bool tellFirst = !output && m_sink.wantsFirstVerdicts();
    {
        BatchRows rows(readFrom, m.type, m.rules, m.options, m.csvPath, site);
        if (m_copy)
            rows.copyTextTo(m_copy);
        BatchRow row;
        if (!rows.open())
            return fail(rows.error());
        m_sink.opened(rows);
        while (rows.next(row)) {
            if (!m_sink.progress(BatchPhase::Reading, std::min(row.offset, size), size)) {
                outcome.stopped = true;
                return fail(QStringLiteral("stopped") + nothingWritten);
            }
            tally.add(row);
            ++outcome.rows;
            if (tellFirst) {
                Target target;
                m_sink.row(row, judge(row, 0, nullptr, target), false);
            }
        }
        if (!rows.error().isEmpty())
            return fail(rows.error());
        m_sink.progress(BatchPhase::Sorting, 0, 1);
        if (QString error; !tally.find(error))
            return fail(QStringLiteral("cannot sort the names of %1: %2").arg(m.csvPath, error)
                        + nothingWritten);
        // A host that reads so many rules at most: the rules to write are counted first.
        if (tally.overLimit())
            return fail(QStringLiteral("%1 has %2 rules to write; %3")
                            .arg(m.csvPath)
                            .arg(tally.rules())
                            .arg(QString::fromLatin1(m.rules->limitSource))
                        + nothingWritten);
    }
    const QString rulesPath = m.rules ? out.filePath(QString::fromLatin1(m.rules->fileName)) : QString();
    if (!output) {
        // What stands there is no reason not to compare with it: writing alone is held back.
        if (m.rules)
            outcome.writeProblem = RulesTargetProblem(rulesPath, m.force, m_replaceHint);
        // The first reading's verdicts stand where no row depends on another.
        if (tellFirst && !tally.crossRows())
            return outcome;
    }

    std::optional<BatchDiff> diff;
    if (comparing) {
        diff.emplace(m_sink, m.type, m.rules, m.outPath, site);
        if (QString error; !diff->begin(error))
            return fail(error);
    } else if (writing && !out.mkpath(QStringLiteral("."))) {
        return fail(QStringLiteral("cannot create the folder %1").arg(m.outPath));
    }
    BatchRows rows(readFrom, m.type, m.rules, m.options, m.csvPath, site);
    rows.skipChecksOf([&tally](int line) { return tally.passed(line); });
    if (StampOf(readFrom) != stamp || !rows.open())
        return fail(QStringLiteral("%1 changed while it was read").arg(m.csvPath) + nothingWritten);
    m_sink.opened(rows);

    bool rulesOpen = false;
    bool committed = false;
    const auto discard = qScopeGuard([&] {
        if (rulesOpen && !committed)
            output->discardRules();
    });
    BatchRow row;
    qint64 done = 0;
    while (rows.next(row)) {
        if (!m_sink.progress(BatchPhase::Writing, done++, outcome.rows)) {
            outcome.stopped = true;
            break;
        }
        Target target;
        RowResult result =
            judge(row, row.problem.isEmpty() ? tally.earlierLine(row.line) : 0, tally.chains(), target);
        if (result.kind == RowKind::Refused) {
            ++outcome.refused;
            m_sink.row(row, result, true);
            continue;
        }
        if (!writing) {
            m_sink.row(row, result, true);
            if (diff)
                diff->row(row);
            continue;
        }
        if (m.rules) {
            if (!rulesOpen) {
                // The first rule opens the file: no rules, no file, and one there already
                // stays as it is.
                QString why = RulesTargetProblem(rulesPath, m.force, m_replaceHint);
                if (QString error; why.isEmpty() && !output->openRules(rulesPath, error))
                    why = QStringLiteral("cannot write %1: %2").arg(rulesPath, error);
                if (!why.isEmpty()) {
                    m_sink.row(row, result, true);
                    return fail(why);
                }
                output->writeRules(m.rules->head);
                rulesOpen = true;
            } else {
                output->writeRules(m.rules->separator);
            }
            output->writeRules(Rule(m.rules->format, View(row.name), View(row.link), row.options, site));
            m_sink.row(row, result, true);
            ++outcome.written;
            continue;
        }
        const QString &path = target.path;
        QString error;
        if (!MakeFolders(out, row.name, error)) {
            Refuse(result, error);
            ++outcome.refused;
            m_sink.row(row, result, true);
            continue;
        }
        if (!output->writePage(target.encoded, PageBytes(m.type, row.options, row.link),
                               target.exists ? std::optional<unsigned>(target.there.st_mode & 07777)
                                             : std::nullopt,
                               error)) {
            Refuse(result, QStringLiteral("cannot write %1: %2").arg(path, error));
            ++outcome.refused;
            m_sink.row(row, result, true);
            continue;
        }
        m_sink.row(row, result, true);
        m_sink.written(path);
        ++outcome.written;
    }
    // Read once already: the file changed or its disk failed in between.
    if (!rows.error().isEmpty())
        return fail(rows.error());

    if (diff) {
        diff->finish(outcome);
        return outcome;
    }
    if (!writing)
        return outcome;
    if (outcome.stopped && m.rules) {
        // The rules file is written whole or not at all: the old one stays.
        return fail(QStringLiteral("stopped; nothing was written"));
    }
    if (m.rules) {
        outcome.writtenTo = rulesPath;
        if (rulesOpen)
            output->writeRules(m.rules->tail);
        if (QString error; rulesOpen && !output->commitRules(error))
            return fail(QStringLiteral("cannot write %1: %2").arg(rulesPath, error));
        committed = true;
        if (rulesOpen)
            m_sink.written(rulesPath);
        return outcome;
    }
    outcome.writtenTo = m.outPath;
    // Only what is on disk is reported written.
    if (QString error; outcome.written > 0 && !output->syncPages(m.outPath, error))
        return fail(QStringLiteral("cannot make the pages in %1 durable: %2").arg(m.outPath, error));
    if (outcome.stopped) {
        // Each page is written beside its name and renamed into place: those written are
        // whole, the others as they were.
        return fail(
            outcome.written == 1
                ? QStringLiteral("stopped; 1 page was written, the rest were not")
                : QStringLiteral("stopped; %1 pages were written, the rest were not").arg(outcome.written));
    }
    return outcome;
}

} // namespace brevasto
