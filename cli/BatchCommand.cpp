#include "BatchCommand.h"

#include "FolderOutput.h"

namespace brevasto {

namespace {

// Each row's notes, warnings and refusal on standard error, the changes of a comparison
// on standard output, as they come.
class Said : public BatchSink
{
public:
    explicit Said(const Console &console)
        : m_console(console)
    {}

    void row(const BatchRow &row, const RowResult &result, bool) override
    {
        if (result.kind == RowKind::Ready && result.notes.isEmpty())
            return; // most rows: nothing to say
        for (const QString &line : result.said(row.line))
            m_console.complain(line);
    }
    void notice(const QString &text) override { m_console.complain(text); }
    void change(const BatchChange &change) override { m_console.say(m_console.out, change.shown()); }

private:
    const Console &m_console;
};

} // namespace

BatchCommand::BatchCommand(BatchSettings settings)
    : m(std::move(settings))
{}

int BatchCommand::execute(const Console &console)
{
    Said said(console);
    FolderOutput output;
    const BatchOutcome outcome = BatchJob(m, said).run(output);
    if (!outcome.failure.isEmpty())
        console.complain(outcome.failure);
    else
        console.say(console.out, outcome.headline());
    return outcome.exitStatus();
}

} // namespace brevasto
