#include "AccessibleFactory.h"

#include "Controls.h"
#include "LinkEdit.h"
#include "Memo.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMainWindow>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace brevasto {

namespace {

// What screen readers walk is the window as the user meets it, not how it is built: a
// container that only places controls (the scrolling client area, marked "layoutOnly",
// with its viewport and inner widget) stands aside and its controls take its place, a
// radio button lies in the captioned frame it is drawn in, and nothing hidden is there.
bool LayoutOnly(const QWidget *widget)
{
    if (widget->property("layoutOnly").toBool())
        return true;
    // The plain widgets a layout-only scroll area is made of: its viewport, the widget it
    // scrolls, its scroll bars' containers.
    const QWidget *parent = widget->parentWidget();
    return parent && LayoutOnly(parent) && widget->metaObject() == &QWidget::staticMetaObject
           && widget->accessibleName().isEmpty();
}

QWidget *GroupFrameOf(const QWidget *widget)
{
    const auto *radio = qobject_cast<const RadioButton *>(widget);
    return radio ? radio->groupFrame() : nullptr;
}

QObject *AccessibleParentOf(const QWidget *widget)
{
    if (widget->isWindow())
        return widget->parent() ? widget->parent() : static_cast<QObject *>(qApp);
    if (QWidget *frame = GroupFrameOf(widget))
        return frame;
    QWidget *parent = widget->parentWidget();
    while (parent && !parent->isWindow() && LayoutOnly(parent))
        parent = parent->parentWidget();
    return parent;
}

void AddAccessibleChildren(const QWidget *widget, QList<QWidget *> &children)
{
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        if (LayoutOnly(child)) {
            // A layout-only area's scroll bars: the view follows the focus, so they tell a
            // screen reader's user nothing.
            const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
            if (!area || child == area->viewport())
                AddAccessibleChildren(child, children);
            continue;
        }
        if (GroupFrameOf(child))
            continue; // listed by its frame
        children.append(child);
    }
    // The radio buttons drawn in this frame lie beside it, on its container.
    if (qobject_cast<const QGroupBox *>(widget) && widget->parentWidget()) {
        for (auto *radio : widget->parentWidget()->findChildren<RadioButton *>(Qt::FindDirectChildrenOnly)) {
            if (!radio->isHidden() && radio->groupFrame() == widget)
                children.append(radio);
        }
    }
}

QList<QWidget *> AccessibleChildrenOf(const QWidget *widget)
{
    QList<QWidget *> children;
    AddAccessibleChildren(widget, children);
    return children;
}

// Gives an interface the parent and children above.
template <class Base> class Arranged : public Base
{
public:
    using Base::Base;

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(AccessibleParentOf(this->widget()));
    }
    int childCount() const override { return int(AccessibleChildrenOf(this->widget()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = AccessibleChildrenOf(this->widget());
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                     : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(AccessibleChildrenOf(this->widget()).indexOf(static_cast<QWidget *>(child->object())));
    }
};

// A captioned frame: a group named by its caption.
class GroupInterface : public Arranged<QAccessibleWidget>
{
public:
    explicit GroupInterface(QGroupBox *group)
        : Arranged<QAccessibleWidget>(group, QAccessible::Grouping)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QString(static_cast<QGroupBox *>(widget())->title()).remove(u'&');
        return QAccessibleWidget::text(kind);
    }
};

// A control that assistive technology can press, as a click does; its name, where it has
// none of its own, is its caption without an access-key marker.
template <class Control> class PressableInterface : public Arranged<QAccessibleWidget>
{
public:
    PressableInterface(Control *control, QAccessible::Role role)
        : Arranged<QAccessibleWidget>(control, role)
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

// Editable text as screen readers know Qt's text fields: they read it, move the cursor
// in it, select and change it.
class EditableTextInterface : public Arranged<QAccessibleWidget>,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    explicit EditableTextInterface(QWidget *field)
        : Arranged<QAccessibleWidget>(field, QAccessible::EditableText)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }
};

// The link field as screen readers know QLineEdit.
class LinkEditInterface : public EditableTextInterface
{
public:
    explicit LinkEditInterface(LinkEdit *edit)
        : EditableTextInterface(edit)
    {}

    LinkEdit *edit() const { return static_cast<LinkEdit *>(widget()); }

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

// The result area as screen readers know QPlainTextEdit: multi-line editable text, and
// nothing of the scroll bars it never shows.
class MemoInterface : public EditableTextInterface
{
public:
    explicit MemoInterface(Memo *memo)
        : EditableTextInterface(memo)
    {}

    Memo *memo() const { return static_cast<Memo *>(widget()); }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return memo()->toPlainText();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind != QAccessible::Value)
            return QAccessibleWidget::setText(kind, text);
        memo()->setPlainText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = EditableTextInterface::state();
        state.editable = !memo()->isReadOnly();
        state.readOnly = memo()->isReadOnly();
        state.multiLine = true;
        return state;
    }

    // Text
    QTextCursor cursorAt(int start, int end = -1) const
    {
        QTextCursor cursor(memo()->document());
        const int last = characterCount();
        cursor.setPosition(std::clamp(start, 0, last));
        if (end >= 0)
            cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
        return cursor;
    }
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = memo()->textCursor();
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        cursor.clearSelection();
        memo()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            memo()->setTextCursor(cursorAt(start, end));
    }
    int cursorPosition() const override { return memo()->textCursor().position(); }
    void setCursorPosition(int position) override { memo()->setTextCursor(cursorAt(position)); }
    QString text(int start, int end) const override
    {
        // The document parts its lines with U+2029; a screen reader reads line feeds.
        return cursorAt(start, end).selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    int characterCount() const override { return memo()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override
    {
        const QRect cursor = memo()->cursorRect(cursorAt(offset));
        const QString character = text(offset, offset + 1);
        const int width = character.isEmpty() || character == QStringLiteral("\n")
                              ? 1
                              : QFontMetrics(memo()->font()).horizontalAdvance(character);
        return QRect(memo()->viewport()->mapToGlobal(cursor.topLeft()), QSize(width, cursor.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return memo()->cursorForPosition(memo()->viewport()->mapFromGlobal(point)).position();
    }

    // Editable text
    void deleteText(int start, int end) override { cursorAt(start, end).removeSelectedText(); }
    void insertText(int offset, const QString &text) override { cursorAt(offset).insertText(text); }
    void replaceText(int start, int end, const QString &text) override
    {
        cursorAt(start, end).insertText(text);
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
        return new Arranged<QAccessibleWidget>(panel, QAccessible::Pane);
    if (auto *button = qobject_cast<RadioButton *>(object))
        return new RadioButtonInterface(button);
    if (auto *memo = qobject_cast<Memo *>(object))
        return new MemoInterface(memo);
    if (auto *group = qobject_cast<QGroupBox *>(object); group && !group->isCheckable())
        return new GroupInterface(group);
    // A window of the program's own (not a dialog, a box or a menu): a frame named by its
    // title, holding its controls.
    if (auto *window = qobject_cast<QWidget *>(object);
        window && window->isWindow() && window->windowType() == Qt::Window && !qobject_cast<QDialog *>(window)
        && !qobject_cast<QMainWindow *>(window))
        return new Arranged<QAccessibleWidget>(window, QAccessible::Window);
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
