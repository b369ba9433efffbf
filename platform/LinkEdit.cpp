/*
 * Implements a one-line editable text field that lays out, scrolls and draws its own text. m_model
 * holds the text, cursor, selection and undo history; every edit calls a model method and then
 * finishChange, and the model's aboutToReplace and replaced callbacks feed textReplaced. A text of
 * up to 4096 characters goes into m_layout whole. A longer one is laid out only in a slice,
 * m_sliceStart to m_sliceEnd, around the cursor. ensureLayout, moveSliceTo and updateScroll keep
 * the slice and m_hscroll, the layout x at the view's left edge, matched to what is shown. Keys,
 * input-method composition (m_preedit), the mouse, drag and drop and the context menu all reach
 * the text through the same cursor and edit methods. m_mark carries the problem sign and its
 * reason.
 */
#include "LinkEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace brevasto {

namespace {

// QLineEdit's own spacing between its frame's inside and the text.
constexpr int HorizontalMargin = 2;
// Used only by the size hints, once above and once below the font's height.
constexpr int VerticalMargin = 1;
// A text up to this long is laid out whole, exactly as QLineEdit lays it out; a longer
// one in slices about this long around what is shown.
constexpr int WholeTextLimit = 4096;
// ensureLayout keeps reusing a slice no longer than this; once one has grown past half of it, it
// is laid out anew around the cursor.
constexpr int SliceLimit = 4 * WholeTextLimit;

// What QLineEdit takes as typed text from a key (QInputControl's rule).
bool IsAcceptableInput(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Joiners, marks of direction and the like, which some keyboards type with Ctrl+Shift.
    if (c.category() == QChar::Other_Format)
        return true;
    // Ctrl or Ctrl+Shift with an ordinary character makes a shortcut, not text; only the format
    // characters above get through with those held.
    if (event->modifiers() == Qt::ControlModifier
        || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse)
        return true;
    // A character outside the Basic Multilingual Plane arrives as a surrogate pair; a lone high
    // surrogate is refused.
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

// Whether the platform binds keys as X11 desktops do (Ctrl+U, Ctrl+K, and Right leaving a
// selection at its end) rather than as Windows does.
bool X11KeyBindings()
{
    // The test rests on whether the platform gives DeleteCompleteLine any key binding at all.
    return !QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).isEmpty();
}

} // namespace

// m_mark is given a function that returns the style's contents rectangle inside the frame, without
// the room that contentsRect takes off for the sign.
LinkEdit::LinkEdit(QWidget *parent)
    : QWidget(parent)
    , m_mark(this, [this] {
        const QStyleOptionFrame option = frameOption();
        return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    })
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_MacShowFocusRect);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    // Caching lets the many repaints of one layout, such as each blink of the cursor, reuse what
    // was already shaped.
    m_layout.setCacheEnabled(true);
    // Each tick flips the cursor and repaints only the cursor's rectangle, not the whole field.
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_cursorShown = !m_cursorShown;
        update(cursorRect());
    });
    // A double click starts this timer; a press while it runs, near the same point, is a triple
    // click.
    m_tripleClick.setSingleShot(true);
    // The model calls this before it changes the text, so the removed part can still be read from
    // m_model.text.
    m_model.aboutToReplace = [this](int position, int removed, const QString &) {
        // Only what a screen reader is told needs copying, not a pasted megabyte.
        if (removed > 0 && QAccessible::isActive())
            m_removedText = m_model.text.mid(position, removed);
    };
    m_model.replaced = [this](int position, int removed, const QString &inserted) {
        textReplaced(position, removed, inserted);
    };
}

LinkEdit::~LinkEdit() = default;

// ---- the text and its history ----

