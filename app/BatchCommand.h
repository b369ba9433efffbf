#pragma once

#include "Command.h"
#include "Rules.h"

#include <QUrl>

#include <functional>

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
        bool diff = false;    // say what would change instead of writing
        QUrl site;            // where the pages or rules are published, when given
        bool flatten = false; // a chain's rows written with where it ends
        // Told the line of each row as the file is read: first to check it (reading 1),
        // then to write it (reading 2). Returning false stops the run between two rows,
        // leaving every file as it was or whole.
        std::function<bool(int reading, int line)> progress;
    };

    explicit BatchCommand(Settings settings);
    int execute(const Console &console) override;

private:
    Settings m;
};

} // namespace brevasto
