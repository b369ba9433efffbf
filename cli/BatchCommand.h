#pragma once

#include "BatchJob.h"
#include "Command.h"

namespace brevasto {

// --batch FILE --out DIR: a page for every row of a CSV file, or with a rules format one
// file of server rules; with --diff, what would change. Says what the batch job tells.
class BatchCommand : public Command
{
public:
    explicit BatchCommand(BatchSettings settings);
    int execute(const Console &console) override;

private:
    BatchSettings m;
};

} // namespace brevasto
