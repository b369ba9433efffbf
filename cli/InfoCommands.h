#pragma once

#include "Command.h"

namespace brevasto {

// --help: how to use the command line.
class HelpCommand : public Command
{
public:
    explicit HelpCommand(const QString &text);
    int execute(const Console &console) override;

private:
    QString m_text;
};

// --version: which Brevasto this is, and its licence.
class VersionCommand : public Command
{
public:
    int execute(const Console &console) override;
};

} // namespace brevasto
