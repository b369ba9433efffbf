#include "CommandLine.h"
#include "Program.h"

int main(int argc, char *argv[])
{
    // Brevasto's own options make pages without a window; everything else starts the
    // window, and Qt takes its own options from the arguments.
    if (brevasto::WantsCommandLine(argc, argv))
        return brevasto::RunCommandLine(argc, argv);
    return brevasto::RunProgram(argc, argv);
}
