#include "Accessible.h"

#include "Controls.h"

#include <QAccessibleWidget>

namespace brevasto {

namespace {

// Label and Image: links that a screen reader can press.
template <class Control> class LinkInterface : public QAccessibleWidget
{
public:
    explicit LinkInterface(Control *control)
        : QAccessibleWidget(control, QAccessible::Link)
    {}

    QString text(QAccessible::Text t) const override
    {
        if constexpr (std::is_same_v<Control, Label>) {
            if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
                return static_cast<Label *>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            static_cast<Control *>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

class RadioButtonInterface : public QAccessibleWidget
{
public:
    explicit RadioButtonInterface(RadioButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {}

    RadioButton *button() const { return static_cast<RadioButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QString(button()->text()).remove(u'&');
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    // The frame it is drawn in labels it, as Qt does for buttons that lie in a group box:
    // screen readers name that label as the button's group.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label) {
            if (QWidget *frame = button()->groupFrame())
                found.append({QAccessible::queryAccessibleInterface(frame), QAccessible::Label});
        }
        return found;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(actionName);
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
