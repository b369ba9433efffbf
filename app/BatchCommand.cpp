#include "BatchCommand.h"

#include "BatchDiff.h"
#include "BatchRows.h"
#include "BatchTally.h"
#include "BatchVerdict.h"
#include "PageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <optional>
#include <sys/stat.h>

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

} // namespace

BatchCommand::BatchCommand(Settings settings)
    : m(std::move(settings))
{}

int BatchCommand::execute(const Console &console)
{
    // The file is read twice. First it is checked whole, and the rows that repeat a name
    // are found, so that a file that cannot be read writes nothing, and the first row of
    // a name is the one written however far apart its repeats stand; then the pages or
    // rules are written row by row. Neither holds more than a row and the sorting's
    // budget in memory.
    QString readFrom = m.csvPath;
    QTemporaryFile copy;
    if (const QFileInfo given(m.csvPath); given.exists() && !given.isFile()) {
        // A pipe or a device gives its bytes once: they are kept on disk for the second
        // reading.
        QFile input(m.csvPath);
        if (!input.open(QIODevice::ReadOnly) || !copy.open()) {
            console.complain(QStringLiteral("cannot read %1: %2")
                                 .arg(m.csvPath, input.isOpen() ? copy.errorString() : input.errorString()));
            return Failure;
        }
        for (QByteArray bytes; !(bytes = input.read(1024 * 1024)).isEmpty();) {
            if (copy.write(bytes) != bytes.size()) {
                console.complain(QStringLiteral("cannot read %1: %2").arg(m.csvPath, copy.errorString()));
                return Failure;
            }
        }
        if (input.error() != QFileDevice::NoError || !copy.flush()) {
            console.complain(QStringLiteral("cannot read %1: %2").arg(m.csvPath, input.errorString()));
            return Failure;
        }
        readFrom = copy.fileName();
    }
    const std::string site = SiteChains::hostAndFolder(m.site);
    const Stamp stamp = StampOf(readFrom);
    BatchTally tally(m.site, m.rules ? QString() : QString::fromLatin1(KindOf(m.type).extension),
                     m.rules ? m.rules->mostRules : 0, m.strict);
    {
        BatchRows rows(readFrom, m.type, m.rules, m.options, m.csvPath, site);
        BatchRow row;
        if (!rows.open()) {
            console.complain(rows.error());
            return Failure;
        }
        while (rows.next(row)) {
            if (m.progress && !m.progress(1, row.line)) {
                console.complain(QStringLiteral("stopped; nothing was written"));
                return Failure;
            }
            tally.add(row);
        }
        if (!rows.error().isEmpty()) {
            console.complain(rows.error());
            return Failure;
        }
        if (QString error; !tally.find(error)) {
            console.complain(
                QStringLiteral("cannot sort the names of %1: %2; nothing was written").arg(m.csvPath, error));
            return Failure;
        }
        // A host that reads so many rules at most: the rules to write are counted first.
        if (tally.overLimit()) {
            console.complain(QStringLiteral("%1 has %2 rules to write; %3; nothing was written")
                                 .arg(m.csvPath)
                                 .arg(tally.rules())
                                 .arg(QString::fromLatin1(m.rules->limitSource)));
            return Failure;
        }
    }

    QDir out(m.outPath);
    std::optional<BatchDiff> diff;
    if (m.diff) {
        diff.emplace(console, m.type, m.rules, m.outPath, site);
        if (QString error; !diff->begin(error)) {
            console.complain(error);
            return Failure;
        }
    } else if (!out.mkpath(QStringLiteral("."))) {
        console.complain(QStringLiteral("cannot create the folder %1").arg(m.outPath));
        return Failure;
    }
    BatchRows rows(readFrom, m.type, m.rules, m.options, m.csvPath, site);
    rows.skipChecksOf([&tally](int line) { return tally.passed(line); });
    if (StampOf(readFrom) != stamp || !rows.open()) {
        console.complain(QStringLiteral("%1 changed while it was read; nothing was written").arg(m.csvPath));
        return Failure;
    }

    PageFiles files;
    StreamedFile rulesFile;
    const QString rulesPath = m.rules ? out.filePath(QString::fromLatin1(m.rules->fileName)) : QString();
    bool rulesOpen = false;
    const QString extension = m.rules ? QString() : QString::fromLatin1(KindOf(m.type).extension);
    int written = 0;
    int failed = 0;
    const auto reject = [&](int line, const QString &why) {
        console.complain(QStringLiteral("line %1: %2").arg(line).arg(why));
        ++failed;
    };
    BatchRow row;
    bool stopped = false;
    while (rows.next(row)) {
        if (m.progress && !m.progress(2, row.line)) {
            stopped = true;
            break;
        }
        const RowVerdict verdict = JudgeRow(row, row.problem.isEmpty() ? tally.earlierLine(row.line) : 0,
                                            tally.chains(), m.strict, m.flatten);
        for (const QString &note : verdict.notes + verdict.warnings)
            console.complain(QStringLiteral("line %1: %2").arg(row.line).arg(note));
        if (!verdict.refused.isEmpty()) {
            reject(row.line, verdict.refused);
            continue;
        }
        row.link = verdict.link;
        if (diff) {
            diff->row(row);
            continue;
        }
        if (m.rules) {
            if (!rulesOpen) {
                // The first rule opens the file: no rules, no file, and one there already
                // stays as it is.
                QString why = RulesTargetProblem(rulesPath, m.force);
                if (QString error; why.isEmpty() && !rulesFile.open(rulesPath, error))
                    why = QStringLiteral("cannot write %1: %2").arg(rulesPath, error);
                if (!why.isEmpty()) {
                    console.complain(why);
                    return Failure;
                }
                rulesFile.write(m.rules->head);
                rulesOpen = true;
            } else {
                rulesFile.write(m.rules->separator);
            }
            rulesFile.write(Rule(m.rules->format, View(row.name), View(row.link), row.options, site));
            ++written;
            continue;
        }
        const QString path = out.filePath(QString::fromUtf8(row.name) + extension);
        // Looked at once, for both questions and for the permissions a replaced page had.
        const QByteArray target = QFile::encodeName(path);
        struct stat there
        {
        };
        const bool exists = ::lstat(target.constData(), &there) == 0;
        if (const QString problem =
                PageTargetProblem(path, exists, exists && S_ISLNK(there.st_mode), m.force);
            !problem.isEmpty()) {
            reject(row.line, problem);
            continue;
        }
        QString error;
        if (!files.write(target, PageBytes(m.type, row.options, row.link),
                         exists ? std::optional<unsigned>(there.st_mode & 07777) : std::nullopt, error)) {
            reject(row.line, QStringLiteral("cannot write %1: %2").arg(path, error));
            continue;
        }
        ++written;
    }
    if (!rows.error().isEmpty()) {
        // Read once already: the file changed or its disk failed in between.
        console.complain(rows.error());
        return Failure;
    }

    if (diff)
        return diff->finish(failed > 0);
    if (stopped && m.rules) {
        // The rules file is written whole or not at all: the old one stays.
        console.complain(QStringLiteral("stopped; nothing was written"));
        return Failure;
    }
    if (m.rules) {
        if (rulesOpen)
            rulesFile.write(m.rules->tail);
        if (QString error; rulesOpen && !rulesFile.commit(error)) {
            console.complain(QStringLiteral("cannot write %1: %2").arg(rulesPath, error));
            return Failure;
        }
        console.say(console.out, written == 1
                                     ? QStringLiteral("1 rule written to %1").arg(rulesPath)
                                     : QStringLiteral("%1 rules written to %2").arg(written).arg(rulesPath));
        return failed == 0 ? Success : Failure;
    }

    // Only what is on disk is reported written.
    if (QString error; written > 0 && !files.sync(m.outPath, error)) {
        console.complain(QStringLiteral("cannot make the pages in %1 durable: %2").arg(m.outPath, error));
        return Failure;
    }
    if (stopped) {
        // Each page is written beside its name and renamed into place: those written are
        // whole, the others as they were.
        console.complain(
            written == 1 ? QStringLiteral("stopped; 1 page was written, the rest were not")
                         : QStringLiteral("stopped; %1 pages were written, the rest were not").arg(written));
        return Failure;
    }
    console.say(console.out, written == 1
                                 ? QStringLiteral("1 page written to %1").arg(m.outPath)
                                 : QStringLiteral("%1 pages written to %2").arg(written).arg(m.outPath));
    return failed == 0 ? Success : Failure;
}

} // namespace brevasto
