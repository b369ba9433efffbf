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

// Why the page of a link will not send visitors on, or an empty string.
QString LinkProblemOf(const QByteArray &link);

QByteArray PageBytes(PageType type, const PageOptions &options, const QByteArray &link);

} // namespace brevasto
