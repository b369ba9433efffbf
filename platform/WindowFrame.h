#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace brevasto {

// Gives a window its designed place and outer size, frame and title bar included. The
// frame is the window manager's and known only once the window is shown, so the client
// area is sized then: the designed size less the frame, but never smaller than
// `leastClient`. Where there is no frame to subtract (a Wayland compositor that draws
// none, an X server without a window manager) the client area is `leastClient`, all the
// controls need. The designed place is kept where the whole window fits on the available
// screen; where it does not, the window moves the least needed to be on it.
class DesignedGeometry : public QObject
{
    Q_OBJECT

public:
    static void Install(QWidget *window, QRect outer, QSize leastClient);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DesignedGeometry(QWidget *window, QRect outer, QSize leastClient);
    void apply();
    // The window manager's frame around the client area; an invalid size where none is
    // known.
    QSize frame() const;

    // On a machine whose two cores are both busy, a window manager took more than 3 s.
    static constexpr int FrameWaitMs = 30000;
    static constexpr int FrameLookMs = 50;

    QWidget *m_window;
    QRect m_outer;
    QSize m_leastClient;
    bool m_awaitingFrame = false;
    int m_looks = 0;
};

// Where a window of the rectangle `window` goes so that it is wholly on `available`:
// where it already is when it fits, else moved the least needed; a window larger than
// the screen keeps its top-left corner, and so its title bar, on the screen.
QPoint FitOnScreen(const QRect &window, const QRect &available);

} // namespace brevasto
