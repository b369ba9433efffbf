/*
 * Starts a test's own Xvfb display and sends input to it through xdotool, each step bounded by one
 * shared ten-second wait. xdotool runs with this process's environment, so it reaches whatever
 * display that environment names. Xvfb is tied to its parent, so it ends when the test ends.
 */
#pragma once

// A test's own X server, and a user's keys and pointer on it through xdotool.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>

constexpr int VirtualDisplayWaitMs = 10000;

inline bool Xdotool(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    // True only if xdotool exits on its own within the wait and with code 0; a timeout, a crash or
    // a failing command gives false.
    return xdotool.waitForFinished(VirtualDisplayWaitMs) && xdotool.exitStatus() == QProcess::NormalExit
           && xdotool.exitCode() == 0;
}

// Starts Xvfb on the first free display number; it ends with this process.
inline bool StartVirtualDisplay(QProcess &xvfb, QString &display)
{
    // Tries display numbers 90 to 189, taking a number as in use when its socket or its lock file
    // exists.
    for (int number = 90; number < 190; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        // The modifier runs in the child before exec; PR_SET_PDEATHSIG sends Xvfb SIGTERM when its
        // parent dies.
        xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        xvfb.setProcessChannelMode(QProcess::MergedChannels);
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(VirtualDisplayWaitMs))
            return false;
        QDeadlineTimer deadline(VirtualDisplayWaitMs);
        // Polls every 50 ms until the socket appears, Xvfb exits, or the wait runs out;
        // waitForFinished both sleeps and notices the exit.
        while (!deadline.hasExpired() && xvfb.state() == QProcess::Running && !QFile::exists(socket))
            xvfb.waitForFinished(50);
        if (xvfb.state() == QProcess::Running && QFile::exists(socket)) {
            display = QStringLiteral(":%1").arg(number);
            return true;
        }
        // An Xvfb that exited or never made its socket is killed and reaped before the next number
        // is tried, e.g. :91 after :90.
        xvfb.kill();
        xvfb.waitForFinished(VirtualDisplayWaitMs);
    }
    return false;
}
