/*
 * Shows a message box built from a request and returns the button that closed it, unless a hook
 * set through SetMessageBoxHook answers in the user's place.
 */
#include "MessageBox.h"

#include "Hook.h"

namespace brevasto {

void SetMessageBoxHook(MessageBoxHook hook)
{
    HookSlot<MessageBoxHook>() = std::move(hook);
}

QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest &request)
{
    if (HookSlot<MessageBoxHook>())
        return HookSlot<MessageBoxHook>()(request);

    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    box.setWindowModality(request.parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    // With standard buttons, exec() returns the clicked button's StandardButton value, so the cast
    // gives that button back.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace brevasto
