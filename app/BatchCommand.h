#pragma once

#include "Command.h"
#include "Rules.h"

namespace brevasto {

// --batch FILE --out DIR: a page for every row of a CSV file, or with a rules format one
// file of server rules, in memory bounded whatever the file's size.
class BatchCommand : public Command
{
public:
    struct Settings
    {
        PageType type = PageType::Php;
        const RulesKind *rules = nullptr; // rules of this format in place of pages
        PageOptions options;
        QString csvPath;
        QString outPath;
        bool force = false;
        bool strict = false;
        bool diff = false; // say what would change instead of writing
    };

    explicit BatchCommand(Settings settings);
    int execute(const Console &console) override;

private:
    Settings m;
};

} // namespace brevasto
