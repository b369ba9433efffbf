#pragma once

#include "BatchCommand.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace brevasto {

// A batch written or compared on a thread of its own, by the command line's own code, so
// that the window writes exactly what `brevasto --batch` writes. Its progress is read
// while it runs; stop() ends it between two rows.
class BatchRun : public QObject
{
    Q_OBJECT

public:
    // `lastLine`: the file's last row, for the progress.
    BatchRun(BatchCommand::Settings settings, int lastLine, QObject *parent = nullptr);
    ~BatchRun() override;

    void start();
    void stop() { m_stop = true; }
    bool running() const { return m_thread && m_thread->isRunning(); }
    // Rows done of both readings, out of total().
    qint64 done() const { return m_done.load(); }
    qint64 total() const { return 2 * qint64(std::max(m_lastLine, 1)); }

    struct Outcome
    {
        int exitCode = 0;
        QStringList said;        // standard output: what was written, or what would change
        QStringList problems;    // standard error, without the program's name
        qint64 moreProblems = 0; // not kept, past the first ones
        bool stopped = false;    // by stop(), between two rows
    };

signals:
    void finished(const brevasto::BatchRun::Outcome &outcome);

private:
    BatchCommand::Settings m_settings;
    int m_lastLine;
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_stop{false};
    QThread *m_thread = nullptr;
};

} // namespace brevasto