void LinkEdit::textReplaced(int position, int removed, const QString &inserted)
{
    // The slice follows the edit. For a slice of 100 to 200, inserting 5 characters at 50 gives
    // 105 to 205. Removing 10 at 150 and inserting 2 gives min(100, 150) = 100 to max(152, 200 -
    // 8) = 192.
    const int delta = int(inserted.size()) - removed;
    // The slice keeps what it shows: it grows or shrinks with an edit inside it and moves
    // with one before it.
    if (position + removed <= m_sliceStart) {
        m_sliceStart += delta;
        m_sliceEnd += delta;
    } else if (position <= m_sliceEnd) {
        m_sliceStart = std::min(m_sliceStart, position);
        m_sliceEnd = std::max(position + int(inserted.size()), m_sliceEnd + delta);
    }
    // Clamping keeps the slice inside the text even when the edit removed more than the slice
    // held.
    m_sliceStart = std::clamp(m_sliceStart, 0, int(m_model.text.size()));
    m_sliceEnd = std::clamp(m_sliceEnd, m_sliceStart, int(m_model.text.size()));
    // Direction and layout are computed again lazily, on the next query or paint.
    m_directionKnown = false;
    m_layoutValid = false;
    if (QAccessible::isActive()) {
        if (removed > 0) {
            QAccessibleTextRemoveEvent event(this, position, m_removedText);
            QAccessible::updateAccessibility(&event);
        }
        if (!inserted.isEmpty()) {
            QAccessibleTextInsertEvent event(this, position, inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    // Cleared so that a later insertion with nothing removed does not report an old removal.
    m_removedText.clear();
}

void LinkEdit::setText(const QString &text)
{
    // The composition is committed first, so the new text replaces the committed characters as
    // well.
    commitPreedit();
    m_model.setText(text);
    // A change made by code emits textChanged but not textEdited.
    finishChange(false);
}

void LinkEdit::finishChange(bool edited)
{
    // The model marks the text and the selection dirty, so each signal goes out once per change;
    // with edited set, textEdited comes before textChanged.
    if (m_model.textDirty) {
        m_model.textDirty = false;
        if (edited)
            emit textEdited(m_model.text);
        emit textChanged(m_model.text);
    }
    if (m_model.selDirty) {
        m_model.selDirty = false;
        emit selectionChanged();
    }
    emitCursorPositionChanged();
    update();
    updateMicroFocus();
}

void LinkEdit::emitCursorPositionChanged()
{
    // m_lastCursor holds the position last reported, so a change that leaves the cursor where it
    // was emits nothing.
    if (m_model.cursor == m_lastCursor)
        return;
    const int old = m_lastCursor;
    m_lastCursor = m_model.cursor;
    // Restarting the blink shows the cursor at once in its new place.
    restartBlinking();
    update();
    updateMicroFocus();
    emit cursorPositionChanged(old, m_model.cursor);
    if (QAccessible::isActive()) {
        // With a selection, a screen reader is told the selected range together with the cursor,
        // not the cursor alone.
        if (hasSelectedText()) {
            QAccessibleTextSelectionEvent event(this, m_model.selStart, m_model.selEnd);
            event.setCursorPosition(m_model.cursor);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextCursorEvent event(this, m_model.cursor);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void LinkEdit::undo()
{
    commitPreedit();
    m_model.undo();
    finishChange();
}

void LinkEdit::redo()
{
    commitPreedit();
    m_model.redo();
    finishChange();
}

void LinkEdit::insert(const QString &text)
{
    m_model.insert(text);
    finishChange();
}

void LinkEdit::del()
{
    m_model.del();
    finishChange();
}

void LinkEdit::backspace()
{
    m_model.backspace();
    finishChange();
}

void LinkEdit::setProblem(const QString &reason)
{
    // Only a change that m_mark reports invalidates the layout, because contentsRect narrows by
    // the sign's width.
    if (!m_mark.setProblem(reason))
        return;
    m_layoutValid = false;
    update();
}

QString LinkEdit::problem() const
{
    return m_mark.problem();
}

bool LinkEdit::showsReasonBelow() const
{
    return m_mark.showsReasonBelow();
}

QWidget *LinkEdit::problemSign() const
{
    return m_mark.sign();
}

// ---- cursor and selection ----

void LinkEdit::commitPreedit()
{
    if (m_preedit.isEmpty())
        return;
    // The input method commits what it was composing; one that does not lets it go.
    QGuiApplication::inputMethod()->commit();
    // Committing may deliver an inputMethodEvent that already clears m_preedit; if the input
    // method did not, the composed text is dropped here.
    if (m_preedit.isEmpty())
        return;
    m_preedit.clear();
    m_preeditCursor = 0;
    m_preeditFormats.clear();
    m_layoutValid = false;
    update();
}

void LinkEdit::moveCursor(int position, bool mark)
{
    commitPreedit();
    // With mark set, the anchor stays put and the selection stretches to the new position.
    m_model.moveTo(position, mark);
    if (m_model.selDirty) {
        m_model.selDirty = false;
        emit selectionChanged();
        update();
    }
    emitCursorPositionChanged();
}

void LinkEdit::setCursorPosition(int position)
{
    // A position outside 0 to the text's length is ignored without any signal.
    if (position >= 0 && position <= m_model.text.size())
        moveCursor(position, false);
}

void LinkEdit::setSelection(int start, int length)
{
    commitPreedit();
    bool cursorOnly = false;
    // False means the selection did not change; cursorOnly then says whether the cursor still
    // moved.
    if (!m_model.setSelection(start, length, cursorOnly)) {
        if (cursorOnly)
            emitCursorPositionChanged();
        return;
    }
    emit selectionChanged();
    update();
    emitCursorPositionChanged();
}

void LinkEdit::selectAll()
{
    // Putting the anchor at 0 first makes the marked move to the end select the whole text,
    // whatever was selected before.
    m_model.selStart = m_model.selEnd = m_model.cursor = 0;
    moveCursor(int(m_model.text.size()), true);
}

void LinkEdit::deselect()
{
    m_model.deselect();
    finishChange();
}

void LinkEdit::home(bool mark)
{
    moveCursor(0, mark);
}

void LinkEdit::end(bool mark)
{
    moveCursor(int(m_model.text.size()), mark);
}

void LinkEdit::cursorForward(bool mark, int steps)
{
    int position = m_model.cursor;
    // Steps go by grapheme, so a base letter with its marks, or a surrogate pair, is passed in one
    // step.
    for (; steps > 0; --steps)
        position = m_model.graphemeAfter(position);
    for (; steps < 0; ++steps)
        position = m_model.graphemeBefore(position);
    moveCursor(position, mark);
}

void LinkEdit::cursorBackward(bool mark, int steps)
{
    cursorForward(mark, -steps);
}

void LinkEdit::cursorWordForward(bool mark)
{
    moveCursor(m_model.wordAfter(m_model.cursor), mark);
}

void LinkEdit::cursorWordBackward(bool mark)
{
    moveCursor(m_model.wordBefore(m_model.cursor), mark);
}

void LinkEdit::selectWordAt(int position)
{
    // Starting from position + 1 makes wordBefore find the start of the word that holds position,
    // even when position is its first character; at the end of the text it stays at the end.
    int next = position + 1;
    if (next > m_model.text.size())
        --next;
    const int start = m_model.wordBefore(next);
    moveCursor(start, false);
    int end = m_model.wordAfter(start);
    // Spaces that wordAfter counts into the word are dropped from the selection, though never back
    // past position.
    while (end > position && m_model.text.at(end - 1).isSpace())
        --end;
    moveCursor(end, true);
}

Qt::LayoutDirection LinkEdit::textDirection() const
{
    // The first strong character decides, as for QLineEdit; looked for once per change, not
    // on every repaint and query.
    if (!m_directionKnown) {
        // isRightToLeft decides by the first strong character, so "123 שלום" is right-to-left and
        // "abc שלום" is not.
        m_rightToLeft = QStringView(m_model.text).isRightToLeft();
        m_directionKnown = true;
    }
    return m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

// ---- the clipboard ----

void LinkEdit::copyTo(int mode) const
{
    const QString selected = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected, QClipboard::Mode(mode));
}

void LinkEdit::copy() const
{
    copyTo(QClipboard::Clipboard);
}

void LinkEdit::pasteFrom(int mode)
{
    const QString clip = QGuiApplication::clipboard()->text(QClipboard::Mode(mode));
    // With an empty clipboard the paste still goes ahead when there is a selection.
    if (!clip.isEmpty() || hasSelectedText()) {
        m_model.separate(); // a paste is an undo step of its own
        insert(clip);
        m_model.separate();
    }
}

void LinkEdit::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void LinkEdit::cut()
{
    if (hasSelectedText()) {
        copy();
        del();
    }
}

// ---- what is shown ----

QStyleOptionFrame LinkEdit::frameOption() const
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = rect();
    // The sunken frame option is built in one place, so the contents rectangle and the painted
    // panel always agree.
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return option;
}

QRect LinkEdit::contentsRect() const
{
    const QStyleOptionFrame option = frameOption();
    QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The warning sign takes its room from the text, as an action in a QLineEdit does.
    if (problemSign()) {
        // The sign sits at the start of the line's reading direction: on the left in a
        // right-to-left field, on the right otherwise.
        if (isRightToLeft())
            inside.setLeft(inside.left() + problemSign()->width());
        else
            inside.setRight(inside.right() - problemSign()->width());
    }
    return inside;
}

int LinkEdit::viewWidth() const
{
    return contentsRect().width() - 2 * HorizontalMargin;
}

void LinkEdit::layOutSlice(int start, int end) const
{
    start = SurrogateSafe(m_model.text, start, false);
    end = SurrogateSafe(m_model.text, end, true);
    // The slice fields take the adjusted ends, because every xOf and every cursor offset into
    // m_layout subtracts m_sliceStart.
    m_sliceStart = start;
    m_sliceEnd = end;
    m_layout.clearLayout();
    m_layout.setText(ShownText(QStringView(m_model.text).mid(start, end - start)));
    m_layout.setFont(font());
    QTextOption option;
    option.setTextDirection(textDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    // The composition is shown only when the cursor lies in the slice; it goes into the layout at
    // the cursor's offset from the slice start.
    const bool preeditHere = !m_preedit.isEmpty() && m_model.cursor >= start && m_model.cursor <= end;
    m_layout.setPreeditArea(preeditHere ? m_model.cursor - start : -1, preeditHere ? m_preedit : QString());
    QList<QTextLayout::FormatRange> formats;
    if (preeditHere) {
        for (QTextLayout::FormatRange range : m_preeditFormats) {
            // The input method's format ranges count from the start of the composition, so they
            // shift by the same offset.
            range.start += m_model.cursor - start;
            formats += range;
        }
    }
    m_layout.setFormats(formats);
    m_layout.beginLayout();
    // A single line with no width set: the whole slice stays on one line.
    m_layout.createLine();
    m_layout.endLayout();
    // As QLineEdit places its text: by the height of what it holds, once per layout rather
    // than on every blink of the cursor.
    const QFontMetrics metrics(font());
    // The font's own height is the least, so an empty field still has a line's height; taller
    // glyphs make it taller.
    m_textHeight = std::max(metrics.height(),
                            metrics.boundingRect(m_model.text.mid(start, end - start) + m_preedit).height());
    m_layoutValid = true;
}

qreal LinkEdit::xOf(int position) const
{
    // Positions outside the slice take the x of the nearer end of the slice.
    return m_layout.lineAt(0).cursorToX(std::clamp(position, m_sliceStart, m_sliceEnd) - m_sliceStart);
}

bool LinkEdit::sliceCovers(int position) const
{
    return position >= m_sliceStart && position <= m_sliceEnd;
}

bool LinkEdit::sliceReachesVisualLeft() const
{
    // In a left-to-right text nothing lies further left once the slice starts at 0; in a
    // right-to-left one the text's end lies at the left.
    return textDirection() == Qt::LeftToRight ? m_sliceStart == 0 : m_sliceEnd == m_model.text.size();
}

bool LinkEdit::sliceReachesVisualRight() const
{
    return textDirection() == Qt::LeftToRight ? m_sliceEnd == m_model.text.size() : m_sliceStart == 0;
}

bool LinkEdit::sliceHasRoomAroundView() const
{
    const int width = viewWidth();
    const qreal natural = m_layout.lineAt(0).naturalTextWidth();
    // True when, on each side, either the slice reaches the text's end or at least one view width
    // of laid-out text lies beyond the view. With a view 300 wide, m_hscroll 200 and more text
    // before the slice, 200 < 300, so it is false.
    return (sliceReachesVisualLeft() || m_hscroll >= width)
           && (sliceReachesVisualRight() || natural - (m_hscroll + width) >= width);
}

// Lays out a new slice around `center` with at least three views of text on either side
// where the text has them, keeping what is shown where it is.
void LinkEdit::moveSliceTo(int center) const
{
    const int size = int(m_model.text.size());
    const int width = std::max(viewWidth(), 1);
    int common = -1;
    qreal commonX = 0;
    if (m_layoutValid) {
        // The position now at the view's left edge, and its x in the old layout, are taken before
        // the new layout replaces them.
        common = m_sliceStart + m_layout.lineAt(0).xToCursor(m_hscroll, QTextLine::CursorBetweenCharacters);
        commonX = xOf(common);
    }
    // The half width doubles, 2048, 4096, 8192 and so on, until there are three view widths of
    // text on both sides of the center, or the slice holds the whole text.
    for (int half = WholeTextLimit / 2;; half *= 2) {
        layOutSlice(std::max(0, center - half), std::min(size, center + half));
        const qreal x = xOf(center);
        const bool roomBefore = m_sliceStart == 0 || std::abs(x - xOf(m_sliceStart)) >= 3 * width;
        const bool roomAfter = m_sliceEnd == size || std::abs(xOf(m_sliceEnd) - x) >= 3 * width;
        if ((roomBefore && roomAfter) || (m_sliceStart == 0 && m_sliceEnd == size))
            break;
    }
    if (common >= m_sliceStart && common <= m_sliceEnd) {
        // The view moves by as much as that position moved in the new layout: were it at x 5000
        // before and at 1200 now, m_hscroll drops by 3800 and the same text stays under the left
        // edge.
        m_hscroll += qRound(xOf(common) - commonX);
    } else {
        // Nothing in common with what was shown: the cursor comes in at the edge it moved
        // towards, as a scrolling field shows it.
        const int cix = qRound(xOf(center));
        // With no old layout, or with the cursor after the old left edge, the cursor comes in at
        // the right edge; otherwise, and at position 0, at the left.
        m_hscroll = (common < 0 || center > common) && center > 0 ? cix - width + 1 : cix;
    }
}

void LinkEdit::ensureLayout() const
{
    if (m_layoutValid)
        return;
    const int size = int(m_model.text.size());
    // A short text is laid out whole each time, so its layout never depends on the view's width.
    if (size <= WholeTextLimit) {
        layOutSlice(0, size);
        return;
    }
    // The current slice is reused while it still holds the cursor; it is laid out again from its
    // own ends because the text or the font may have changed.
    if (m_sliceEnd - m_sliceStart <= SliceLimit && sliceCovers(m_model.cursor)) {
        layOutSlice(m_sliceStart, m_sliceEnd);
        // A slice grown past 8192 characters by edits, or one left with too little text around the
        // view, is centred again on the cursor.
        if (m_sliceEnd - m_sliceStart > SliceLimit / 2 || !sliceHasRoomAroundView())
            moveSliceTo(m_model.cursor);
        return;
    }
    moveSliceTo(m_model.cursor);
}

void LinkEdit::ensureSliceAroundView() const
{
    ensureLayout();
    if (!sliceCovers(m_model.cursor))
        moveSliceTo(m_model.cursor);
}

// QLineEdit's scrolling, step for step, measured in the laid-out slice: the text is
// aligned while it fits, and otherwise moves just enough to keep the cursor in view.
void LinkEdit::updateScroll()
{
    const QRect r = contentsRect();
    ensureSliceAroundView();
    // The text is centred vertically: with r.y() 3, height 20 and a text height of 15, m_vscroll =
    // 3 + (20 - 15 + 1) / 2 = 6.
    m_vscroll = r.y() + (r.height() - m_textHeight + 1) / 2;
    const int width = viewWidth();
    // As QLineEdit, keeping the input method's cursor in view while it composes.
    const int cix = qRound(m_layout.lineAt(0).cursorToX(m_model.cursor - m_sliceStart + m_preeditCursor));
    // The 1 leaves room for a cursor after the last character.
    const int widthUsed = qRound(m_layout.lineAt(0).naturalTextWidth()) + 1;
    const bool whole = m_sliceStart == 0 && m_sliceEnd == m_model.text.size();
    const bool rightAligned =
        QStyle::visualAlignment(textDirection(), Qt::AlignLeft | Qt::AlignVCenter) & Qt::AlignRight;
    // A whole text that fits is aligned: to the left with m_hscroll 0; to the right with a
    // negative scroll, so a used width of 101 in a 300-wide view gives -198.
    if (whole && widthUsed <= width)
        m_hscroll = rightAligned ? widthUsed - width + 1 : 0;
    else if (cix - m_hscroll >= width)
        m_hscroll = cix - width + 1;
    else if (cix - m_hscroll < 0 && (!sliceReachesVisualRight() || m_hscroll < widthUsed))
        m_hscroll = cix;
    else if (sliceReachesVisualRight() && widthUsed - m_hscroll < width)
        m_hscroll = widthUsed - width + 1;
    else if (sliceReachesVisualLeft())
        m_hscroll = std::max(0, m_hscroll);
    // Once the scroll is settled, a view too near either end of the slice gets a new slice around
    // the cursor.
    if (!sliceHasRoomAroundView())
        moveSliceTo(m_model.cursor);
}

int LinkEdit::xToPosition(int x) const
{
    ensureLayout();
    const QRect r = contentsRect();
    // Past an end of the slice lies more text: the slice moves there, as far as needed.
    for (int tries = 0; tries < 64; ++tries) {
        // local is x in the layout's own coordinates, measured from the slice's start.
        const int local = x - (r.x() - m_hscroll + HorizontalMargin);
        if (local < 0 && !sliceReachesVisualLeft())
            moveSliceTo(textDirection() == Qt::LeftToRight ? m_sliceStart : m_sliceEnd);
        else if (local > m_layout.lineAt(0).naturalTextWidth() && !sliceReachesVisualRight())
            moveSliceTo(textDirection() == Qt::LeftToRight ? m_sliceEnd : m_sliceStart);
        else
            break;
    }
    const int local = x - (r.x() - m_hscroll + HorizontalMargin);
    const int position = m_layout.lineAt(0).xToCursor(local, QTextLine::CursorBetweenCharacters);
    // xToCursor answers within the slice, so m_sliceStart is added back and the sum kept inside
    // the text.
    return std::clamp(m_sliceStart + position, 0, int(m_model.text.size()));
}

int LinkEdit::positionAt(qreal x) const
{
    return xToPosition(qRound(x));
}

QRect LinkEdit::cursorRect() const
{
    ensureSliceAroundView();
    const QRect r = contentsRect();
    const QTextLine line = m_layout.lineAt(0);
    const int cix = qRound(line.cursorToX(m_model.cursor - m_sliceStart + m_preeditCursor));
    const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    // The rectangle reaches from 5 pixels before the cursor's x to 4 past its width. It is what
    // the blink repaints and what an input method gets as the cursor's rectangle.
    const QRect inLine(cix - 5, 0, cursorWidth + 9, qRound(line.height()) + 1);
    // The layout line's baseline is placed on the font's baseline, whose top lies at m_vscroll, as
    // paintEvent places it.
    return inLine.translated(r.x() - m_hscroll + HorizontalMargin,
                             m_vscroll - qRound(line.ascent()) + QFontMetrics(font()).ascent());
}

QRect LinkEdit::characterRect(int offset) const
{
    // Offsets outside the text, including the text's length itself, have no character and give an
    // empty rectangle.
    if (offset < 0 || offset >= m_model.text.size())
        return {};
    ensureSliceAroundView();
    const QFontMetrics metrics(font());
    const QRect r = contentsRect();
    const int origin = r.x() - m_hscroll + HorizontalMargin;
    int x;
    if (sliceCovers(offset)) {
        x = origin + int(xOf(offset));
    } else {
        // Far out of view: where it would be at the average width of a letter.
        const int edge = offset < m_sliceStart ? m_sliceStart : m_sliceEnd;
        const int sign = (offset < m_sliceStart) == (textDirection() == Qt::LeftToRight) ? -1 : 1;
        // Estimated from the slice's nearer end: offset 50, in a left-to-right slice starting at
        // 1000, lies 950 average character widths to the left of x(1000).
        x = origin + qRound(xOf(edge)) + sign * std::abs(edge - offset) * metrics.averageCharWidth();
    }
    return QRect(x, m_vscroll, metrics.horizontalAdvance(QString(m_model.text.at(offset))), metrics.height());
}

void LinkEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QStyleOptionFrame option = frameOption();
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect inside = contentsRect();
    if (!m_mark.problem().isEmpty()) {
        // A fifth of red in the field's own background: pink on a light theme, dark red on
        // a dark one, the text readable on either. Behind the sign too.
        const QColor base = palette().color(QPalette::Base).toRgb();
        // Four fifths of the base colour plus a fifth of red 220: white gives 248, 204, 204; black
        // gives 44, 0, 0.
        const QColor tint(base.red() * 4 / 5 + 220 / 5, base.green() * 4 / 5, base.blue() * 4 / 5);
        painter.fillRect(m_mark.sign() ? inside.united(m_mark.sign()->geometry()) : inside, tint);
    }
    painter.setClipRect(inside);
    // Scrolling is worked out in each paint, after the clip, so the layout and m_hscroll are
    // current before anything is drawn.
    updateScroll();
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const QTextLine line = m_layout.lineAt(0);
    const QPoint topLeft = QPoint(inside.x() + HorizontalMargin, m_vscroll)
                           - QPoint(m_hscroll, qRound(line.ascent()) - QFontMetrics(font()).ascent());

    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        // The selection is cut to the slice and given as offsets into the laid-out slice.
        const int from = std::max(m_model.selStart, m_sliceStart);
        const int to = std::min(m_model.selEnd, m_sliceEnd);
        if (from < to) {
            QTextLayout::FormatRange selected;
            selected.start = from - m_sliceStart;
            selected.length = to - from;
            selected.format.setBackground(colours.brush(QPalette::Highlight));
            selected.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections += selected;
        }
    }
    m_layout.draw(&painter, topLeft, selections, inside);

    // The cursor is drawn only while the field is focused or a drag is over it, in the on half of
    // the blink, not hidden by the input method, and inside the slice.
    if (m_cursorVisible && m_cursorShown && !m_hideCursor && sliceCovers(m_model.cursor))
        m_layout.drawCursor(&painter, topLeft, m_model.cursor - m_sliceStart + m_preeditCursor,
                            style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this));
}

void LinkEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_mark.place();
    // A new width changes how much text each side of the view needs, so only a sliced text needs
    // new layout.
    if (m_model.text.size() > WholeTextLimit)
        m_layoutValid = false;
}

void LinkEdit::changeEvent(QEvent *event)
{
    // Font, style and direction change glyphs, frame or the sign's side, so the layout is redone
    // and the sign placed again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange) {
        m_layoutValid = false;
        m_mark.place();
        update();
    }
    QWidget::changeEvent(event);
}

QSize LinkEdit::sizeHint() const
{
    // As QLineEdit measures itself.
    ensurePolished();
    const QFontMetrics metrics(font());
    // At least 14 pixels of text height, and 17 widths of "x", each with its margins; the style
    // then adds its frame.
    const int height = std::max(metrics.height(), 14) + 2 * VerticalMargin;
    const int width = metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * HorizontalMargin;
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize LinkEdit::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return style()->sizeFromContents(
        QStyle::CT_LineEdit, &option,
        QSize(metrics.maxWidth() + 2 * HorizontalMargin, metrics.height() + 2 * VerticalMargin), this);
}

void LinkEdit::restartBlinking()
{
    m_cursorShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time is a whole on-and-off cycle, so the timer fires at half of it. Below 2 there
    // is no blinking and the cursor stays shown.
    if (hasFocus() && flash >= 2)
        m_blink.start(flash / 2);
    else
        m_blink.stop();
}

// ---- the keyboard ----

bool LinkEdit::event(QEvent *event)
{
    // The reason already stands below the field: pointing at it does not say it twice.
    if (event->type() == QEvent::ToolTip && showsReasonBelow())
        return true;
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys a field keeps for itself even where the window has a shortcut on them,
        // as QLineEdit keeps them.
        auto *key = static_cast<QKeyEvent *>(event);
        static const QKeySequence::StandardKey kept[] = {QKeySequence::Copy,
                                                         QKeySequence::MoveToNextWord,
                                                         QKeySequence::MoveToPreviousWord,
                                                         QKeySequence::MoveToStartOfLine,
                                                         QKeySequence::MoveToEndOfLine,
                                                         QKeySequence::MoveToStartOfDocument,
                                                         QKeySequence::MoveToEndOfDocument,
                                                         QKeySequence::SelectNextWord,
                                                         QKeySequence::SelectPreviousWord,
                                                         QKeySequence::SelectStartOfLine,
                                                         QKeySequence::SelectEndOfLine,
                                                         QKeySequence::SelectStartOfBlock,
                                                         QKeySequence::SelectEndOfBlock,
                                                         QKeySequence::SelectStartOfDocument,
                                                         QKeySequence::SelectAll,
                                                         QKeySequence::SelectEndOfDocument,
                                                         QKeySequence::Paste,
                                                         QKeySequence::Cut,
                                                         QKeySequence::Redo,
                                                         QKeySequence::Undo,
                                                         QKeySequence::DeleteCompleteLine};
        bool keep = std::any_of(std::begin(kept), std::end(kept),
                                [key](QKeySequence::StandardKey standard) { return key->matches(standard); });
        const Qt::KeyboardModifiers held = key->modifiers();
        if (!keep && (held == Qt::NoModifier || held == Qt::ShiftModifier || held == Qt::KeypadModifier)) {
            // Codes below Escape are the keys that type characters, so plain and shifted typing is
            // never taken by a window shortcut.
            if (key->key() < Qt::Key_Escape)
                keep = true;
            else
                switch (key->key()) {
                case Qt::Key_Delete:
                case Qt::Key_Backspace:
                case Qt::Key_Home:
                case Qt::Key_End:
                case Qt::Key_Left:
                case Qt::Key_Right:
                    keep = true;
                    break;
                default:
                    break;
                }
        }
        if (keep) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LinkEdit::processKey(QKeyEvent *event)
{
    // Enter and Return go on to the parent, a dialog's default button for one, once the
    // composition is committed.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        QGuiApplication::inputMethod()->commit();
        event->ignore();
        return;
    }
    const bool x11 = X11KeyBindings();
    // The arrows act by what is seen: in a right-to-left text, Right moves towards the text's
    // start, so forward is -1.
    const int forward = textDirection() == Qt::LeftToRight ? 1 : -1;
    bool unknown = false;
    if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        // Under X11 bindings, Ctrl+Shift+Insert pastes the primary selection; every other Paste
        // key pastes the clipboard.
        const bool selection = x11 && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
                               && event->key() == Qt::Key_Insert;
        pasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // Everything from the cursor on is selected, copied and then deleted.
        setSelection(m_model.cursor, int(m_model.text.size()));
        copy();
        del();
    } else if (event->matches(QKeySequence::MoveToStartOfLine)
               || event->matches(QKeySequence::MoveToStartOfBlock)) {
        home(false);
    } else if (event->matches(QKeySequence::MoveToEndOfLine)
               || event->matches(QKeySequence::MoveToEndOfBlock)) {
        end(false);
    } else if (event->matches(QKeySequence::SelectStartOfLine)
               || event->matches(QKeySequence::SelectStartOfBlock)) {
        home(true);
    } else if (event->matches(QKeySequence::SelectEndOfLine)
               || event->matches(QKeySequence::SelectEndOfBlock)) {
        end(true);
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        // Under X11 bindings, Right with a selection only drops it and leaves the cursor at its
        // end; otherwise the cursor moves one grapheme from where it is.
        if (hasSelectedText() && x11)
            moveCursor(m_model.selEnd, false);
        else
            cursorForward(false, forward);
    } else if (event->matches(QKeySequence::SelectNextChar)) {
        cursorForward(true, forward);
    } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
        if (hasSelectedText() && x11)
            moveCursor(m_model.selStart, false);
        else
            cursorForward(false, -forward);
    } else if (event->matches(QKeySequence::SelectPreviousChar)) {
        cursorForward(true, -forward);
    } else if (event->matches(QKeySequence::MoveToNextWord)) {
        forward > 0 ? cursorWordForward(false) : cursorWordBackward(false);
    } else if (event->matches(QKeySequence::MoveToPreviousWord)) {
        forward > 0 ? cursorWordBackward(false) : cursorWordForward(false);
    } else if (event->matches(QKeySequence::SelectNextWord)) {
        forward > 0 ? cursorWordForward(true) : cursorWordBackward(true);
    } else if (event->matches(QKeySequence::SelectPreviousWord)) {
        forward > 0 ? cursorWordBackward(true) : cursorWordForward(true);
    } else if (event->matches(QKeySequence::Delete)) {
        del();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        // Selects to the end of the word and deletes it; at the end of the text nothing is
        // selected and nothing is deleted.
        cursorWordForward(true);
        if (hasSelectedText())
            del();
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        cursorWordBackward(true);
        if (hasSelectedText())
            del();
    } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        setSelection(0, int(m_model.text.size()));
        copy();
        del();
    } else if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+Backspace deletes back to the word's start even where the platform does not bind it
        // to DeleteStartOfWord.
        if (event->key() == Qt::Key_Backspace) {
            cursorWordBackward(true);
            del();
        } else {
            unknown = true;
        }
    } else if (event->key() == Qt::Key_Backspace) {
        backspace();
    } else {
        unknown = true;
    }

    // The direction keys count as handled, so they are accepted without inserting text.
    if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R)
        unknown = false;

    // A key no binding took, whose text is typable, is inserted as typed.
    if (unknown && IsAcceptableInput(event)) {
        insert(event->text());
        event->accept();
        return;
    }
    if (unknown) {
        event->ignore();
        return;
    }
    // What the keys selected is X's primary selection too, as a mouse selection is.
    if (QGuiApplication::clipboard()->supportsSelection())
        copyTo(QClipboard::Selection);
    event->accept();
}

