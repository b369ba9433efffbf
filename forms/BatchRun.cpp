/*
 * Runs a BatchJob on its own QThread, with Kept as the job's sink. Kept gathers messages and
 * comparison lines into a local Outcome, stores progress in the shared atomic permille, and
 * reports the shared stop flag back to the job. When the job returns, the Outcome is posted back
 * to the BatchRun's thread and emitted there as finished(). The destructor sets stop and waits for
 * the thread, so the lambda's use of this never outlives the object.
 */
#include "BatchRun.h"

#include "FolderOutput.h"

namespace brevasto {

namespace {

// A million refused rows say a million lines: the first ones are kept, the rest counted.
constexpr qsizetype MostMessages = 10000;
constexpr qsizetype MostChanges = 100000;

class Kept : public BatchSink
{
public:
    Kept(BatchRun::Outcome &outcome, std::atomic<int> &permille, const std::atomic<bool> &stop)
        : m_outcome(outcome)
        , m_permille(permille)
        , m_stop(stop)
    {}

    bool progress(BatchPhase phase, qint64 done, qint64 total) override
    {
        // With total 0, max() divides by 1. For done 250 of total 1000, part is 250: reading gives
        // 25, and writing gives 100 + 225 = 325.
        const qint64 part = done * 1000 / std::max<qint64>(total, 1);
        m_permille = int(phase == BatchPhase::Reading   ? part / 10
                         : phase == BatchPhase::Sorting ? 100
                                                        : 100 + part * 9 / 10);
        // Tells the job whether to go on: false once stop() has been called.
        return !m_stop.load();
    }
    void row(const BatchRow &row, const RowResult &result, bool) override
    {
        // Only refused or warned rows, or ready rows carrying notes, add lines.
        if (result.kind != RowKind::Ready || !result.notes.isEmpty())
            keep(result.said(row.line));
    }
    void notice(const QString &text) override { keep({text}); }
    void change(const BatchChange &change) override
    {
        // Changes past the cap are dropped and, unlike messages, not counted.
        if (m_outcome.changes.size() < MostChanges)
            m_outcome.changes += change.shown();
    }

private:
    void keep(const QStringList &lines)
    {
        for (const QString &line : lines) {
            if (m_outcome.messages.size() < MostMessages)
                m_outcome.messages += line;
            else
                ++m_outcome.moreMessages;
        }
    }

    BatchRun::Outcome &m_outcome;
    std::atomic<int> &m_permille;
    const std::atomic<bool> &m_stop;
};

} // namespace

BatchRun::BatchRun(BatchSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{}

BatchRun::~BatchRun()
{
    // m_thread is null when start() was never called.
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

void BatchRun::start(const QString &replaceHint)
{
    m_thread = QThread::create([this, replaceHint] {
        Outcome outcome;
        Kept kept(outcome, m_permille, m_stop);
        BatchJob job(m_settings, kept);
        job.setReplaceHint(replaceHint);
        FolderOutput output;
        outcome.outcome = job.run(output);
        // The queued call runs the emit on this object's thread, with its own copy of the outcome.
        QMetaObject::invokeMethod(
            this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

} // namespace brevasto
