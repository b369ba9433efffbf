#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace brevasto {

struct MessageBoxRequest
{
    // The window the box belongs to: it opens over it, modal to it. None only before any
    // window is there.
    QWidget *parent = nullptr;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The button that Enter presses; Qt's choice when none is named.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers message boxes in place of the user: while a hook is set, no box is shown and
// the hook's answer is taken, so tests never wait on a modal box.
using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxRequest &)>;
void SetMessageBoxHook(MessageBoxHook hook);

// Shows a box over its window, modal to it (to the whole program when it has none).
// Returns the button that closed it.
QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest &request);

} // namespace brevasto
