#pragma once

// A server program of the tests' own on a free port of 127.0.0.1: started, waited for
// until it listens, and ended with the test, even when the test ends abruptly, together
// with every process it started.

#include "ProcessGroup.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class LoopbackServer
{
public:
    static constexpr int WaitMs = 10000;

    ~LoopbackServer() { stop(); }

    quint16 port() const { return m_port; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning)
            brevasto::test::StopGroup(m_process, WaitMs);
    }

    // The line of a program's output that says why it failed: not a warning printed
    // before it (Node.js begins with "(node:PID) ExperimentalWarning: ..."), nor a hint.
    static QString WhatFailed(const QString &output)
    {
        static const QRegularExpression noise(
            QStringLiteral(R"(^\(node:\d+\) \w*Warning:|^\(Use `node --trace-|^\W*warn(ing)?\b|^\W*$)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression failure(
            QStringLiteral(R"(error|fail|cannot|can't|could not|unable|denied|refused|not found|no such|)"
                           R"(invalid|unknown|\[emerg\]|\bcrit|fatal|panic|abort)"),
            QRegularExpression::CaseInsensitiveOption);
        QString first;
        for (const QString &line : output.split(u'\n')) {
            const QString trimmed = line.trimmed();
            if (noise.match(trimmed).hasMatch())
                continue;
            if (failure.match(trimmed).hasMatch())
                return trimmed;
            if (first.isEmpty())
                first = trimmed;
        }
        return first.isEmpty() ? output.trimmed() : first;
    }

protected:
    // Starts `program` with the arguments made for a free port, until it listens there.
    // Returns an empty string when it runs, else why not: the line of its output that says
    // so first, then the rest of what it said.
    QString run(const QString &program, const std::function<QStringList(quint16)> &arguments,
                const QProcessEnvironment &environment)
    {
        // Another program may take the free port between our look and the bind: try again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTcpServer finder;
            if (!finder.listen(QHostAddress::LocalHost, 0))
                return finder.errorString();
            const quint16 port = finder.serverPort();
            finder.close();

            // To a file, not a pipe: a server that logs every request would stop when the
            // pipe is full, while a test asks it one request after another without reading.
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.setStandardOutputFile(outputPath());
            m_process.setProcessEnvironment(environment);
            m_process.setWorkingDirectory(m_workingDirectory);
            brevasto::test::StartInOwnGroup(m_process, program, arguments(port));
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
        QFile output(outputPath());
        const QString said =
            output.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(output.readAll()).trimmed() : QString();
        const QString name = QFileInfo(program).fileName();
        if (said.isEmpty())
            return QStringLiteral("%1 did not listen within %2 s").arg(name).arg(m_startMs / 1000);
        return QStringLiteral("%1 did not start: %2\n%3").arg(name, WhatFailed(said), said.right(3000));
    }

private:
    QString outputPath() const { return m_output.filePath(QStringLiteral("output.log")); }

    static bool listening(quint16 port)
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }

    QProcess m_process;
    QTemporaryDir m_output; // where the server's output goes
    quint16 m_port = 0;

protected:
    int m_startMs = WaitMs;     // how long the server may take to listen
    QString m_workingDirectory; // where it runs; the test's own when empty
};