void LinkEdit::keyPressEvent(QKeyEvent *event)
{
    processKey(event);
    // Only an accepted key restarts the blink, so a key handed on to the parent leaves the cursor
    // as it was.
    if (event->isAccepted())
        restartBlinking();
}

void LinkEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only an event that commits, changes the composition or replaces text removes the selection;
    // one that only moves the cursor or changes formats leaves it.
    const bool gettingInput = !event->commitString().isEmpty() || event->preeditString() != m_preedit
                              || event->replacementLength() > 0;
    bool selectionChange = false;
    if (gettingInput)
        m_model.removeSelectedText();

    int cursorAfter = m_model.cursor;
    if (event->replacementStart() <= 0)
        cursorAfter += int(event->commitString().size())
                       - std::min(-event->replacementStart(), event->replacementLength());
    m_model.cursor = std::max(0, m_model.cursor + event->replacementStart());
    if (event->replacementLength()) {
        m_model.selStart = m_model.cursor;
        m_model.selEnd = std::min(int(m_model.text.size()), m_model.selStart + event->replacementLength());
        m_model.removeSelectedText();
    }
    if (!event->commitString().isEmpty())
        m_model.insert(event->commitString());
    else
        m_model.cursor = std::clamp(cursorAfter, 0, int(m_model.text.size()));

    // A Selection attribute gives absolute positions; with length 0 it clears the selection and
    // leaves the cursor at its start.
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type != QInputMethodEvent::Selection)
            continue;
        m_model.cursor = std::clamp(attribute.start + attribute.length, 0, int(m_model.text.size()));
        if (attribute.length) {
            m_model.selStart = std::clamp(attribute.start, 0, int(m_model.text.size()));
            m_model.selEnd = m_model.cursor;
            if (m_model.selEnd < m_model.selStart)
                std::swap(m_model.selStart, m_model.selEnd);
            selectionChange = true;
        } else {
            selectionChange |= m_model.selStart != m_model.selEnd;
            m_model.selStart = m_model.selEnd = 0;
        }
    }
    m_preedit = event->preeditString();
    // The composition's cursor sits at its end unless a Cursor attribute places it; that attribute
    // with length 0 hides the cursor.
    m_preeditCursor = int(m_preedit.size());
    m_hideCursor = false;
    m_preeditFormats.clear();
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
            m_hideCursor = !attribute.length;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid())
                m_preeditFormats.append({attribute.start, attribute.length, format});
        }
    }
    if (m_preedit.isEmpty())
        m_preeditCursor = 0;
    m_layoutValid = false;
    // Only real input emits the text signals; a move within the composition reports the cursor
    // alone.
    if (gettingInput)
        finishChange();
    else
        emitCursorPositionChanged();
    if (selectionChange)
        emit selectionChanged();
    update();
    updateMicroFocus();
    event->accept();
}

