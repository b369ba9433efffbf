#include "ProblemMark.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace brevasto {

ProblemMark::ProblemMark(QWidget *field, std::function<QRect()> inside)
    : m_field(field)
    , m_inside(std::move(inside))
{}

namespace {

// A warning sign: a yellow triangle with an exclamation mark, outlined in the field's text
// colour, so that its shape stands out from the field on any theme.
class WarningSign : public QToolButton
{
public:
    WarningSign(QWidget *field, const ProblemMark &mark)
        : QToolButton(field)
        , m_mark(mark)
    {}

protected:
    bool event(QEvent *event) override
    {
        // Not twice: while the field shows the reason below it, the sign's tip stays away.
        if (event->type() == QEvent::ToolTip && m_mark.showsReasonBelow())
            return true;
        return QToolButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const QPolygonF triangle{{box.center().x(), box.top()}, box.bottomRight(), box.bottomLeft()};
        painter.setPen(QPen(parentWidget()->palette().color(QPalette::Text), 1.5));
        painter.setBrush(QColor(255, 204, 0));
        painter.drawPolygon(triangle);
        // The mark in black, which reads on the yellow whatever the theme.
        const qreal x = box.center().x(), unit = box.height() / 8;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRect(QRectF(x - unit / 2, box.top() + 2.5 * unit, unit, 3 * unit));
        painter.drawRect(QRectF(x - unit / 2, box.top() + 6.2 * unit, unit, unit));
    }

private:
    const ProblemMark &m_mark;
};

// QToolTip::hideText() lets the tip linger for a moment, still saying what no longer holds.
void HideToolTipNow()
{
    QToolTip::hideText();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"qtooltip_label"_s)
            window->hide();
    }
}

} // namespace

bool ProblemMark::setProblem(const QString &reason)
{
    if (reason == m_problem)
        return false;
    if (m_describedPlainly)
        m_plainDescription = m_field->accessibleDescription();
    const QString oldTip = m_field->toolTip();
    m_problem = reason;
    m_describedPlainly = reason.isEmpty();
    // As rich text, which a tool tip wraps to a readable width.
    const QString tip = reason.isEmpty() ? QString() : u"<p>"_s + reason.toHtmlEscaped() + u"</p>"_s;
    m_field->setToolTip(tip);
    // Read after the field's own description, as a sentence of its own.
    QString described = m_plainDescription;
    if (!reason.isEmpty()) {
        if (!described.isEmpty() && !described.endsWith(u'.'))
            described += u'.';
        described += (described.isEmpty() ? u"Warning: "_s : u" Warning: "_s) + reason;
        if (!described.endsWith(u'.'))
            described += u'.';
    }
    m_field->setAccessibleDescription(described);

    if (!reason.isEmpty() && !m_sign) {
        m_sign = new WarningSign(m_field, *this);
        m_sign->setObjectName(u"ProblemSign"_s);
        m_sign->setAutoRaise(true);
        m_sign->setFocusPolicy(Qt::NoFocus); // the field keeps the keyboard; its tip says the same
        m_sign->setCursor(Qt::ArrowCursor);
        m_sign->setAccessibleName(u"Warning"_s);
        QObject::connect(m_sign, &QToolButton::clicked, m_field, [this] {
            QToolTip::showText(m_sign->mapToGlobal(QPoint(0, m_sign->height())), m_field->toolTip(), m_sign);
        });
    }
    if (m_sign) {
        m_sign->setToolTip(tip);
        m_sign->setAccessibleDescription(reason);
        m_sign->setVisible(!reason.isEmpty());
        place();
    }

    // A tip that says the old reason never stays: it says the new one, or goes.
    if (QToolTip::isVisible() && !oldTip.isEmpty() && QToolTip::text() == oldTip) {
        if (tip.isEmpty())
            HideToolTipNow();
        else
            showProblemTip();
    }
    updateReasonTip();
    return true;
}

bool ProblemMark::showsReasonBelow() const
{
    return m_reasonTip && m_reasonTip->isVisible();
}

QWidget *ProblemMark::sign() const
{
    return m_sign && !m_sign->isHidden() ? m_sign : nullptr;
}

void ProblemMark::place()
{
    if (!m_sign)
        return;
    // At the end the text runs to, inside the border, as tall as the inside is.
    const QRect inside = m_inside();
    const int side = inside.height();
    m_sign->setGeometry(m_field->isRightToLeft() ? inside.left() : inside.right() + 1 - side, inside.top(),
                        side, side);
}

void ProblemMark::showProblemTip()
{
    QToolTip::showText(m_sign ? m_sign->mapToGlobal(QPoint(0, m_sign->height()))
                              : m_field->mapToGlobal(QPoint(0, m_field->height())),
                       m_field->toolTip(), m_sign ? static_cast<QWidget *>(m_sign) : m_field);
}

bool ProblemMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field->window() && showsReasonBelow()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        updateReasonTip();
    return QObject::eventFilter(watched, event);
}

void ProblemMark::updateReasonTip()
{
    // For a keyboard user, who never points at the sign, the reason stands below the field
    // as long as the field has the focus: a tip of its own, since Qt's tool tip goes at
    // the next key.
    const bool wanted = !m_problem.isEmpty() && m_field->hasFocus() && m_field->isVisible()
                        && m_field->window()->isActiveWindow();
    if (!wanted) {
        if (m_reasonTip)
            m_reasonTip->hide();
        return;
    }
    if (!m_reasonTip) {
        m_reasonTip = new QLabel(m_field, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
        m_reasonTip->setObjectName(u"ProblemReason"_s);
        m_reasonTip->setForegroundRole(QPalette::ToolTipText);
        m_reasonTip->setBackgroundRole(QPalette::ToolTipBase);
        m_reasonTip->setAutoFillBackground(true);
        m_reasonTip->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_reasonTip->setMargin(2);
        m_reasonTip->setWordWrap(true);
        m_reasonTip->setTextFormat(Qt::PlainText);
        m_reasonTip->setAttribute(Qt::WA_ShowWithoutActivating);
        m_reasonTip->setFocusPolicy(Qt::NoFocus);
        m_field->window()->installEventFilter(this); // it follows the window when the window moves
    }
    m_reasonTip->setPalette(QToolTip::palette());
    m_reasonTip->setFont(QToolTip::font());
    m_reasonTip->setText(m_problem);
    m_reasonTip->setFixedWidth(m_field->width());
    m_reasonTip->adjustSize();
    m_reasonTip->move(m_field->mapToGlobal(QPoint(0, m_field->height())));
    m_reasonTip->show();
}

} // namespace brevasto
