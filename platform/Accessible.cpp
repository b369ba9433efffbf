#include "Accessible.h"

#include "Controls.h"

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

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("brevasto::Label"))
        return new LinkInterface<Label>(static_cast<Label *>(object));
    if (className == QLatin1String("brevasto::Image"))
        return new LinkInterface<Image>(static_cast<Image *>(object));
    // A panel holds controls that belong together: a pane, not a decorative border.
    if (className == QLatin1String("brevasto::Panel"))
        return new QAccessibleWidget(static_cast<Panel *>(object), QAccessible::Pane);
    if (className == QLatin1String("brevasto::RadioButton"))
        return new RadioButtonInterface(static_cast<RadioButton *>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace brevasto
