/*
 * Loads the window module and runs its entry. ModuleFolders lists the program's own folder first,
 * when it is known, then the library folder; RunWindow tries each in turn and returns the exit
 * code of the first entry it resolves. Every failure's reason is gathered, so that all of them
 * reach standard error together.
 */
#include "WindowLoader.h"

#include "ProgramFolder.h"

#include <QLibrary>
#include <QStringList>

#include <cstdio>

namespace brevasto {

namespace {

// A built program has its module beside it; an installed one in the library folder.
QStringList ModuleFolders()
{
    QStringList folders;
    if (const QString own = RunningProgramFolder(); !own.isEmpty())
        folders += own;
    folders += QStringLiteral(BREVASTO_WINDOW_DIR);
    return folders;
}

} // namespace

int RunWindow(int &argc, char **argv)
{
    using Entry = int (*)(int *, char **);
    QString problem;
    for (const QString &folder : ModuleFolders()) {
        QLibrary module(folder + QStringLiteral("/brevasto-window"));
        if (!module.load()) {
            problem += QStringLiteral("; ") + module.errorString();
            continue;
        }
        if (auto entry = reinterpret_cast<Entry>(module.resolve("BrevastoRunWindow")))
            return entry(&argc, argv);
        // A module that loads but lacks the entry still gives way to the next folder.
        problem += QStringLiteral("; ") + module.errorString();
    }
    std::fprintf(stderr, "brevasto: cannot load the window module brevasto-window%s\n",
                 problem.toLocal8Bit().constData());
    return 1;
}

} // namespace brevasto
