#include "AccessibleFactory.h"

#include "Controls.h"
#include "LinkEdit.h"

#include <QAccessibleWidget>

namespace brevasto {

namespace {

// A control that assistive technology can press, as a click does; its name, where it has
// none of its own, is its caption without an access-key marker.
template <class Control> class PressableInterface : public QAccessibleWidget
{
public:
    PressableInterface(Control *control, QAccessible::Role role)
        : QAccessibleWidget(control, role)
    {}

    Control *control() const { return static_cast<Control *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if constexpr (requires(const Control &c) { c.text(); }) {
            if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
                return QString(control()->text()).remove(u'&');
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            control()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// Label and Image: links.
template <class Control> class LinkInterface : public PressableInterface<Control>
{
public:
    explicit LinkInterface(Control *control)
        : PressableInterface<Control>(control, QAccessible::Link)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State s = PressableInterface<Control>::state();
        s.linked = true;
        return s;
    }
};

class RadioButtonInterface : public PressableInterface<RadioButton>
{
public:
    explicit RadioButtonInterface(RadioButton *button)
        : PressableInterface<RadioButton>(button, QAccessible::RadioButton)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State s = PressableInterface<RadioButton>::state();
        s.checkable = true;
        s.checked = control()->isChecked();
        return s;
    }

    // The frame it is drawn in labels it, as Qt does for buttons that lie in a group box:
    // screen readers name that label as the button's group.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = PressableInterface<RadioButton>::relations(match);
        if (match & QAccessible::Label) {
            if (QWidget *frame = control()->groupFrame())
                found.append({QAccessible::queryAccessibleInterface(frame), QAccessible::Label});
        }
        return found;
    }
};

// The link field as screen readers know QLineEdit: editable text that they can read,
// move the cursor in, select and change.
class LinkEditInterface : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit LinkEditInterface(LinkEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {}

    LinkEdit *edit() const { return static_cast<LinkEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind != QAccessible::Value)
            return QAccessibleWidget::setText(kind, text);
        edit()->selectAll();
        edit()->insert(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    // Text
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + int(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        return edit()->text().mid(start, std::max(0, end - start));
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QRect box = edit()->characterRect(offset);
        return box.isNull() ? box : QRect(edit()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->positionAt(edit()->mapFromGlobal(point).x());
    }
    void scrollToSubstring(int start, int) override { edit()->setCursorPosition(start); }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

    // Editable text
    void deleteText(int start, int end) override
    {
        edit()->setSelection(start, end - start);
        edit()->del();
    }
    void insertText(int offset, const QString &text) override
    {
        edit()->setCursorPosition(offset);
        edit()->insert(text);
    }
    void replaceText(int start, int end, const QString &text) override
    {
        edit()->setSelection(start, end - start);
        edit()->insert(text);
    }
};

// Asked once for each class an object has, most derived first: the object itself tells
// what it is.
QAccessibleInterface *Factory(const QString &, QObject *object)
{
    if (auto *edit = qobject_cast<LinkEdit *>(object))
        return new LinkEditInterface(edit);
    if (auto *label = qobject_cast<Label *>(object))
        return new LinkInterface<Label>(label);
    if (auto *image = qobject_cast<Image *>(object))
        return new LinkInterface<Image>(image);
    // A panel holds controls that belong together: a pane, not a decorative border.
    if (auto *panel = qobject_cast<Panel *>(object))
        return new QAccessibleWidget(panel, QAccessible::Pane);
    if (auto *button = qobject_cast<RadioButton *>(object))
        return new RadioButtonInterface(button);
    return nullptr;
}

} // namespace

void InstallAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace brevasto
