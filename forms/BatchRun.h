#pragma once

#include "BatchJob.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace brevasto {

// A batch written or compared on a thread of its own, by the same job as the command
// line's, so that the window writes exactly what `brevasto --batch` writes. Its progress
// is read while it runs; stop() ends it between two rows.
class BatchRun : public QObject
{
    Q_OBJECT

public:
    explicit BatchRun(BatchSettings settings, QObject *parent = nullptr);
    ~BatchRun() override;

    // `replaceHint`: how the window replaces what stands in the folder.
    void start(const QString &replaceHint);
    void stop() { m_stop = true; }
    bool running() const { return m_thread && m_thread->isRunning(); }
    // How far it is, in thousandths: the reading is the first tenth, the writing the rest,
    // since the reading only checks and the writing does the work.
    int permille() const { return m_permille.load(); }

    struct Outcome
    {
        BatchOutcome outcome;
        QStringList changes;     // of a comparison, one line each
        QStringList messages;    // what was said of rows and of the run, the first ones
        qint64 moreMessages = 0; // not kept
    };

signals:
    void finished(const brevasto::BatchRun::Outcome &outcome);

private:
    BatchSettings m_settings;
    std::atomic<int> m_permille{0};
    std::atomic<bool> m_stop{false};
    QThread *m_thread = nullptr;
};

} // namespace brevasto
