#pragma once

// A program of the tests' own that ends with everything it started. Servers fork helpers
// (PHP's server workers, Apache's and nginx's children, the runtimes of the Node.js tools)
// that a signal to the program alone leaves running, adopted by init and still listening.
// So the program runs in a process group of its own, led by a shell that passes an end
// on to the whole group: when the test stops it, and when the test itself ends abruptly
// (the kernel then signals the shell, PR_SET_PDEATHSIG).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace brevasto::test {

// Starts `program` with `arguments` in `process`, in a group of its own. The group's
// leader, a shell, waits for the program and ends with its status when it ends by itself.
inline void StartInOwnGroup(QProcess &process, const QString &program, const QStringList &arguments)
{
    const pid_t test = ::getpid();
    process.setChildProcessModifier([test] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test may have ended between the fork and the line above.
        if (::getppid() != test)
            ::raise(SIGTERM);
    });
    // On TERM the shell passes it on to the group, itself excepted, and waits for its
    // children, so that none is left to init.
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"),
                              QStringLiteral("trap 'trap \"\" TERM; kill -TERM 0; wait; exit 143' TERM; "
                                             "\"$0\" \"$@\" & wait $!"),
                              program}
                      + arguments);
}

// Whether anything of the group led by `leader` still runs: a member that has ended but
// was not yet reaped by whoever adopted it does not count.
inline bool GroupAlive(pid_t leader)
{
    if (leader <= 0 || ::kill(-leader, 0) != 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "PID (NAME) STATE PPID PGRP ...", where NAME may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == leader)
            return true;
    }
    return false;
}

// Asks the group that `process` leads to end, and kills what of it is left after `waitMs`.
inline void StopGroup(QProcess &process, int waitMs)
{
    const pid_t leader = pid_t(process.processId());
    if (leader <= 0)
        return;
    ::kill(-leader, SIGTERM);
    QDeadlineTimer deadline(waitMs);
    process.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
    // Servers finish their answers and logs after their leader has gone.
    while (GroupAlive(leader) && !deadline.hasExpired())
        QThread::msleep(20);
    if (GroupAlive(leader))
        ::kill(-leader, SIGKILL);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}

} // namespace brevasto::test
