#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>

class QWidget;

namespace brevasto {

// The classic system colours a window description names, each the matching role of
// the application palette (clBtnFace is the button face, clHighlightText the text on a
// highlight, and so on); clMaroon and clBlack are fixed. Unknown names give no colour.
QColor SystemColour(const QString &name, const QPalette &palette);

// The contrast ratio of two colours by their relative luminance, from 1 to 21.
qreal ContrastRatio(const QColor &a, const QColor &b);

// `text` itself when it reads on `background` with at least `minimum` contrast;
// otherwise the nearest colour of the same hue, darker on a light background and
// lighter on a dark one, that does (black or white for a grey, which has no hue).
QColor ReadableOn(const QColor &text, const QColor &background, qreal minimum = 4.5);

// Colours a window from its description: a control's dynamic properties "color" (its
// background) and "fontColor" (its text) name system colours, and a control without one
// takes its container's. Every text is kept readable on what lies behind it, and the
// window follows when the desktop changes the application palette.
class SystemColours : public QObject
{
    Q_OBJECT

public:
    static void Install(QWidget *window);
    static constexpr qreal MinimumContrast = 4.5;
    static constexpr qreal ChosenContrast = 7.0;

    // `text` where it reads on `background` with the least contrast, else a colour of the
    // same hue that reads well.
    static QColor Readable(const QColor &text, const QColor &background);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SystemColours(QWidget *window);
    void apply();

    QWidget *m_window;
};

} // namespace brevasto
