#include "ProgramFolder.h"

#include <QFileInfo>

namespace brevasto {

QString RunningProgramFolder()
{
    // Linux names the running program's file here, wherever it was started from.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (!self.exists())
        return {};
    return QFileInfo(self.canonicalFilePath()).absolutePath();
}

} // namespace brevasto
