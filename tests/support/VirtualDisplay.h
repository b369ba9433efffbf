#pragma once

// A test's own X server, and a user's keys and pointer on it through xdotool.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

constexpr int VirtualDisplayWaitMs = 10000;

inline bool Xdotool(const QStringList &arguments,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(VirtualDisplayWaitMs)) {
        xdotool.kill();
        xdotool.waitForFinished(VirtualDisplayWaitMs);
        return false;
    }
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// Starts Xvfb on a free display; it ends with this process. Xvfb picks the number itself
// and says which, so tests that start theirs at the same moment never share one.
inline bool StartVirtualDisplay(QProcess &xvfb, QString &display)
{
    xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(VirtualDisplayWaitMs))
        return false;
    QDeadlineTimer deadline(VirtualDisplayWaitMs);
    QByteArray said;
    while (!said.contains('\n') && !deadline.hasExpired() && xvfb.state() == QProcess::Running) {
        xvfb.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        said += xvfb.readAllStandardOutput();
    }
    bool ok = false;
    const int number = said.trimmed().toInt(&ok);
    if (!ok || xvfb.state() != QProcess::Running) {
        xvfb.kill();
        xvfb.waitForFinished(VirtualDisplayWaitMs);
        return false;
    }
    display = QStringLiteral(":%1").arg(number);
    return true;
}

// With BREVASTO_ON_X11 set, a test program runs on an X server of its own: started before
// the application object, so that Qt connects to it, and ended with the program.
class OwnXServerIfAsked
{
public:
    // False, with the reason on standard error, where the server was asked for and could
    // not be started.
    bool start()
    {
        if (!qEnvironmentVariableIsSet("BREVASTO_ON_X11"))
            return true;
        for (const char *tool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                std::fprintf(stderr, "%s is not installed (Debian packages xvfb and xdotool)\n", tool);
                return false;
            }
        }
        QString display;
        if (!StartVirtualDisplay(m_xvfb, display)) {
            std::fprintf(stderr, "could not start a virtual X server\n");
            return false;
        }
        qputenv("DISPLAY", display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_started = true;
        return true;
    }
    bool started() const { return m_started; }

    ~OwnXServerIfAsked()
    {
        if (m_started) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(VirtualDisplayWaitMs);
        }
    }

private:
    QProcess m_xvfb;
    bool m_started = false;
};
