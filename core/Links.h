#pragma once

#include "Page.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace brevasto {

// Bytes as the engine takes them.
inline std::string_view View(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// Blanks and control characters alone are no link: trimmed, nothing would be left.
bool IsEmptyLink(const QByteArray &link);

// Why the page of a link will not send visitors on, or an empty string. `rules`: for a
// server's rule, where an address on the site itself ("/blog/new") is what it means.
QString LinkProblemOf(const QByteArray &link, bool rules = false);

QByteArray PageBytes(PageType type, const PageOptions &options, const QByteArray &link);

} // namespace brevasto
