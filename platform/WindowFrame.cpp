#include "WindowFrame.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace brevasto {

DesignedGeometry::DesignedGeometry(QWidget *window, QRect outer, QSize leastClient)
    : QObject(window)
    , m_window(window)
    , m_outer(outer)
    , m_leastClient(leastClient)
{}

void DesignedGeometry::Install(QWidget *window, QRect outer, QSize leastClient)
{
    window->move(outer.topLeft());
    window->resize(outer.size().expandedTo(leastClient));
    window->installEventFilter(new DesignedGeometry(window, outer, leastClient));
}

QSize DesignedGeometry::frame() const
{
    // Asked of the window each time: the widget keeps the frame it knew at its last move or
    // resize, and a busy window manager may frame the window after both, which left it at
    // its least size for good.
    const QWindow *handle = m_window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    // While a window manager reframes a window, Qt may briefly know a frame smaller than
    // the window: that is no frame to subtract.
    return frame.width() < 0 || frame.height() < 0 || frame.width() > m_outer.width() / 2
                   || frame.height() > m_outer.height() / 2
               ? QSize()
               : frame;
}

void DesignedGeometry::apply()
{
    const QSize frame = this->frame();
    const bool known = frame.isValid() && !frame.isNull();
    m_window->resize(known ? (m_outer.size() - frame).expandedTo(m_leastClient) : m_leastClient);
    if (const QScreen *screen = m_window->screen()) {
        const QRect designed(m_outer.topLeft(), m_window->size() + (known ? frame : QSize(0, 0)));
        m_window->move(FitOnScreen(designed, screen->availableGeometry()));
    }
}

bool DesignedGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    const bool frameKnown = frame().isValid() && !frame().isNull();
    switch (event->type()) {
    case QEvent::Show:
        // Some window managers tell the frame when the window is shown, others only when
        // it is first activated.
        apply();
        break;
    case QEvent::Move:
        // Framing moves the client area into the frame: often the first sign of it.
        if (m_awaitingFrame && frameKnown) {
            apply();
            deleteLater();
        }
        break;
    case QEvent::WindowActivate:
        apply();
        if (frameKnown) {
            deleteLater(); // from now on the place and the size are the user's
        } else if (!m_awaitingFrame) {
            // A busy window manager may frame the window only after activating it, and Qt
            // tells no event when it learns the frame: it is looked for a while, and taken
            // into account when it comes. Where none ever does (no window manager, a
            // compositor that draws none), nothing more. Until it comes, the user can
            // neither move nor resize the window by a frame, so nothing of theirs is undone.
            m_awaitingFrame = true;
            auto *look = new QTimer(this);
            connect(look, &QTimer::timeout, this, [this, look] {
                if (++m_looks * FrameLookMs >= FrameWaitMs) {
                    look->stop();
                    deleteLater();
                } else if (frame().isValid() && !frame().isNull()) {
                    look->stop();
                    apply();
                    deleteLater();
                }
            });
            look->start(FrameLookMs);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QPoint FitOnScreen(const QRect &window, const QRect &available)
{
    const int x = std::max(std::min(window.left(), available.right() + 1 - window.width()), available.left());
    const int y = std::max(std::min(window.top(), available.bottom() + 1 - window.height()), available.top());
    return {x, y};
}

} // namespace brevasto
