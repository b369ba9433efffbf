/*
 * Looks up the template lines a page type carries in its PageKinds row.
 */
#include "Templates.h"

namespace brevasto {

std::span<const std::string_view> TemplateLines(PageType type)
{
    return KindOf(type).lines;
}

} // namespace brevasto
