/*
 * Reads the VmHWM line of /proc/self/status, given in kB, and divides it by 1024 for MB; -1 when
 * the file or that line is absent.
 */
#pragma once

#include <QFile>

// The process's peak resident memory, in MB.
inline double PeakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}
