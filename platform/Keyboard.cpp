/*
 * Makes the buttons of a window answer the keyboard as a dialog's do. Install creates one
 * WindowKeyboard, owned by the window, and puts it as an event filter on every push button and
 * radio button the window holds at that moment. eventFilter tries two things on each key press. On
 * a radio button, an arrow with no modifier other than the keypad's moves the check by way of
 * MoveCheck. Otherwise a bare letter or digit, Shift allowed, clicks the first visible, enabled
 * button of the window whose access key matches it. Each radio button's focus policy follows its
 * check from installation onwards.
 */
#include "Keyboard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace brevasto {

namespace {

// A checked radio button takes focus by Tab and by click; an unchecked one only by click, so Tab
// passes over it.
void FollowCheck(QRadioButton *radio)
{
    radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// The arrows walk a group of radio buttons in its order, round from the last to the
// first: Left and Up to the previous one, Right and Down to the next, whatever the
// buttons' widths (Qt's own choice goes by where their centres lie).
bool MoveCheck(QRadioButton *from, int key)
{
    int step = 0;
    if (key == Qt::Key_Left || key == Qt::Key_Up)
        step = -1;
    else if (key == Qt::Key_Right || key == Qt::Key_Down)
        step = 1;
    if (step == 0 || !from->autoExclusive() || !from->parentWidget())
        return false;

    QList<QRadioButton *> group;
    for (QRadioButton *radio :
         from->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly)) {
        // Only direct siblings under the same parent count. The starting button is kept even when
        // disabled or hidden, so indexOf always finds it.
        if (radio == from || (radio->isEnabled() && !radio->isHidden()))
            group += radio;
    }
    const qsizetype at = group.indexOf(from);
    // The index wraps round: at 0 with step -1 in a group of 3, (0 - 1 + 3) % 3 = 2, the last
    // button.
    QRadioButton *to = group[(at + step + group.size()) % group.size()];
    // A button alone in its group keeps its check, but the key is still taken.
    if (to == from)
        return true;
    to->setFocus(Qt::TabFocusReason);
    // The click checks the button, and its toggled signal then moves the tab stop through
    // FollowCheck.
    to->click();
    return true;
}

} // namespace

// Parented to the window, so it is deleted with it; m_window is where eventFilter looks for access
// keys.
WindowKeyboard::WindowKeyboard(QWidget *window)
    : QObject(window)
    , m_window(window)
{}

void WindowKeyboard::Install(QWidget *window)
{
    auto *keyboard = new WindowKeyboard(window);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QPushButton *>(button) || qobject_cast<QRadioButton *>(button))
            button->installEventFilter(keyboard);
    }
    for (QRadioButton *radio : window->findChildren<QRadioButton *>()) {
        FollowCheck(radio);
        // The keyboard is the connection's context, so the connection ends when the keyboard is
        // deleted.
        QObject::connect(radio, &QRadioButton::toggled, keyboard, [radio] { FollowCheck(radio); });
    }
}

bool WindowKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only the keypad modifier is ignored, so arrows on the number pad move the check too.
    if (auto *radio = qobject_cast<QRadioButton *>(watched);
        radio && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && MoveCheck(radio, key->key()))
        return true;
    // Shift is allowed as well, so an upper-case letter presses the same button.
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (held != Qt::NoModifier || key->text().size() != 1 || !key->text().front().isLetterOrNumber())
        return QObject::eventFilter(watched, event);

    // "&" followed by the typed text gives the same kind of sequence a caption's access key gives:
    // "h" matches "&Help".
    const QKeySequence pressed = QKeySequence::mnemonic(u'&' + key->text());
    for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->isEnabled()
            && QKeySequence::mnemonic(button->text()).matches(pressed) == QKeySequence::ExactMatch) {
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brevasto
