#include "WindowFrame.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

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

void DesignedGeometry::apply()
{
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    m_window->resize(frame.isNull() ? m_leastClient : (m_outer.size() - frame).expandedTo(m_leastClient));
    if (const QScreen *screen = m_window->screen()) {
        const QRect designed(m_outer.topLeft(), m_window->frameGeometry().size());
        m_window->move(FitOnScreen(designed, screen->availableGeometry()));
    }
}

bool DesignedGeometry::eventFilter(QObject *watched, QEvent *event)
{
    // Some window managers tell the frame when the window is shown, others only when it
    // is first activated; after that the place and the size are the user's.
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        apply();
        if (event->type() == QEvent::WindowActivate)
            deleteLater();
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
