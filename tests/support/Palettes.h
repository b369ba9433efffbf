#pragma once

// Desktop themes as a window meets them, and how readable text is drawn on them.

#include "SystemColours.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <utility>

// A palette as a desktop theme sets it: window and text colours, and the highlight.
inline QPalette MakePalette(QColor window, QColor windowText, QColor base, QColor text, QColor highlight,
                            QColor highlightedText)
{
    QPalette palette(windowText, window, window.lighter(150), window.darker(200), window.darker(150), text,
                     QColor(Qt::white), base, window);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    palette.setColor(QPalette::ButtonText, windowText);
    // Every other row of a table, a shade off the base.
    palette.setColor(QPalette::AlternateBase, base.lightness() > 128 ? base.darker(106) : base.lighter(130));
    return palette;
}

// What is behind a text (the colour most of its area has) and the colour of the text
// itself (the one that stands out most from it), as drawn.
inline std::pair<QColor, QColor> DrawnColours(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    QColor text = QColor::fromRgb(background);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (brevasto::ContrastRatio(QColor::fromRgb(it.key()), QColor::fromRgb(background))
            > brevasto::ContrastRatio(text, QColor::fromRgb(background)))
            text = QColor::fromRgb(it.key());
    return {QColor::fromRgb(background), text};
}
