#pragma once

#include "Links.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string_view>

namespace brevasto {

enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// Where a command writes: the process's standard output and error, or what a test reads.
struct Console
{
    std::FILE *out = stdout;
    std::FILE *err = stderr;

    // One line of text and its line feed.
    void say(std::FILE *stream, const QString &text) const;
    // A line on standard error, after the program's name: "brevasto: ...".
    void complain(const QString &text) const { say(err, QStringLiteral("brevasto: ") + text); }
};

// "php, standard or java": the names of a table's rows, as a message lists them.
template <typename Kinds> QString Names(const Kinds &kinds)
{
    QString names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            names += i + 1 == kinds.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        names += QLatin1String(kinds[i].name);
    }
    return names;
}

// One thing Brevasto does from the command line, with its options read and checked.
class Command
{
public:
    virtual ~Command() = default;
    // Does it; the process's exit status.
    virtual int execute(const Console &console) = 0;
};

} // namespace brevasto
