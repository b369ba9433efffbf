#pragma once

#include <QString>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;

namespace brevasto {

// A one-line text field for links of any length. It edits like QLineEdit (selection,
// undo and redo, the clipboard and X11's primary selection, its context menu, input
// methods, screen readers), but lays out and shapes only the few dozen characters it
// shows: QLineEdit shapes the whole text on every change and every repaint, which for a
// pasted megabyte means seconds per keystroke and a busy processor while the cursor
// blinks.
class LinkEdit : public QWidget
{
    Q_OBJECT

public:
    explicit LinkEdit(QWidget *parent = nullptr);
    ~LinkEdit() override;

    QString text() const { return m_text; }
    // Replaces the whole text as a program does: the history of edits starts again.
    void setText(const QString &text);

    int cursorPosition() const { return m_cursor; }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_cursor != m_anchor; }
    QString selectedText() const;
    int selectionStart() const { return hasSelectedText() ? std::min(m_cursor, m_anchor) : -1; }
    void setSelection(int start, int length);

    // Marks the text as an input problem, for the reason given as a sentence, or clears the
    // mark with an empty one: a tint of the field's background drawn from the palette, the
    // reason as its tool tip and at the end of its description for screen readers.
    void setProblem(const QString &reason);
    QString problem() const { return m_problem; }

    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    // Character offset nearest to the x position in widget coordinates, and back.
    int positionAt(qreal x) const;
    QRect cursorRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void selectAll();
    void deselect();
    void home(bool mark);
    void end(bool mark);
    void cursorForward(bool mark, int steps = 1);
    void cursorBackward(bool mark, int steps = 1);
    void cursorWordForward(bool mark);
    void cursorWordBackward(bool mark);
    // Puts text in place of the selection, or at the cursor, as typing does.
    void insert(const QString &text);
    void del();
    void backspace();
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();

signals:
    void textChanged(const QString &text);
    void textEdited(const QString &text);
    void cursorPositionChanged(int oldPosition, int newPosition);
    void selectionChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Edit
    {
        int position = 0;
        QString removed;
        QString inserted;
        int cursorBefore = 0;
        int anchorBefore = 0;
        bool typed = false; // consecutive typing undoes as one
    };

    // The one way the text changes: replaces [position, position + length) by `text`.
    void replace(int position, int length, const QString &text, bool typed, bool byUser);
    void apply(const Edit &edit, bool forward);
    void moveCursor(int position, bool mark);
    void setCursorAndAnchor(int cursor, int anchor);
    void copyToSelectionClipboard() const;
    int graphemeAfter(int position) const;
    int graphemeBefore(int position) const;
    int wordAfter(int position) const;
    int wordBefore(int position) const;
    void selectWordAt(int position);

    // What is shown: the slice of the text from m_viewStart laid out on its own.
    QRect contentsArea() const;
    void ensureLayout() const;
    void invalidateLayout();
    void ensureCursorVisible();
    int startShowingEndAt(int end) const;
    QPointF textOrigin() const;
    void restartBlinking();
    std::unique_ptr<QMenu> createContextMenu();

    QString m_text;
    QString m_problem;
    QString m_plainDescription;
    bool m_describedPlainly = true;
    int m_cursor = 0;
    int m_anchor = 0;
    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;

    int m_viewStart = 0;
    mutable bool m_layoutValid = false;
    mutable int m_layoutEnd = 0;
    mutable QTextLayout m_layout;

    QString m_preedit;
    int m_preeditCursor = 0;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;

    QTimer m_blink;
    bool m_cursorShown = false;
    bool m_selecting = false;
    bool m_tripleClickArmed = false;
    QTimer m_tripleClick;
    QPoint m_doubleClickPoint;
};

} // namespace brevasto
