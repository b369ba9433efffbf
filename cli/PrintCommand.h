#pragma once

#include "Command.h"

namespace brevasto {

// --print LINK: the page for one link on standard output.
class PrintCommand : public Command
{
public:
    PrintCommand(PageType type, const PageOptions &options, const QByteArray &link, bool strict);
    int execute(const Console &console) override;

private:
    PageType m_type;
    PageOptions m_options;
    QByteArray m_link;
    bool m_strict;
};

} // namespace brevasto
