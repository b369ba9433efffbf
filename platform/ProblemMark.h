#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

namespace brevasto {

// Marks a field's input as a problem, for a reason given as a sentence: a warning sign at
// the end the text runs to, the reason as the tool tip of both and at the end of the
// field's description for screen readers, and, while the field has the keyboard focus,
// the reason standing below it. Any field can carry one; the field tints itself and
// leaves the sign its room.
class ProblemMark : public QObject
{
public:
    // `inside`: the field's inside, within its border, where the sign goes. The field owns
    // the mark, as a member of its own.
    ProblemMark(QWidget *field, std::function<QRect()> inside);

    // False when the reason is the one shown already. An empty reason clears the mark. A
    // tip showing the old reason is updated or hidden at once.
    bool setProblem(const QString &reason);
    QString problem() const { return m_problem; }
    // The warning sign, while there is a problem.
    QWidget *sign() const;
    // True while the reason stands below the field, for the keyboard's user.
    bool showsReasonBelow() const;

    // The field was resized or restyled.
    void place();
    // The field's focus or visibility changed.
    void updateReasonTip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showProblemTip();

    QWidget *m_field;
    std::function<QRect()> m_inside;
    QString m_problem;
    QToolButton *m_sign = nullptr;
    QLabel *m_reasonTip = nullptr;
    QString m_plainDescription;
    bool m_describedPlainly = true;
};

} // namespace brevasto
