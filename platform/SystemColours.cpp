/*
 * Colours a window's controls from the system colour names in their "color" and "fontColor"
 * dynamic properties and keeps every text and push-button picture readable by contrast ratio.
 * Install creates a SystemColours parented to the window, runs apply once, and then filters the
 * window's events so that apply runs again on each application palette change. apply resolves each
 * widget's colours from its own properties or its parent's, which it records in a hash as it goes,
 * then sets a palette and recolours icons. m_designedPictures keeps each button's original icon,
 * so every pass recolours from the original rather than from an earlier result.
 */
#include "SystemColours.h"

#include "LinkEdit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cmath>
#include <utility>

namespace brevasto {

namespace {

// Linearises each channel (0 to 1) by the sRGB curve and weighs the channels; white gives 1, black
// 0, and a channel of 0.5 linearises to about 0.214.
qreal Luminance(const QColor &colour)
{
    const auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// These widgets paint their text on the Base and Text roles, so apply sets those roles for them
// instead of Window and WindowText.
bool IsTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const LinkEdit *>(widget)
           || qobject_cast<const QAbstractScrollArea *>(widget);
}

// A missing property converts to an empty string, which matches no name, so the result is an
// invalid colour; apply takes that to mean inherit.
QColor Named(const QWidget *widget, const char *property, const QPalette &palette)
{
    return SystemColour(widget->property(property).toString(), palette);
}

} // namespace

QColor SystemColours::Readable(const QColor &text, const QColor &background)
{
    // Where the palette's own pair falls short, the replacement is chosen clearly above
    // the least: thin strokes of small text are drawn a little softer than their colour.
    if (ContrastRatio(text, background) >= MinimumContrast)
        return text;
    // A pair at 3:1, for example, is replaced by a colour that reaches 7:1, not one that just
    // reaches 4.5.
    return ReadableOn(text, background, ChosenContrast);
}

// Names are compared case-sensitively, and colours are read from the Active group, so an inactive
// window keeps the same colours.
QColor SystemColour(const QString &name, const QPalette &palette)
{
    static const struct
    {
        const char *name;
        QPalette::ColorRole role;
    } roles[] = {
        {"clBtnFace", QPalette::Button},     {"clHighlightText", QPalette::HighlightedText},
        {"clWindow", QPalette::Base},        {"clWindowText", QPalette::WindowText},
        {"clBtnHighlight", QPalette::Light}, {"clBtnShadow", QPalette::Dark},
    };
    for (const auto &entry : roles) {
        if (name == QLatin1String(entry.name))
            return palette.color(QPalette::Active, entry.role);
    }
    if (name == QLatin1String("clMaroon"))
        return QColor(128, 0, 0);
    if (name == QLatin1String("clBlack"))
        return QColor(0, 0, 0);
    // An invalid QColor; callers test isValid to tell an unknown name.
    return {};
}

qreal ContrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = Luminance(a), lb = Luminance(b);
    // The 0.05 added to both sides bounds the ratio: white on black gives 1.05 / 0.05 = 21, and
    // equal colours give 1. Argument order does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &text, const QColor &background, qreal minimum)
{
    if (ContrastRatio(text, background) >= minimum)
        return text;
    // Black or white always reaches 4.58 on one side, so the walk ends there at worst; a
    // grey has no hue to keep and goes there at once, as crisp as the palette allows.
    const bool darker = Luminance(background) > 0.18;
    const QColor hsl = text.toHsl();
    if (hsl.hslSaturationF() <= 0.0)
        return darker ? QColor(Qt::black) : QColor(Qt::white);
    // Moves the lightness 1% of the way toward 0 (darker) or toward 1 (lighter) at each step, so
    // step 100 reaches black or white; from 0.6 going darker, step 10 tries 0.54.
    for (int step = 1; step <= 100; ++step) {
        const qreal lightness = darker ? hsl.lightnessF() * (1.0 - step / 100.0)
                                       : hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 100.0;
        const QColor candidate = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
        if (ContrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

QIcon ReadablePicture(const QIcon &designed, const QColor &background, const QSize &size)
{
    if (designed.isNull())
        return designed;
    // The picture's colour is that of its solid pixels; its edges are the same colour,
    // softened by their alpha.
    QIcon readable;
    bool changed = false;
    // Each scale is judged on its own pixels. If either scale passes or has no solid pixel, the
    // designed icon is returned unchanged.
    for (const qreal scale : {1.0, 2.0}) {
        // ARGB32 stores one unpremultiplied QRgb per pixel, so scanlines can be read and written
        // channel by channel.
        QImage image = designed.pixmap(size, scale).toImage().convertToFormat(QImage::Format_ARGB32);
        qint64 red = 0, green = 0, blue = 0, solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Only fully opaque pixels count, so soft edges do not pull the average toward
                // their partial alpha.
                if (qAlpha(line[x]) == 255) {
                    red += qRed(line[x]), green += qGreen(line[x]), blue += qBlue(line[x]);
                    ++solid;
                }
            }
        }
        if (solid == 0)
            return designed;
        const QColor ink(int(red / solid), int(green / solid), int(blue / solid));
        if (ContrastRatio(ink, background) >= SystemColours::PictureContrast)
            return designed;
        // Chosen clearly above the least, as for text: the soft edges count too.
        const QRgb wanted = ReadableOn(ink, background, SystemColours::MinimumContrast).rgb();
        // Every pixel takes the new colour and keeps its own alpha, so transparent pixels stay
        // invisible.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(qRed(wanted), qGreen(wanted), qBlue(wanted), qAlpha(line[x]));
        }
        QPixmap pixmap = QPixmap::fromImage(image);
        // Lets QIcon choose this pixmap for screens of that scale.
        pixmap.setDevicePixelRatio(scale);
        readable.addPixmap(pixmap);
        changed = true;
    }
    return changed ? readable : designed;
}

// Parented to the window, so it is deleted with it. The constructor is private and is reached only
// through Install.
SystemColours::SystemColours(QWidget *window)
    : QObject(window)
    , m_window(window)
{}

void SystemColours::Install(QWidget *window)
{
    auto *colours = new SystemColours(window);
    // Applied before the filter is installed, so the window is coloured before any event arrives.
    colours->apply();
    window->installEventFilter(colours);
}

bool SystemColours::eventFilter(QObject *watched, QEvent *event)
{
    // On this event apply reads the new QApplication::palette and recolours everything.
    if (watched == m_window && event->type() == QEvent::ApplicationPaletteChange)
        apply();
    // The event is never consumed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

void SystemColours::apply()
{
    // Each widget's palette starts from the system palette, so any role not set below stays the
    // system's.
    const QPalette system = QApplication::palette();
    // Containers come before what lies on them, so each control finds its container's
    // colours already worked out.
    QList<QWidget *> widgets{m_window};
    widgets += m_window->findChildren<QWidget *>();
    // Each control's own colours (background, text), as its children inherit them.
    QHash<const QWidget *, std::pair<QColor, QColor>> colours;
    // The nullptr entry stands in for the window's container: a window without properties gets the
    // button face and window text.
    colours.insert(nullptr, {SystemColour(QStringLiteral("clBtnFace"), system),
                             SystemColour(QStringLiteral("clWindowText"), system)});
    for (QWidget *widget : widgets) {
        // The window is looked up under nullptr even when it has a parent widget, so colours
        // outside the window never leak in.
        const auto &inherited = colours.value(widget == m_window ? nullptr : widget->parentWidget());
        QColor background = Named(widget, "color", system);
        if (!background.isValid())
            background = inherited.first;
        QColor text = Named(widget, "fontColor", system);
        if (!text.isValid())
            text = inherited.second;
        colours.insert(widget, {background, text});

        QPalette palette = system;
        if (IsTextField(widget)) {
            palette.setColor(QPalette::Base, background);
            palette.setColor(QPalette::Text, Readable(text, background));
        } else {
            palette.setColor(QPalette::Window, background);
            palette.setColor(QPalette::WindowText, Readable(text, background));
            // A push button writes its caption on its own face.
            palette.setColor(QPalette::ButtonText, Readable(text, system.color(QPalette::Button)));
        }
        widget->setPalette(palette);
        if (auto *button = qobject_cast<QPushButton *>(widget); button && !button->icon().isNull()) {
            // The icon is stored only the first time. Later passes start from this original, so
            // recolourings do not compound.
            if (!m_designedPictures.contains(button)) {
                m_designedPictures.insert(button, button->icon());
                // Drops a destroyed button's entry, so the hash keeps no dangling key.
                connect(button, &QObject::destroyed, this,
                        [this](QObject *gone) { m_designedPictures.remove(gone); });
            }
            // Judged against the system button face, which is what the picture is drawn on, not
            // the widget's inherited background.
            button->setIcon(ReadablePicture(m_designedPictures.value(button), system.color(QPalette::Button),
                                            button->iconSize()));
        }
    }
}

} // namespace brevasto
