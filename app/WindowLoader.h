#pragma once

namespace brevasto {

// Loads the window module and runs the program's life with its window. Returns the
// process exit code; 1, with the reason on standard error, when the module cannot be
// loaded.
int RunWindow(int &argc, char **argv);

} // namespace brevasto
