/*
 * Holds the editable text with its cursor, selection and undo history, and answers where graphemes
 * and words begin and end, for the field that shows a slice of it. Every change goes through
 * replace, which calls the aboutToReplace and replaced callbacks around it and sets textDirty, so
 * a view can follow each edit. Editing calls record steps in m_history through addStep before the
 * text changes; undo and redo walk those steps from m_undoState in groups. Grapheme searches shape
 * only a growing window of the text, and word searches walk characters one by one, so neither
 * costs more than the nearby text.
 */
#include "LinkText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace brevasto {

// Control characters below 0x20 other than tab, and the line and paragraph separators, become
// spaces, so that boundary searches see the same characters the field draws.
QChar ShownCharacter(QChar c)
{
    if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator)
        return u' ';
    return c;
}

QString ShownText(QStringView text)
{
    QString shown = text.toString();
    for (QChar &c : shown)
        c = ShownCharacter(c);
    return shown;
}

// Moves a position that falls between the halves of a surrogate pair out of it: with "a" followed
// by a pair at 1 and 2, position 2 becomes 3 going forward and 1 going backward; any other
// position is returned unchanged.
int SurrogateSafe(const QString &text, int position, bool forward)
{
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate())
        return forward ? position + 1 : position - 1;
    return position;
}

namespace {

// The characters that end a word for Ctrl+arrows, as QTextLayout has them.
bool IsWordSeparator(QChar c)
{
    switch (c.unicode()) {
    case '.':
    case ',':
    case '?':
    case '!':
    case '@':
    case '#':
    case '$':
    case ':':
    case ';':
    case '-':
    case '<':
    case '>':
    case '[':
    case ']':
    case '(':
    case ')':
    case '{':
    case '}':
    case '=':
    case '/':
    case '+':
    case '%':
    case '&':
    case '^':
    case '*':
    case '\'':
    case '"':
    case '`':
    case '~':
    case '|':
    case '\\':
        return true;
    default:
        return false;
    }
}

// Tab and the control characters mapped by ShownCharacter count as blanks here.
bool IsShownAsSpace(QChar c)
{
    return ShownCharacter(c).isSpace();
}

} // namespace

QString LinkText::selectedText() const
{
    if (!hasSelectedText())
        return {};
    // A selection over the whole text returns the text itself rather than a cut of it.
    return selEnd - selStart == text.size() ? text : text.mid(selStart, selEnd - selStart);
}

void LinkText::replace(int position, int removed, const QString &inserted)
{
    // The callbacks get the same arguments, one before the text changes and one after it.
    if (aboutToReplace)
        aboutToReplace(position, removed, inserted);
    if (removed == text.size())
        text = inserted; // the whole text: shared, not copied
    else
        text.replace(position, removed, inserted);
    textDirty = true;
    if (replaced)
        replaced(position, removed, inserted);
}

void LinkText::setText(const QString &newText)
{
    deselect();
    const bool changed = newText != text;
    if (changed)
        replace(0, int(text.size()), newText);
    m_history.clear();
    m_undoState = 0;
    m_separator = false;
    cursor = int(text.size());
    // When the text is equal to the new one, this clears a dirty flag left by earlier edits;
    // otherwise it stays set from replace.
    textDirty = changed;
}

void LinkText::addStep(Step step)
{
    // A new step drops every undone step after m_undoState, so redo is no longer possible after an
    // edit.
    m_history.erase(m_history.begin() + m_undoState, m_history.end());
    // A pending separator is recorded with the cursor and selection of that moment, which redo
    // restores, but never twice in a row and never as the first step.
    if (m_separator && m_undoState && m_history[m_undoState - 1].kind != Separator)
        m_history.push_back({Separator, cursor, {}, selStart, selEnd});
    m_separator = false;
    // QLineEdit keeps a step per character; a run of them is one step here.
    if (!m_history.empty() && m_history.back().kind == step.kind) {
        Step &last = m_history.back();
        const int lastEnd = last.position + int(last.text.size());
        // Typing "a" at 5 then "b" at 6 joins into Insert "ab" at 5; backspacing "x" at 6 then "y"
        // at 5 joins into Remove "yx" at 5; forward deletes join while the cursor stays at the
        // same position.
        const bool joined = (step.kind == Insert && lastEnd == step.position)
                            || (step.kind == Remove && step.position + step.text.size() == last.position)
                            || (step.kind == Delete && step.position == last.position);
        if (joined) {
            if (step.kind == Remove) {
                last.text.prepend(step.text);
                last.position = step.position;
            } else {
                last.text += step.text;
            }
            m_undoState = int(m_history.size());
            return;
        }
    }
    m_history.push_back(std::move(step));
    m_undoState = int(m_history.size());
}

void LinkText::deselect()
{
    // selDirty is raised only if there was a real selection to clear.
    selDirty |= selEnd > selStart;
    selStart = selEnd = 0;
}

