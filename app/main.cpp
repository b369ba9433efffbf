#include "CommandLine.h"
#include "WindowLoader.h"

int main(int argc, char *argv[])
{
    // Brevasto's own options make pages without a window, and without loading the GUI;
    // everything else starts the window, and Qt takes its own options from the arguments.
    if (brevasto::WantsCommandLine(argc, argv))
        return brevasto::RunCommandLine(argc, argv);
    return brevasto::RunWindow(argc, argv);
}
