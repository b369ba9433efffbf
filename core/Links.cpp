/*
 * Passes QByteArray links to the page engine as string views and turns its std::string results
 * into Qt types.
 */
#include "Links.h"

#include "Rules.h"

namespace brevasto {

bool IsEmptyLink(const QByteArray &link)
{
    return TrimLink(View(link)).empty();
}

QString LinkProblemOf(const QByteArray &link, bool rules)
{
    // For rules, a trimmed link on the site itself has no problem.
    if (rules && IsSiteLink(TrimLink(View(link))))
        return {};
    return QString::fromStdString(LinkProblem(View(link)));
}

QByteArray PageBytes(PageType type, const PageOptions &options, const QByteArray &link)
{
    const std::string text = PageText(MakePage(type, View(link), options));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace brevasto
