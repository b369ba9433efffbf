#pragma once

#include <QString>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

#include "LinkText.h"
#include "ProblemMark.h"

#include <memory>
#include <vector>

class QMenu;
class QLabel;
class QToolButton;

namespace brevasto {

// A one-line text field for links of any length. It edits as QLineEdit does, event for
// event (its keys, its undo steps, its words, its mouse, drops, input methods and screen
// readers), but lays out and shapes only a slice of the text around what it shows:
// QLineEdit shapes the whole text on every change and every repaint, which for a pasted
// megabyte means seconds per keystroke and a busy processor while the cursor blinks.
class LinkEdit : public QWidget
{
    Q_OBJECT

public:
    explicit LinkEdit(QWidget *parent = nullptr);
    ~LinkEdit() override;

    QString text() const { return m_model.text; }
    // Replaces the whole text as a program does: the history of edits starts again.
    void setText(const QString &text);

    int cursorPosition() const { return m_model.cursor; }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_model.hasSelectedText(); }
    QString selectedText() const { return m_model.selectedText(); }
    int selectionStart() const { return hasSelectedText() ? m_model.selStart : -1; }
    // From `start`, `length` characters; a negative length selects backwards.
    void setSelection(int start, int length);

    // Marks the text as an input problem, for the reason given as a sentence, or clears the
    // mark with an empty one. The mark is a tint of the field's background and a warning
    // sign at its right end; the reason is the tool tip of both, is shown below the field
    // whenever it has the keyboard focus, and ends its description for screen readers.
    // A tip showing the old reason is updated or hidden at once.
    void setProblem(const QString &reason);
    QString problem() const;
    // The warning sign, while there is a problem.
    QWidget *problemSign() const;
    // True while the reason stands below the field, for the keyboard's user.
    bool showsReasonBelow() const;

    bool isUndoAvailable() const { return m_model.isUndoAvailable(); }
    bool isRedoAvailable() const { return m_model.isRedoAvailable(); }

    // The cursor position nearest to the x position in widget coordinates, and back.
    int positionAt(qreal x) const;
    QRect cursorRect() const;
    // Where the character at `offset` is drawn, in widget coordinates.
    QRect characterRect(int offset) const;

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
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void finishChange(bool edited = true);
    void emitCursorPositionChanged();
    void moveCursor(int position, bool mark);
    void commitPreedit();
    void copyTo(int mode) const;
    void pasteFrom(int mode);
    void processKey(QKeyEvent *event);
    // The text changed: the laid-out slice follows it, and screen readers are told.
    void textReplaced(int position, int removed, const QString &inserted);
    void selectWordAt(int position);
    Qt::LayoutDirection textDirection() const;

    // What is shown: the slice [m_sliceStart, m_sliceEnd) of the text laid out on its own,
    // scrolled by m_hscroll as QLineEdit scrolls its whole text.
    QRect contentsRect() const;
    int viewWidth() const;
    void ensureLayout() const;
    void layOutSlice(int start, int end) const;
    void moveSliceTo(int center) const;
    bool sliceCovers(int position) const;
    bool sliceReachesVisualLeft() const;
    bool sliceReachesVisualRight() const;
    bool sliceHasRoomAroundView() const;
    void ensureSliceAroundView() const;
    qreal xOf(int position) const;
    void updateScroll();
    int xToPosition(int x) const;
    // Where in what the input method is composing x falls, or -1 outside it.
    int preeditOffsetAt(int x) const;
    void restartBlinking();
    std::unique_ptr<QMenu> createContextMenu();

    LinkText m_model;
    int m_lastCursor = 0;
    QString m_removedText; // for screen readers, while the text changes

    // The sunken frame as the style draws it, and measures the inside by.
    QStyleOptionFrame frameOption() const;
    ProblemMark m_mark;

    mutable int m_sliceStart = 0;
    mutable int m_sliceEnd = 0;
    mutable bool m_layoutValid = false;
    mutable QTextLayout m_layout;
    mutable int m_hscroll = 0;
    mutable int m_textHeight = 0;
    int m_vscroll = 0;
    mutable bool m_directionKnown = false;
    mutable bool m_rightToLeft = false;

    QString m_preedit;
    int m_preeditCursor = 0;
    bool m_hideCursor = false;
    QList<QTextLayout::FormatRange> m_preeditFormats;

    QTimer m_blink;
    bool m_cursorShown = false;
    bool m_cursorVisible = false;
    QTimer m_tripleClick;
    QPoint m_tripleClickPoint;
    QPoint m_mousePressPoint;
};

} // namespace brevasto
