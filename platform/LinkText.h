#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace brevasto {

// The text of a one-line field and its editing as QLineEdit edits it, with no widget:
// the cursor, the selection, the history of edits in QLineEdit's undo steps, and moves by
// grapheme and by word. The field shows it, tells its changes and lays it out; tests drive
// it alone. What the field shows and edits is `text`, `cursor`, `selStart` and `selEnd`;
// the field may set the cursor and the selection itself (an input method does), never
// the text, which changes only through replace().
class LinkText
{
public:
    QString text;
    int cursor = 0;
    int selStart = 0;
    int selEnd = 0;
    // Changes not yet told by the field.
    bool textDirty = false;
    bool selDirty = false;

    // Told of every change of the text: before it, and after it.
    std::function<void(int position, int removed, const QString &inserted)> aboutToReplace;
    std::function<void(int position, int removed, const QString &inserted)> replaced;

    bool hasSelectedText() const { return selStart < selEnd; }
    QString selectedText() const;
    bool isUndoAvailable() const { return m_undoState > 0; }
    bool isRedoAvailable() const { return m_undoState < int(m_history.size()); }

    // The whole text replaced as a program replaces it: the history starts again, and the
    // cursor goes to the end.
    void setText(const QString &newText);
    // The text changes only here.
    void replace(int position, int removed, const QString &inserted);

    // Puts text in place of the selection, or at the cursor, as typing does.
    void insert(const QString &inserted);
    // The selection, or the grapheme after the cursor.
    void del();
    // The selection, or the code point before the cursor.
    void backspace();
    void removeSelectedText();
    void deselect();
    void undo();
    void redo();
    // A move of the cursor ends the run of edits that one undo takes back.
    void separate() { m_separator = true; }

    // The cursor to `position`; with `mark`, the selection runs from where it was anchored
    // to there.
    void moveTo(int position, bool mark);
    // From `start`, `length` characters; a negative length selects backwards. False when
    // nothing changed, or only the cursor moved (`cursorOnly`).
    bool setSelection(int start, int length, bool &cursorOnly);

    // Cursor movement over the text as QLineEdit's layout sees it.
    int graphemeAfter(int position) const;
    int graphemeBefore(int position) const;
    int wordAfter(int position) const;
    int wordBefore(int position) const;

private:
    // The steps of the undo history, in QLineEdit's order of precedence: undo stops where
    // one kind of step gives way to another, as it does there. One step here holds a run
    // of characters that QLineEdit keeps one to a step.
    enum StepKind { Separator, Insert, Remove, Delete, RemoveSelection, DeleteSelection, SetSelection };
    struct Step
    {
        StepKind kind;
        int position;
        QString text;
        int selStart = 0;
        int selEnd = 0;
        int cursor = 0; // where undoing a DeleteSelection leaves the cursor
    };

    void addStep(Step step);
    void remove(int length, bool wasBackspace);

    bool m_separator = false;
    std::vector<Step> m_history;
    int m_undoState = 0;
};

// What QLineEdit shows for a character: control characters and line or paragraph
// separators as blanks, so that no font draws a box and nothing breaks the line.
QChar ShownCharacter(QChar c);
QString ShownText(QStringView text);
// `position`, or past the surrogate pair it would split, forward or backward.
int SurrogateSafe(const QString &text, int position, bool forward);

} // namespace brevasto
