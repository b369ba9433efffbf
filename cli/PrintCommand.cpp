#include "PrintCommand.h"

namespace brevasto {

PrintCommand::PrintCommand(PageType type, const PageOptions &options, const QByteArray &link, bool strict)
    : m_type(type)
    , m_options(options)
    , m_link(link)
    , m_strict(strict)
{}

int PrintCommand::execute(const Console &console)
{
    // The page is made exactly all the same; the user hears why it will not work, and
    // with --strict gets no page.
    if (const QString problem = LinkProblemOf(m_link); !problem.isEmpty()) {
        console.complain(QStringLiteral("%1: %2").arg(
            m_strict ? QStringLiteral("error") : QStringLiteral("warning"), problem));
        if (m_strict)
            return Failure;
    }
    const QByteArray page = PageBytes(m_type, m_options, m_link);
    if (std::fwrite(page.constData(), 1, std::size_t(page.size()), console.out) != std::size_t(page.size())
        || std::fflush(console.out) != 0) {
        console.complain(QStringLiteral("could not write the page to standard output"));
        return Failure;
    }
    return Success;
}

} // namespace brevasto
