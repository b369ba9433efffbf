// The entry of the window module: the program's life with its window.

#include "Program.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int BrevastoRunWindow(int *argc, char **argv)
{
    return brevasto::RunProgram(*argc, argv);
}
