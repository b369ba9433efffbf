/*
 * Writes text as UTF-8 bytes plus a line feed to the chosen stream.
 */
#include "Command.h"

namespace brevasto {

void Console::say(std::FILE *stream, const QString &text) const
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace brevasto