void LinkText::insert(const QString &inserted)
{
    removeSelectedText();
    if (hasSelectedText())
        addStep({SetSelection, cursor, {}, selStart, selEnd});
    if (inserted.isEmpty())
        return;
    addStep({Insert, cursor, inserted});
    replace(cursor, 0, inserted);
    cursor += int(inserted.size());
}

void LinkText::remove(int length, bool wasBackspace)
{
    // Only text after the cursor can go, so the length is cut to what remains; the cursor itself
    // does not move.
    length = std::min(length, int(text.size()) - cursor);
    if (length <= 0)
        return;
    if (hasSelectedText())
        addStep({SetSelection, cursor, {}, selStart, selEnd});
    addStep({wasBackspace ? Remove : Delete, cursor, text.mid(cursor, length)});
    replace(cursor, length, QString());
}

void LinkText::del()
{
    if (hasSelectedText())
        removeSelectedText();
    else
        remove(graphemeAfter(cursor) - cursor, false);
}

void LinkText::backspace()
{
    if (hasSelectedText()) {
        removeSelectedText();
    } else if (cursor > 0) {
        // By code points, so that a letter typed with a combining mark goes mark by mark.
        const int from = SurrogateSafe(text, cursor - 1, false);
        cursor = from;
        remove(int(SurrogateSafe(text, from + 1, true)) - from, true);
    }
}

void LinkText::removeSelectedText()
{
    if (!(selStart < selEnd && selEnd <= text.size()))
        return;
    separate();
    addStep({SetSelection, cursor, {}, selStart, selEnd});
    // A cursor at selStart or inside records DeleteSelection, whose undo restores the saved
    // cursor; a cursor at selEnd or beyond records RemoveSelection, whose undo puts the cursor
    // after the restored text.
    const bool cursorInside = selStart <= cursor && cursor < selEnd;
    addStep({cursorInside ? DeleteSelection : RemoveSelection, selStart,
             text.mid(selStart, selEnd - selStart), 0, 0, cursor});
    replace(selStart, selEnd - selStart, QString());
    // Takes off the part of the selection before the cursor: with selection [2,5), a cursor at 5
    // goes to 2, at 3 to 2, and at 8 to 5.
    if (cursor > selStart)
        cursor -= std::min(cursor, selEnd) - selStart;
    deselect();
}

void LinkText::undo()
{
    if (!isUndoAvailable())
        return;
    deselect();
    // Steps are undone one by one, newest first, until the group boundary tested at the bottom of
    // the loop is reached.
    while (m_undoState > 0) {
        const Step &step = m_history[--m_undoState];
        switch (step.kind) {
        case Insert:
            replace(step.position, int(step.text.size()), QString());
            cursor = step.position;
            break;
        case SetSelection:
            selStart = step.selStart;
            selEnd = step.selEnd;
            cursor = step.position;
            break;
        case Remove:
        case RemoveSelection:
            replace(step.position, 0, step.text);
            cursor = step.position + int(step.text.size());
            break;
        case Delete:
            replace(step.position, 0, step.text);
            cursor = step.position;
            break;
        case DeleteSelection:
            replace(step.position, 0, step.text);
            cursor = step.cursor;
            break;
        // A separator marks a boundary but is passed over, so the step before it is undone in the
        // same call.
        case Separator:
            continue;
        }
        // Stops when the earlier step is of a different kind declared before RemoveSelection,
        // provided the step just undone is also declared before it or the earlier step is a
        // separator; otherwise a run of differing kinds is undone together.
        if (m_undoState > 0) {
            const StepKind next = m_history[m_undoState - 1].kind;
            if (next != step.kind && next < RemoveSelection
                && (step.kind < RemoveSelection || next == Separator))
                break;
        }
    }
    textDirty = true;
}

void LinkText::redo()
{
    if (!isRedoAvailable())
        return;
    deselect();
    while (m_undoState < int(m_history.size())) {
        const Step &step = m_history[m_undoState++];
        switch (step.kind) {
        case Insert:
            replace(step.position, 0, step.text);
            cursor = step.position + int(step.text.size());
            break;
        case SetSelection:
        case Separator:
            // A separator step carries the cursor and selection recorded when it was pushed, so
            // redo puts them back as they were.
            selStart = step.selStart;
            selEnd = step.selEnd;
            cursor = step.position;
            break;
        case Remove:
        case Delete:
        case RemoveSelection:
        case DeleteSelection:
            replace(step.position, int(step.text.size()), QString());
            selStart = selEnd = 0;
            cursor = step.position;
            break;
        }
        // Mirrors the undo rule: stops before a different kind when the step just redone is
        // declared before RemoveSelection, the next is no separator, and either the next is also
        // declared before RemoveSelection or the step just redone is a separator.
        if (m_undoState < int(m_history.size())) {
            const StepKind next = m_history[m_undoState].kind;
            if (next != step.kind && step.kind < RemoveSelection && next != Separator
                && (next < RemoveSelection || step.kind == Separator))
                break;
        }
    }
    textDirty = true;
}

