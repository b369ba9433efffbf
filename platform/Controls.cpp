/*
 * Clickable label and picture controls, a radio button that takes clicks over its whole rectangle,
 * and a bevelled panel. Label and Image emit clicked when a left-button release lands inside them,
 * through one shared test. Image loads its picture through PictureKinds in setPicture, which also
 * clears the @2x state. The @2x rendering is then read lazily, at the first paint on a scaling
 * screen.
 */
#include "Controls.h"

#include "Picture.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>

namespace brevasto {

namespace {

// A release counts only with the left button and inside the widget's own rectangle, so dragging
// off the control before releasing cancels the click.
bool IsClick(const QWidget *widget, const QMouseEvent *event)
{
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

} // namespace

Label::Label(QWidget *parent)
    : QLabel(parent)
{}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (IsClick(this, event))
        emit clicked();
}

Image::Image(QWidget *parent)
    : QWidget(parent)
{}

void Image::setPicture(const QString &source)
{
    m_source = source;
    m_image = PictureKinds::Load(source);
    m_sharp = QImage();
    m_sharpTried = false;
    update();
}

void Image::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    // m_sharpTried makes the @2x file be read at most once per picture, even when it is missing or
    // has the wrong size.
    if (devicePixelRatioF() > 1.0 && !m_sharpTried) {
        m_sharpTried = true;
        const QFileInfo file(m_source);
        m_sharp = PictureKinds::Load(file.path() + u'/' + file.completeBaseName() + QStringLiteral("@2x.")
                                     + file.suffix());
        // A 40x30 picture needs an 80x60 @2x file; with a device pixel ratio of 2 it is then drawn
        // over the same 40x30 area.
        if (m_sharp.size() == m_image.size() * 2)
            m_sharp.setDevicePixelRatio(2.0);
        else
            m_sharp = QImage(); // not a rendering of this picture
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), devicePixelRatioF() > 1.0 && !m_sharp.isNull() ? m_sharp : m_image);
}

void Image::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (IsClick(this, event))
        emit clicked();
}

RadioButton::RadioButton(QWidget *parent)
    : QRadioButton(parent)
{}

QWidget *RadioButton::groupFrame() const
{
    if (!parentWidget())
        return nullptr;
    for (QGroupBox *frame : parentWidget()->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly)) {
        // Buttons and frames are siblings, so both geometries are in the parent's coordinates; the
        // first captioned frame in child order that holds the whole button wins.
        if (!frame->title().isEmpty() && frame->geometry().contains(geometry()))
            return frame;
    }
    return nullptr;
}

bool RadioButton::hitButton(const QPoint &pos) const
{
    // Any point of the rectangle presses the button, including the empty space beside the caption.
    return rect().contains(pos);
}

Panel::Panel(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(true);
}

void Panel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const auto bevel = [&painter](QRect r, const QColor &topLeft, const QColor &bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    bevel(rect(), light, shadow);
    // The inner edge sits one pixel in, with the colours swapped, so it reads as lowered inside
    // the raised outer one.
    bevel(rect().adjusted(1, 1, -1, -1), shadow, light);
}

} // namespace brevasto
