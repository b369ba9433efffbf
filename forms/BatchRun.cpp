#include "BatchRun.h"

#include <QFile>

#include <cstdio>

namespace brevasto {

namespace {

// The lines a stream was given, the first `most` of them; the count of the rest.
QStringList LinesOf(std::FILE *stream, qsizetype most, qint64 &more)
{
    QStringList lines;
    more = 0;
    std::rewind(stream);
    QFile file;
    if (!file.open(stream, QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (lines.size() >= most) {
            ++more;
            continue;
        }
        QString text = QString::fromUtf8(line).chopped(line.endsWith('\n') ? 1 : 0);
        if (text.startsWith(QStringLiteral("brevasto: ")))
            text.remove(0, 10);
        lines += text;
    }
    return lines;
}

} // namespace

BatchRun::BatchRun(BatchCommand::Settings settings, int lastLine, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_lastLine(lastLine)
{}

BatchRun::~BatchRun()
{
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

void BatchRun::start()
{
    m_settings.progress = [this](int reading, int line) {
        m_done = qint64(reading - 1) * std::max(m_lastLine, 1) + std::min(line, std::max(m_lastLine, 1));
        return !m_stop.load();
    };
    m_thread = QThread::create([this] {
        // On disk, not in memory: a million refused rows say a million lines.
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        Outcome outcome;
        if (!out || !err) {
            outcome.exitCode = 1;
            outcome.problems += QStringLiteral("cannot make a temporary file for the messages");
        } else {
            BatchCommand command(m_settings);
            outcome.exitCode = command.execute(Console{out, err});
            outcome.stopped = outcome.exitCode != 0 && m_stop.load();
            std::fflush(out);
            std::fflush(err);
            qint64 unused = 0;
            outcome.said = LinesOf(out, 100000, unused);
            outcome.problems = LinesOf(err, 10000, outcome.moreProblems);
        }
        if (out)
            std::fclose(out);
        if (err)
            std::fclose(err);
        QMetaObject::invokeMethod(
            this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

} // namespace brevasto