QVariant LinkEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods are given the text near the cursor, not a pasted document.
    constexpr int Around = 256;
    // Input methods see 256 characters on each side of the cursor, with positions counted from
    // that window's start: at cursor 1000 the window starts at 744 and ImCursorPosition is 256.
    const int around = std::max(0, m_model.cursor - Around);
    const int aroundEnd = std::min<int>(int(m_model.text.size()), m_model.cursor + Around);
    // The anchor is the end of the selection the cursor is not at.
    const int anchor = !hasSelectedText()
                           ? m_model.cursor
                           : (m_model.selStart == m_model.cursor ? m_model.selEnd : m_model.selStart);
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImAnchorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return m_model.cursor - around;
    case Qt::ImAnchorPosition:
        // An anchor outside the window is clamped to its edge.
        return std::clamp(anchor, around, aroundEnd) - around;
    case Qt::ImSurroundingText:
        return m_model.text.mid(around, aroundEnd - around);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImAbsolutePosition:
        return m_model.cursor;
    case Qt::ImTextBeforeCursor:
        return m_model.text.mid(around, m_model.cursor - around);
    case Qt::ImTextAfterCursor:
        return m_model.text.mid(m_model.cursor, aroundEnd - m_model.cursor);
    case Qt::ImHints:
        return int(inputMethodHints());
    case Qt::ImReadOnly:
        return false;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- the mouse ----

