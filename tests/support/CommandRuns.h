#pragma once

// The command line run in a test's own process, its output captured.

#include "CommandLine.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What a command writes to a stream, read back.
class Captured
{
public:
    Captured()
        : m_file(open_memstream(&m_data, &m_size))
    {}
    ~Captured()
    {
        std::fclose(m_file);
        std::free(m_data);
    }
    std::FILE *file() const { return m_file; }
    QByteArray bytes()
    {
        std::fflush(m_file);
        return QByteArray(m_data, qsizetype(m_size));
    }

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
    std::FILE *m_file;
};

// A command run in this process, its arguments passed as a shell passes them: UTF-8.
inline Run Brevasto(const QStringList &arguments)
{
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes += argument.toUtf8();
    Captured out, err;
    Run run;
    run.exitCode = brevasto::RunCommand(bytes, {out.file(), err.file()});
    run.out = out.bytes();
    run.err = err.bytes();
    return run;
}
