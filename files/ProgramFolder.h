#pragma once

#include <QString>

namespace brevasto {

// The folder of the running program's file, found before any Qt application object
// exists (QCoreApplication::applicationDirPath needs one); empty when the system does
// not tell.
QString RunningProgramFolder();

} // namespace brevasto
