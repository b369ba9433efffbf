/*
 * Runs --help and --version: each writes one fixed text to standard output and returns Success.
 */
#include "InfoCommands.h"

namespace brevasto {

HelpCommand::HelpCommand(const QString &text)
    : m_text(text)
{}

int HelpCommand::execute(const Console &console)
{
    console.say(console.out, m_text);
    return Success;
}

int VersionCommand::execute(const Console &console)
{
    // The version text comes from the BREVASTO_VERSION macro; say ends it with a line feed.
    console.say(console.out, QStringLiteral("brevasto %1\nCopyright (c) 2026 the Brevasto developers\n"
                                            "Released under the MIT licence: it comes with no warranty.")
                                 .arg(QStringLiteral(BREVASTO_VERSION)));
    return Success;
}

} // namespace brevasto