void LinkText::moveTo(int position, bool mark)
{
    position = std::clamp(position, 0, int(text.size()));
    if (position != cursor)
        separate();
    if (mark) {
        // The anchor is the selection end away from the cursor: with selection [2,5) and the
        // cursor at 5, marking to 1 gives selection [1,2) and cursor 1.
        int anchor;
        if (selEnd > selStart && cursor == selStart)
            anchor = selEnd;
        else if (selEnd > selStart && cursor == selEnd)
            anchor = selStart;
        else
            anchor = cursor;
        selStart = std::min(anchor, position);
        selEnd = std::max(anchor, position);
        selDirty = true;
    } else {
        deselect();
    }
    cursor = position;
}

bool LinkText::setSelection(int start, int length, bool &cursorOnly)
{
    cursorOnly = false;
    // Returns true only when the selection changed; with a zero length and no selection just the
    // cursor moves, reported through cursorOnly, and a start outside the text changes nothing.
    if (start < 0 || start > text.size())
        return false;
    if (length > 0) {
        if (start == selStart && start + length == selEnd && cursor == selEnd)
            return false;
        selStart = start;
        selEnd = std::min(start + length, int(text.size()));
        cursor = selEnd;
    } else if (length < 0) {
        if (start == selEnd && start + length == selStart && cursor == selStart)
            return false;
        selStart = std::max(start + length, 0);
        selEnd = start;
        cursor = selStart;
    } else if (selStart != selEnd) {
        selStart = selEnd = 0;
        cursor = start;
    } else {
        cursor = start;
        cursorOnly = true;
        return false;
    }
    return true;
}

// The next or previous grapheme boundary, found in a stretch of the text around the
// position that grows until the boundary lies inside it with context on both sides.
int LinkText::graphemeAfter(int position) const
{
    const int size = int(text.size());
    if (position < 0 || position >= size)
        return position;
    // The window reaches a quarter of the span back and the whole span ahead, growing 64, 256,
    // 1024 characters and so on, so a long run of combining marks is still measured in full.
    for (int span = 64;; span *= 4) {
        const int start = SurrogateSafe(text, std::max(0, position - span / 4), false);
        const int end = SurrogateSafe(text, std::min(size, position + span), true);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                                   ShownText(QStringView(text).mid(start, end - start)));
        finder.setPosition(position - start);
        const qsizetype next = finder.toNextBoundary();
        // A boundary at the window's end may only be where the window cut the text, so it is taken
        // only if that end is the end of the text.
        if (next >= 0 && (start + next < end || end == size))
            return start + int(next);
        if (start == 0 && end == size)
            return size;
    }
}

int LinkText::graphemeBefore(int position) const
{
    const int size = int(text.size());
    if (position <= 0 || position > size)
        return position;
    for (int span = 64;; span *= 4) {
        const int start = SurrogateSafe(text, std::max(0, position - span), false);
        const int end = SurrogateSafe(text, std::min(size, position + span / 4), true);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                                   ShownText(QStringView(text).mid(start, end - start)));
        finder.setPosition(position - start);
        const qsizetype previous = finder.toPreviousBoundary();
        // Likewise a boundary at the window's start counts only when that start is the start of
        // the text.
        if (previous > 0 || (previous == 0 && start == 0))
            return start + int(previous);
        if (start == 0)
            return 0;
    }
}

// Words as QLineEdit moves over them: runs between blanks and URL punctuation, however
// long, found by walking the text from the position.
int LinkText::wordAfter(int position) const
{
    const int size = int(text.size());
    if (position < 0 || position >= size)
        return position;
    // A run of separators or a run of other non-blank characters is passed, then the blanks after
    // it: in "a.b c", 0 goes to 1, 1 to 2 and 2 to 4.
    if (IsWordSeparator(text.at(position))) {
        ++position;
        while (position < size && IsWordSeparator(text.at(position)))
            ++position;
    } else {
        while (position < size && !IsShownAsSpace(text.at(position)) && !IsWordSeparator(text.at(position)))
            ++position;
    }
    while (position < size && IsShownAsSpace(text.at(position)))
        ++position;
    return position;
}

int LinkText::wordBefore(int position) const
{
    if (position <= 0 || position > text.size())
        return position;
    // Blanks before the position are passed first, then one run of separators or of other
    // characters: in "a.b c", 5 goes to 4 and 4 to 2.
    while (position > 0 && IsShownAsSpace(text.at(position - 1)))
        --position;
    if (position > 0 && IsWordSeparator(text.at(position - 1))) {
        --position;
        while (position > 0 && IsWordSeparator(text.at(position - 1)))
            --position;
    } else {
        while (position > 0 && !IsShownAsSpace(text.at(position - 1))
               && !IsWordSeparator(text.at(position - 1)))
            --position;
    }
    return position;
}

} // namespace brevasto
