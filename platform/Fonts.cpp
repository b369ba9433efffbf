#include "Fonts.h"

#include "SystemColours.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace brevasto {

namespace {

template <class Draw> void InOwnDirection(const QStyleOption *option, QPainter *painter, Draw draw)
{
    const Qt::LayoutDirection before = painter->layoutDirection();
    painter->setLayoutDirection(option->direction);
    draw();
    painter->setLayoutDirection(before);
}

// Qt's built-in Windows style draws the classic look the window is designed in: sunken
// three-dimensional field borders, frames with their caption in the frame line, bevelled
// buttons; this keeps its radio metrics at the designed ones.
class ClassicStyle : public QProxyStyle
{
public:
    ClassicStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
    {}

    // A painter aligns text by the application's direction unless told otherwise; a
    // control is drawn in its own, so that a left-to-right window stays so on a
    // right-to-left desktop.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        InOwnDirection(option, painter, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        InOwnDirection(option, painter,
                       [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
    }

    // The classic radio circle is drawn in the bevel colours, which a dark theme makes
    // nearly the colour of what lies behind: there its upper edge takes a colour that
    // stands out by 3:1, as a sign that carries meaning must. Where an edge already does,
    // as in the standard scheme, the circle is drawn as designed.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorRadioButton)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const QColor behind = option->palette.color(QPalette::Window);
        const auto standsOut = [&behind](const QColor &edge) {
            return ContrastRatio(edge, behind) >= SystemColours::PictureContrast;
        };
        const QPalette &colours = option->palette;
        if (standsOut(colours.color(QPalette::Dark)) || standsOut(colours.color(QPalette::Shadow))
            || standsOut(colours.color(QPalette::Light)) || standsOut(colours.color(QPalette::Midlight)))
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        QStyleOption readable(*option);
        for (const QPalette::ColorRole edge : {QPalette::Dark, QPalette::Shadow})
            readable.palette.setColor(
                edge, ReadableOn(colours.color(QPalette::Light), behind, SystemColours::MinimumContrast));
        QProxyStyle::drawPrimitive(element, &readable, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_RadioButtonLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

bool Fits(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        return metrics.horizontalAdvance(label->text()) <= room.width() && metrics.height() <= room.height();
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        return label.right() < group->width();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        // The room the style leaves for the caption once the circle or the frame is drawn.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<const QRadioButton *>(button);
        const QRect room = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        int needed = metrics.horizontalAdvance(QString(button->text()).remove(u'&'));
        if (!radio && !button->icon().isNull())
            needed += button->iconSize().width() + 4;
        return needed <= room.width() && metrics.height() <= room.height();
    }
    return true;
}

void SetFamily(QWidget *window, const QString &family)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (widget != window && !widget->testAttribute(Qt::WA_SetFont))
            continue; // follows its container's font
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

// A caption that does not fit its control even in the chosen family is drawn a little
// narrower, in the same family, so that it stays whole and its control keeps its designed
// place and size. Below three quarters of its width a font no longer reads well.
void CondenseToFit(QWidget *control)
{
    constexpr int NarrowestStretch = 75;
    QFont font = control->font();
    const int designed = font.stretch() > 0 ? font.stretch() : int(QFont::Unstretched);
    for (int stretch = designed - 1; !Fits(control) && stretch >= NarrowestStretch; --stretch) {
        font.setStretch(stretch);
        control->setFont(font);
    }
}

} // namespace

void ApplyClassicStyle(QWidget *window)
{
    auto *style = new ClassicStyle;
    style->setParent(window);
    window->setStyle(style);
    for (QWidget *widget : window->findChildren<QWidget *>())
        widget->setStyle(style);
}

bool CaptionsFit(const QWidget *window)
{
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    return std::all_of(widgets.begin(), widgets.end(), [](const QWidget *w) { return Fits(w); });
}

QString StandInForMissingFont(const QString &designed, const QStringList &substitutes)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(designed, Qt::CaseInsensitive))
        return {};
    for (const QString &family : substitutes) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            QFont::insertSubstitution(designed, family);
            return family;
        }
    }
    return {};
}

QString SubstituteMissingFont(QWidget *window, const QString &designed, const QStringList &substitutes)
{
    // The designed family itself, or its stand-in where every caption is whole in it: the
    // window is drawn as it was built.
    if (CaptionsFit(window))
        return QFontInfo(window->font()).family();
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(designed, Qt::CaseInsensitive))
        return designed;

    QString first;
    for (const QString &family : substitutes) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            continue;
        if (first.isEmpty())
            first = family;
        SetFamily(window, family);
        if (CaptionsFit(window))
            return family;
    }
    // None fits as it is: the installed family nearest to the design, narrowed where needed.
    if (!first.isEmpty())
        SetFamily(window, first);
    for (QWidget *control : window->findChildren<QWidget *>())
        CondenseToFit(control);
    return first.isEmpty() ? window->font().family() : first;
}

} // namespace brevasto
