#pragma once

// A server program of the tests' own on a free port of 127.0.0.1: started, waited for
// until it listens, and ended with the test, even when the test ends abruptly.

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <unistd.h>

class LoopbackServer
{
public:
    static constexpr int WaitMs = 10000;

    ~LoopbackServer() { stop(); }

    quint16 port() const { return m_port; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(WaitMs)) {
            m_process.kill();
            m_process.waitForFinished(WaitMs);
        }
    }

protected:
    // Starts `program` with the arguments made for a free port, until it listens there.
    // Returns an empty string when it runs, else what it said. With `ownGroup`, the
    // program gets a process group of its own (one that signals its whole group to end
    // would otherwise end the test too).
    QString run(const QString &program, const std::function<QStringList(quint16)> &arguments,
                const QProcessEnvironment &environment, bool ownGroup)
    {
        // Another program may take the free port between our look and the bind: try again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTcpServer finder;
            if (!finder.listen(QHostAddress::LocalHost, 0))
                return finder.errorString();
            const quint16 port = finder.serverPort();
            finder.close();

            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.setProcessEnvironment(environment);
            m_process.setWorkingDirectory(m_workingDirectory);
            m_process.setChildProcessModifier([ownGroup] {
                if (ownGroup)
                    ::setpgid(0, 0);
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            });
            m_process.start(program, arguments(port));
            if (!m_process.waitForStarted(WaitMs))
                return m_process.errorString();
            QDeadlineTimer deadline(m_startMs);
            while (!deadline.hasExpired() && m_process.state() == QProcess::Running && !listening(port))
                QTest::qWait(50);
            if (m_process.state() == QProcess::Running && listening(port)) {
                m_port = port;
                return {};
            }
            stop();
        }
        return QString::fromLocal8Bit(m_process.readAll());
    }

private:
    static bool listening(quint16 port)
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }

    QProcess m_process;
    quint16 m_port = 0;

protected:
    int m_startMs = WaitMs;     // how long the server may take to listen
    QString m_workingDirectory; // where it runs; the test's own when empty
};
