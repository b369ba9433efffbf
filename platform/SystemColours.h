#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPalette>
#include <QPointer>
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

// A one-colour picture (a sign on a button) with its colour changed, shape and soft edges
// kept, where it would stand out from `background` by less than 3:1; `designed` itself
// where it does. Drawn at `size` for screens of scale 1 and 2.
QIcon ReadablePicture(const QIcon &designed, const QColor &background, const QSize &size);

// Colours a window from its description: a control's dynamic properties "color" (its
// background) and "fontColor" (its text) name system colours, and a control without one
// takes its container's. Every text is kept readable on what lies behind it, so is every
// button's picture, and the window follows when the desktop changes the application palette.
class SystemColours : public QObject
{
    Q_OBJECT

public:
    static void Install(QWidget *window);
    static constexpr qreal MinimumContrast = 4.5;
    static constexpr qreal ChosenContrast = 7.0;
    // What a picture that carries meaning needs against what lies behind it.
    static constexpr qreal PictureContrast = 3.0;

    // `text` where it reads on `background` with the least contrast, else a colour of the
    // same hue that reads well.
    static QColor Readable(const QColor &text, const QColor &background);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SystemColours(QWidget *window);
    void apply();

    QWidget *m_window;
    QHash<QObject *, QIcon> m_designedPictures; // as the description gave them
};

} // namespace brevasto