int LinkEdit::preeditOffsetAt(int x) const
{
    if (m_preedit.isEmpty())
        return -1;
    // The laid-out line holds the composition at the cursor, so an offset from the cursor between
    // 0 and the composition's length falls on it; anywhere else gives -1.
    const int at = xToPosition(x) - m_model.cursor;
    return at >= 0 && at <= m_preedit.size() ? at : -1;
}

void LinkEdit::mousePressEvent(QMouseEvent *event)
{
    m_mousePressPoint = event->position().toPoint();
    // A click on what the input method is composing is the input method's.
    if (preeditOffsetAt(m_mousePressPoint.x()) >= 0)
        return;
    // The right button is handed on; the menu comes through contextMenuEvent.
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    // A press while the timer from a double click runs, and nearer its point than a drag distance,
    // selects everything.
    if (m_tripleClick.isActive()
        && (m_mousePressPoint - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    // With Shift held, the press extends the selection instead of moving the anchor.
    const bool mark = event->modifiers() & Qt::ShiftModifier;
    moveCursor(xToPosition(m_mousePressPoint.x()), mark);
}

void LinkEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Past either edge the position lies in text out of view, and the field scrolls to it.
    moveCursor(xToPosition(event->position().toPoint().x()), true);
}

void LinkEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // A release on the composition sends the input method a click at that offset within it.
    if (const int at = preeditOffsetAt(event->position().toPoint().x()); at >= 0) {
        QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, at);
        return;
    }
    // With a primary selection, a left release offers what was dragged over; a middle release
    // pastes the primary selection where the press put the cursor.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        if (event->button() == Qt::LeftButton) {
            copyTo(QClipboard::Selection);
        } else if (event->button() == Qt::MiddleButton) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
    }
}

void LinkEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    int position = xToPosition(event->position().toPoint().x());
    // Positions after the composition counted its characters in the layout. Once it is committed,
    // they shift by how much the text really grew.
    if (!m_preedit.isEmpty()) {
        const int preeditAt = m_model.cursor;
        const int onPreedit = position - m_model.cursor;
        const int preeditLength = int(m_preedit.size());
        const int before = int(m_model.text.size());
        commitPreedit();
        const int grown = int(m_model.text.size()) - before;
        // A click on the composition stays on what it committed; if nothing was committed (grown
        // 0) there is no word to select. With "abc" at 5, a click at 7 stays at 7 when all 3
        // characters commit.
        if (onPreedit >= 0 && onPreedit <= preeditLength)
            position = grown == 0 ? -1 : std::clamp(position, preeditAt, preeditAt + grown);
        else if (position > preeditAt)
            position += grown - preeditLength;
    }
    if (position >= 0)
        selectWordAt(position);
    m_tripleClickPoint = event->position().toPoint();
    // The triple-click window lasts as long as a double click may.
    m_tripleClick.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// ---- drag and drop ----

void LinkEdit::dragMoveEvent(QDragMoveEvent *event)
{
    // Only plain text is taken; the cursor follows the drag and shows even without focus.
    if (event->mimeData()->hasFormat(u"text/plain"_s)) {
        event->acceptProposedAction();
        moveCursor(xToPosition(event->position().toPoint().x()), false);
        m_cursorVisible = true;
        update();
    }
}

