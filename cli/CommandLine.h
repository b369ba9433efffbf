#pragma once

#include "Command.h"

#include <QByteArray>
#include <QList>

#include <span>

namespace brevasto {

// One of Brevasto's own options.
struct OwnOption
{
    const char *name;         // --name
    const char *shortName;    // -n, or none
    const char *value;        // what it takes, as --help names it, or none
    const char *defaultValue; // or none
    const char *description;
};

// Every own option, in the order --help lists them.
std::span<const OwnOption> OwnOptions();

// True when the arguments hold one of Brevasto's own options (--print, --batch, --help,
// --version, ...). Anything else, Qt's window options among them, is for the window.
bool WantsCommandLine(int argc, char **argv);

// Brevasto without its window: makes pages for links given on the command line or in a
// CSV file. Returns the process exit code.
int RunCommandLine(int argc, char **argv);

// The same within a running Qt application: the arguments after the program's name, as
// the bytes the process was given, and where the command writes.
int RunCommand(const QList<QByteArray> &arguments, const Console &console);

} // namespace brevasto