void LinkEdit::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void LinkEdit::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_cursorVisible) {
        m_cursorVisible = false;
        update();
    }
}

void LinkEdit::dropEvent(QDropEvent *event)
{
    const QString dropped = event->mimeData()->text();
    // A drop carrying no text at all is refused; an empty string is still inserted.
    if (dropped.isNull()) {
        event->ignore();
        update();
        return;
    }
    const int position = xToPosition(event->position().toPoint().x());
    moveCursor(position, false);
    // After the drop, the cursor stays shown only if the field has focus.
    m_cursorVisible = hasFocus();
    event->acceptProposedAction();
    insert(dropped);
}

// ---- focus ----

void LinkEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // As QLineEdit: coming in by Tab or by its label's key selects the whole link.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason) {
        // Coming in by Tab or a shortcut selects the whole text, unless a selection is already
        // there.
        if (!hasSelectedText())
            selectAll();
        else
            updateMicroFocus();
    } else if (reason == Qt::MouseFocusReason) {
        updateMicroFocus();
    }
    m_cursorVisible = true;
    restartBlinking();
    update();
    m_mark.updateReasonTip();
    QWidget::focusInEvent(event);
}

void LinkEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Focus lost to another window or to a popup, the context menu among them, keeps the
    // selection.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    m_cursorVisible = false;
    m_blink.stop();
    update();
    m_mark.updateReasonTip();
    QWidget::focusOutEvent(event);
}

// ---- the context menu ----

std::unique_ptr<QMenu> LinkEdit::createContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(u"qt_edit_menu"_s);
    const auto add = [this, &menu](const QString &text, QKeySequence::StandardKey key, const char *name,
                                   bool enabled, auto slot) {
        QString label = text;
        // The shortcut follows a tab, so the menu shows it in its own column; UnknownKey gives an
        // empty sequence and no shortcut.
        if (const QKeySequence shortcut(key); !shortcut.isEmpty())
            label += u'\t' + shortcut.toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(label, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
    };
    add(tr("&Undo"), QKeySequence::Undo, "edit-undo", isUndoAvailable(), &LinkEdit::undo);
    add(tr("&Redo"), QKeySequence::Redo, "edit-redo", isRedoAvailable(), &LinkEdit::redo);
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, "edit-cut", hasSelectedText(), &LinkEdit::cut);
    add(tr("&Copy"), QKeySequence::Copy, "edit-copy", hasSelectedText(), &LinkEdit::copy);
    add(tr("&Paste"), QKeySequence::Paste, "edit-paste", !QGuiApplication::clipboard()->text().isEmpty(),
        &LinkEdit::paste);
    // Delete removes the selection as an undo step of its own and copies nothing.
    add(tr("Delete"), QKeySequence::UnknownKey, "edit-delete", hasSelectedText(), [this] {
        m_model.removeSelectedText();
        m_model.separate();
        finishChange();
    });
    menu->addSeparator();
    // Select All is offered only while some of the text is not yet selected.
    add(tr("Select All"), QKeySequence::SelectAll, "select-all",
        !m_model.text.isEmpty() && m_model.selEnd - m_model.selStart < m_model.text.size(),
        &LinkEdit::selectAll);
    return menu;
}

void LinkEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu while a composition is going on.
    if (!m_preedit.isEmpty())
        return;
    // The menu deletes itself once closed, so the unique_ptr gives it up here.
    QMenu *menu = createContextMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace brevasto
