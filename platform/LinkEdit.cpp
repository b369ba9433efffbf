#include "LinkEdit.h"

#include "Accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace brevasto {

namespace {

// QLineEdit's own spacing between its frame's inside and the text.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;
// How far around a position cursor movement looks: far more than any one character
// (with its combining marks) or word of a link spans.
constexpr int Neighbourhood = 256;

bool IsLowSurrogateAt(const QString &text, int position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate();
}

// The next or previous cursor position from `position`, by characters as the user sees
// them or by words, looking only at the text near it.
int Neighbour(const QString &text, int position, bool forward, QTextLayout::CursorMode mode)
{
    const int start = forward ? position : std::max(0, position - Neighbourhood);
    const int end = forward ? std::min<int>(int(text.size()), position + Neighbourhood) : position;
    if (start == end)
        return position;
    QTextLayout layout(text.mid(start, end - start));
    const int local = position - start;
    const int moved =
        forward ? layout.nextCursorPosition(local, mode) : layout.previousCursorPosition(local, mode);
    return start + moved;
}

} // namespace

LinkEdit::LinkEdit(QWidget *parent)
    : QWidget(parent)
{
    InstallAccessibleInterfaces();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_MacShowFocusRect);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    m_layout.setCacheEnabled(true);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_cursorShown = !m_cursorShown;
        update(cursorRect());
    });
    m_tripleClick.setSingleShot(true);
}

LinkEdit::~LinkEdit() = default;

// ---- the text and its history ----

void LinkEdit::setText(const QString &text)
{
    m_undo.clear();
    m_redo.clear();
    if (text == m_text) {
        setCursorAndAnchor(int(m_text.size()), int(m_text.size()));
        return;
    }
    replace(0, int(m_text.size()), text, false, false);
    m_undo.clear();
}

void LinkEdit::replace(int position, int length, const QString &text, bool typed, bool byUser)
{
    Edit edit;
    edit.position = position;
    edit.removed = length == m_text.size() ? m_text : m_text.mid(position, length);
    edit.inserted = text;
    edit.cursorBefore = m_cursor;
    edit.anchorBefore = m_anchor;
    edit.typed = typed;

    m_redo.clear();
    // Typing at the end of what was just typed extends that edit, so that Undo takes back
    // the word, not the letter.
    if (typed && !m_undo.empty() && m_undo.back().typed && edit.removed.isEmpty()
        && m_undo.back().position + m_undo.back().inserted.size() == position) {
        m_undo.back().inserted += text;
    } else {
        m_undo.push_back(edit);
    }
    apply(edit, true);
    if (byUser)
        emit textEdited(m_text);
}

void LinkEdit::apply(const Edit &edit, bool forward)
{
    const QString &out = forward ? edit.removed : edit.inserted;
    const QString &in = forward ? edit.inserted : edit.removed;
    if (out.size() == m_text.size())
        m_text = in; // the whole text: shared, not copied
    else
        m_text.replace(edit.position, out.size(), in);

    if (QAccessible::isActive()) {
        if (!out.isEmpty()) {
            QAccessibleTextRemoveEvent removed(this, edit.position, out);
            QAccessible::updateAccessibility(&removed);
        }
        if (!in.isEmpty()) {
            QAccessibleTextInsertEvent inserted(this, edit.position, in);
            QAccessible::updateAccessibility(&inserted);
        }
    }

    const int after = edit.position + int(in.size());
    m_cursor = m_anchor = -1; // so that the move below is told
    invalidateLayout();
    if (forward)
        setCursorAndAnchor(after, after);
    else
        setCursorAndAnchor(edit.cursorBefore, edit.anchorBefore);
    emit textChanged(m_text);
}

void LinkEdit::undo()
{
    if (m_undo.empty())
        return;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    apply(edit, false);
    m_redo.push_back(std::move(edit));
}

void LinkEdit::redo()
{
    if (m_redo.empty())
        return;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    edit.typed = false;
    apply(edit, true);
    m_undo.push_back(std::move(edit));
}

void LinkEdit::insert(const QString &text)
{
    const int start = hasSelectedText() ? selectionStart() : m_cursor;
    const int length = int(std::abs(m_cursor - m_anchor));
    if (text.isEmpty() && length == 0)
        return;
    replace(start, length, text, false, true);
}

void LinkEdit::del()
{
    if (hasSelectedText())
        return insert(QString());
    if (m_cursor < m_text.size())
        replace(m_cursor, graphemeAfter(m_cursor) - m_cursor, QString(), false, true);
}

void LinkEdit::backspace()
{
    if (hasSelectedText())
        return insert(QString());
    if (m_cursor > 0) {
        // A letter typed with a combining mark goes mark by mark, as in QLineEdit.
        int from = m_cursor - 1;
        if (IsLowSurrogateAt(m_text, m_cursor - 1) || (from > 0 && m_text.at(from).isLowSurrogate()))
            --from;
        replace(from, m_cursor - from, QString(), false, true);
    }
}

void LinkEdit::setProblem(const QString &reason)
{
    if (reason == m_problem)
        return;
    if (m_describedPlainly)
        m_plainDescription = accessibleDescription();
    m_problem = reason;
    m_describedPlainly = reason.isEmpty();
    // As rich text, which a tool tip wraps to a readable width.
    setToolTip(reason.isEmpty() ? QString() : u"<p>"_s + reason.toHtmlEscaped() + u"</p>"_s);
    setAccessibleDescription(
        reason.isEmpty() ? m_plainDescription
                         : (m_plainDescription.isEmpty() ? reason : m_plainDescription + u' ' + reason));
    update();
}

// ---- cursor and selection ----

void LinkEdit::setCursorAndAnchor(int cursor, int anchor)
{
    cursor = std::clamp(cursor, 0, int(m_text.size()));
    anchor = std::clamp(anchor, 0, int(m_text.size()));
    const int oldCursor = m_cursor;
    const bool hadSelection = m_cursor != m_anchor;
    const bool selectionMoved = hadSelection != (cursor != anchor)
                                || (cursor != anchor && (cursor != m_cursor || anchor != m_anchor));
    m_cursor = cursor;
    m_anchor = anchor;
    restartBlinking();
    ensureCursorVisible();
    update();
    updateMicroFocus();
    if (oldCursor != m_cursor) {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent moved(this, m_cursor);
            QAccessible::updateAccessibility(&moved);
        }
        emit cursorPositionChanged(std::max(oldCursor, 0), m_cursor);
    }
    if (selectionMoved) {
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent selected(this, std::min(m_cursor, m_anchor),
                                                   std::max(m_cursor, m_anchor));
            selected.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&selected);
        }
        emit selectionChanged();
    }
}

void LinkEdit::moveCursor(int position, bool mark)
{
    setCursorAndAnchor(position, mark ? m_anchor : position);
}

void LinkEdit::setCursorPosition(int position)
{
    moveCursor(position, false);
}

QString LinkEdit::selectedText() const
{
    if (!hasSelectedText())
        return {};
    const int start = selectionStart();
    const int length = std::abs(m_cursor - m_anchor);
    return length == m_text.size() ? m_text : m_text.mid(start, length);
}

void LinkEdit::setSelection(int start, int length)
{
    setCursorAndAnchor(start + length, start);
}

void LinkEdit::selectAll()
{
    setCursorAndAnchor(int(m_text.size()), 0);
}

void LinkEdit::deselect()
{
    setCursorAndAnchor(m_cursor, m_cursor);
}

void LinkEdit::home(bool mark)
{
    moveCursor(0, mark);
}

void LinkEdit::end(bool mark)
{
    moveCursor(int(m_text.size()), mark);
}

int LinkEdit::graphemeAfter(int position) const
{
    return Neighbour(m_text, position, true, QTextLayout::SkipCharacters);
}

int LinkEdit::graphemeBefore(int position) const
{
    return Neighbour(m_text, position, false, QTextLayout::SkipCharacters);
}

int LinkEdit::wordAfter(int position) const
{
    return Neighbour(m_text, position, true, QTextLayout::SkipWords);
}

int LinkEdit::wordBefore(int position) const
{
    return Neighbour(m_text, position, false, QTextLayout::SkipWords);
}

void LinkEdit::cursorForward(bool mark, int steps)
{
    int position = m_cursor;
    for (int i = 0; i < steps; ++i)
        position = graphemeAfter(position);
    moveCursor(position, mark);
}

void LinkEdit::cursorBackward(bool mark, int steps)
{
    int position = m_cursor;
    for (int i = 0; i < steps; ++i)
        position = graphemeBefore(position);
    moveCursor(position, mark);
}

void LinkEdit::cursorWordForward(bool mark)
{
    moveCursor(wordAfter(m_cursor), mark);
}

void LinkEdit::cursorWordBackward(bool mark)
{
    moveCursor(wordBefore(m_cursor), mark);
}

void LinkEdit::selectWordAt(int position)
{
    const int start = std::max(0, position - Neighbourhood);
    const int end = std::min<int>(int(m_text.size()), position + Neighbourhood);
    const QString near = m_text.mid(start, end - start);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, near);
    words.setPosition(position - start);
    const qsizetype from = words.isAtBoundary() ? position - start : words.toPreviousBoundary();
    words.setPosition(position - start);
    qsizetype to = words.toNextBoundary();
    if (to < 0)
        to = near.size();
    setCursorAndAnchor(start + int(to), start + int(std::max<qsizetype>(from, 0)));
}

// ---- the clipboard ----

void LinkEdit::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void LinkEdit::cut()
{
    if (!hasSelectedText())
        return;
    copy();
    insert(QString());
}

void LinkEdit::paste()
{
    const QString clip = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!clip.isEmpty() || hasSelectedText())
        insert(clip);
}

void LinkEdit::copyToSelectionClipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// ---- what is shown ----

QRect LinkEdit::contentsArea() const
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QFontMetrics metrics(font());
    const int top = inside.y() + (inside.height() - metrics.height() + 1) / 2;
    return QRect(inside.x() + HorizontalMargin, top, inside.width() - 2 * HorizontalMargin, metrics.height());
}

QPointF LinkEdit::textOrigin() const
{
    return contentsArea().topLeft();
}

void LinkEdit::invalidateLayout()
{
    m_layoutValid = false;
}

void LinkEdit::ensureLayout() const
{
    if (m_layoutValid)
        return;
    const qreal width = contentsArea().width();
    const QFontMetricsF metrics(font());
    // Enough characters to fill the field: twice what the average letter would need,
    // more when that falls short (a run of narrow letters).
    int count =
        int(std::ceil(std::max<qreal>(width, 1) / std::max<qreal>(metrics.averageCharWidth(), 1))) * 2 + 8;
    for (;;) {
        int end = std::min<int>(int(m_text.size()), m_viewStart + count);
        if (IsLowSurrogateAt(m_text, end))
            ++end;
        QString slice = m_text.mid(m_viewStart, end - m_viewStart);
        m_layout.setText(slice);
        m_layout.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(layoutDirection());
        m_layout.setTextOption(option);
        const bool preeditHere = !m_preedit.isEmpty() && m_cursor >= m_viewStart && m_cursor <= end;
        m_layout.setPreeditArea(preeditHere ? m_cursor - m_viewStart : -1,
                                preeditHere ? m_preedit : QString());
        m_layout.beginLayout();
        QTextLine line = m_layout.createLine(); // as wide as it needs, when the layout ends
        m_layout.endLayout();
        m_layoutEnd = end;
        if (end >= m_text.size() || !line.isValid() || line.naturalTextWidth() >= width)
            break;
        count *= 2;
    }
    m_layoutValid = true;
}

int LinkEdit::startShowingEndAt(int end) const
{
    const qreal width = contentsArea().width() - style()->pixelMetric(QStyle::PM_TextCursorWidth) - 1;
    const QFontMetricsF metrics(font());
    int count =
        int(std::ceil(std::max<qreal>(width, 1) / std::max<qreal>(metrics.averageCharWidth(), 1))) * 2 + 8;
    for (;;) {
        int start = std::max(0, end - count);
        if (IsLowSurrogateAt(m_text, start))
            --start;
        QTextLayout layout(m_text.mid(start, end - start), font());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return start;
        const qreal total = line.naturalTextWidth();
        if (total <= width) {
            if (start == 0)
                return 0;
            count *= 2;
            continue;
        }
        int first = line.xToCursor(total - width, QTextLine::CursorBetweenCharacters);
        if (line.cursorToX(first) < total - width)
            first = layout.nextCursorPosition(first);
        return start + first;
    }
}

void LinkEdit::ensureCursorVisible()
{
    const int before = m_viewStart;
    const qreal width = contentsArea().width() - style()->pixelMetric(QStyle::PM_TextCursorWidth);
    if (m_cursor < m_viewStart) {
        m_viewStart = m_cursor;
    } else {
        ensureLayout();
        if (m_cursor > m_layoutEnd || m_layout.lineAt(0).cursorToX(m_cursor - m_viewStart) > width)
            m_viewStart = startShowingEndAt(m_cursor);
    }
    if (m_viewStart != before)
        invalidateLayout();
    // No empty room on the right while text is hidden on the left.
    if (m_viewStart > 0) {
        ensureLayout();
        if (m_layoutEnd == m_text.size() && m_layout.lineAt(0).naturalTextWidth() < width) {
            m_viewStart = std::min(m_viewStart, startShowingEndAt(int(m_text.size())));
            invalidateLayout();
        }
    }
}

int LinkEdit::positionAt(qreal x) const
{
    ensureLayout();
    const QTextLine line = m_layout.lineAt(0);
    if (!line.isValid())
        return m_viewStart;
    const qreal local = x - textOrigin().x();
    int position = line.xToCursor(local, QTextLine::CursorBetweenCharacters);
    if (!m_preedit.isEmpty() && m_cursor >= m_viewStart && m_cursor <= m_layoutEnd
        && position > m_cursor - m_viewStart)
        position = std::max(m_cursor - m_viewStart, position - int(m_preedit.size()));
    return std::clamp(m_viewStart + position, 0, int(m_text.size()));
}

QRect LinkEdit::cursorRect() const
{
    ensureLayout();
    const QRect area = contentsArea();
    const QTextLine line = m_layout.lineAt(0);
    int local = std::clamp(m_cursor - m_viewStart, 0, m_layoutEnd - m_viewStart);
    if (!m_preedit.isEmpty())
        local += m_preeditCursor;
    const qreal x = line.isValid() ? line.cursorToX(local) : 0;
    const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth);
    return QRect(int(area.x() + x) - 2, area.y(), cursorWidth + 4, area.height());
}

void LinkEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = rect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    ensureLayout();
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    if (!m_problem.isEmpty()) {
        // A fifth of red in the field's own background: pink on a light theme, dark red on
        // a dark one, the text readable on either.
        const QColor base = palette().color(QPalette::Base).toRgb();
        const QColor tint(base.red() * 4 / 5 + 220 / 5, base.green() * 4 / 5, base.blue() * 4 / 5);
        painter.fillRect(inside, tint);
    }
    painter.setClipRect(inside);
    const QPointF origin = textOrigin();
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));

    QList<QTextLayout::FormatRange> formats;
    if (hasSelectedText()) {
        const int from = std::max(selectionStart(), m_viewStart);
        const int to = std::min(std::max(m_cursor, m_anchor), m_layoutEnd);
        if (from < to) {
            QTextLayout::FormatRange selected;
            selected.start = from - m_viewStart;
            selected.length = to - from;
            selected.format.setBackground(colours.brush(QPalette::Highlight));
            selected.format.setForeground(colours.brush(QPalette::HighlightedText));
            formats += selected;
        }
    }
    if (!m_preedit.isEmpty()) {
        for (const QInputMethodEvent::Attribute &attribute : m_preeditAttributes) {
            if (attribute.type != QInputMethodEvent::TextFormat)
                continue;
            QTextLayout::FormatRange range;
            range.start = m_cursor - m_viewStart + attribute.start;
            range.length = attribute.length;
            range.format = attribute.value.value<QTextFormat>().toCharFormat();
            if (range.format.isValid())
                formats += range;
        }
    }
    m_layout.draw(&painter, origin, formats, inside);

    if (hasFocus() && m_cursorShown && m_cursor >= m_viewStart && m_cursor <= m_layoutEnd) {
        int local = m_cursor - m_viewStart;
        if (!m_preedit.isEmpty())
            local += m_preeditCursor;
        m_layout.drawCursor(&painter, origin, local, style()->pixelMetric(QStyle::PM_TextCursorWidth));
    }
}

void LinkEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidateLayout();
    ensureCursorVisible();
}

void LinkEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange) {
        invalidateLayout();
        ensureCursorVisible();
        update();
    }
    QWidget::changeEvent(event);
}

QSize LinkEdit::sizeHint() const
{
    // As QLineEdit measures itself.
    ensurePolished();
    const QFontMetrics metrics(font());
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
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2);
    else
        m_blink.stop();
}

// ---- the keyboard ----

namespace {

// The keys a field keeps for itself even where the window has a shortcut on them.
bool IsEditingKey(const QKeyEvent *key)
{
    static const QKeySequence::StandardKey editing[] = {QKeySequence::Copy,
                                                        QKeySequence::Paste,
                                                        QKeySequence::Cut,
                                                        QKeySequence::Redo,
                                                        QKeySequence::Undo,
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
                                                        QKeySequence::SelectStartOfDocument,
                                                        QKeySequence::SelectEndOfDocument,
                                                        QKeySequence::SelectAll,
                                                        QKeySequence::DeleteStartOfWord,
                                                        QKeySequence::DeleteEndOfWord,
                                                        QKeySequence::DeleteEndOfLine,
                                                        QKeySequence::Delete,
                                                        QKeySequence::Backspace};
    for (const QKeySequence::StandardKey standard : editing)
        if (key->matches(standard))
            return true;
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held == Qt::NoModifier || held == Qt::GroupSwitchModifier) {
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return true;
        default:
            return !key->text().isEmpty() && key->text().front().isPrint();
        }
    }
    return false;
}

} // namespace

bool LinkEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsEditingKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LinkEdit::keyPressEvent(QKeyEvent *event)
{
    const int cursorBefore = m_cursor;
    const int anchorBefore = m_anchor;
    if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        if (hasSelectedText())
            moveCursor(std::max(m_cursor, m_anchor), false);
        else
            cursorForward(false);
    } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
        if (hasSelectedText())
            moveCursor(selectionStart(), false);
        else
            cursorBackward(false);
    } else if (event->matches(QKeySequence::SelectNextChar)) {
        cursorForward(true);
    } else if (event->matches(QKeySequence::SelectPreviousChar)) {
        cursorBackward(true);
    } else if (event->matches(QKeySequence::MoveToNextWord)) {
        cursorWordForward(false);
    } else if (event->matches(QKeySequence::MoveToPreviousWord)) {
        cursorWordBackward(false);
    } else if (event->matches(QKeySequence::SelectNextWord)) {
        cursorWordForward(true);
    } else if (event->matches(QKeySequence::SelectPreviousWord)) {
        cursorWordBackward(true);
    } else if (event->matches(QKeySequence::MoveToStartOfLine)
               || event->matches(QKeySequence::MoveToStartOfBlock)
               || event->matches(QKeySequence::MoveToStartOfDocument)) {
        home(false);
    } else if (event->matches(QKeySequence::MoveToEndOfLine) || event->matches(QKeySequence::MoveToEndOfBlock)
               || event->matches(QKeySequence::MoveToEndOfDocument)) {
        end(false);
    } else if (event->matches(QKeySequence::SelectStartOfLine)
               || event->matches(QKeySequence::SelectStartOfBlock)
               || event->matches(QKeySequence::SelectStartOfDocument)) {
        home(true);
    } else if (event->matches(QKeySequence::SelectEndOfLine) || event->matches(QKeySequence::SelectEndOfBlock)
               || event->matches(QKeySequence::SelectEndOfDocument)) {
        end(true);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (hasSelectedText())
            del();
        else if (const int from = wordBefore(m_cursor); from < m_cursor)
            replace(from, m_cursor - from, QString(), false, true);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (hasSelectedText())
            del();
        else if (const int to = wordAfter(m_cursor); to > m_cursor)
            replace(m_cursor, to - m_cursor, QString(), false, true);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        if (m_cursor < m_text.size())
            replace(m_cursor, int(m_text.size()) - m_cursor, QString(), false, true);
    } else if (event->matches(QKeySequence::Delete)) {
        del();
    } else if (event->key() == Qt::Key_Backspace
               && (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
        backspace();
    } else {
        const QString typed = event->text();
        const Qt::KeyboardModifiers held = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool printable = !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) {
            return c.isPrint() || c.isSurrogate();
        });
        if (!printable || (held != Qt::NoModifier && held != Qt::GroupSwitchModifier)) {
            // Enter, Escape, Up and Down belong to the window.
            event->ignore();
            return;
        }
        const int start = hasSelectedText() ? selectionStart() : m_cursor;
        replace(start, std::abs(m_cursor - m_anchor), typed, !hasSelectedText(), true);
    }
    // A selection made by keys is X's primary selection too, as one made by the mouse.
    if (hasSelectedText() && (m_cursor != cursorBefore || m_anchor != anchorBefore))
        copyToSelectionClipboard();
    event->accept();
}

void LinkEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->replacementLength() > 0 || !event->commitString().isEmpty()) {
        if (event->replacementLength() > 0) {
            const int from = std::clamp(m_cursor + event->replacementStart(), 0, int(m_text.size()));
            const int length = std::min(event->replacementLength(), int(m_text.size()) - from);
            setCursorAndAnchor(from + length, from);
        }
        m_preedit.clear();
        insert(event->commitString());
    }
    m_preedit = event->preeditString();
    m_preeditAttributes = event->attributes();
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : m_preeditAttributes) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_preeditCursor = attribute.start;
        else if (attribute.type == QInputMethodEvent::Selection && m_preedit.isEmpty())
            setCursorAndAnchor(attribute.start + attribute.length, attribute.start);
    }
    invalidateLayout();
    ensureCursorVisible();
    update();
    updateMicroFocus();
    event->accept();
}

QVariant LinkEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods are given the text near the cursor, not a pasted document.
    const int around = std::max(0, m_cursor - Neighbourhood);
    const int aroundEnd = std::min<int>(int(m_text.size()), m_cursor + Neighbourhood);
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
        return m_cursor - around;
    case Qt::ImAnchorPosition:
        return std::clamp(m_anchor, around, aroundEnd) - around;
    case Qt::ImSurroundingText:
        return m_text.mid(around, aroundEnd - around);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImAbsolutePosition:
        return m_cursor;
    case Qt::ImTextBeforeCursor:
        return m_text.mid(around, m_cursor - around);
    case Qt::ImTextAfterCursor:
        return m_text.mid(m_cursor, aroundEnd - m_cursor);
    case Qt::ImHints:
        return int(inputMethodHints());
    case Qt::ImReadOnly:
        return false;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- the mouse ----

void LinkEdit::mousePressEvent(QMouseEvent *event)
{
    const int position = positionAt(event->position().x());
    if (event->button() == Qt::LeftButton) {
        if (m_tripleClick.isActive()
            && (event->position().toPoint() - m_doubleClickPoint).manhattanLength()
                   < QApplication::startDragDistance()) {
            selectAll();
            copyToSelectionClipboard();
            return;
        }
        moveCursor(position, event->modifiers() & Qt::ShiftModifier);
        m_selecting = true;
    } else if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            const QString chosen = clipboard->text(QClipboard::Selection);
            if (!chosen.isEmpty()) {
                setCursorAndAnchor(position, position);
                insert(chosen);
            }
        }
    } else {
        event->ignore();
    }
}

void LinkEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton))
        moveCursor(positionAt(event->position().x()), true);
}

void LinkEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_selecting = false;
        copyToSelectionClipboard();
    }
}

void LinkEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    selectWordAt(positionAt(event->position().x()));
    copyToSelectionClipboard();
    m_doubleClickPoint = event->position().toPoint();
    m_tripleClick.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void LinkEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // As QLineEdit: coming in by Tab or by its label's key selects the whole link.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
         || reason == Qt::ShortcutFocusReason)
        && !hasSelectedText())
        selectAll();
    restartBlinking();
    update();
    QWidget::focusInEvent(event);
}

void LinkEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    m_blink.stop();
    m_cursorShown = false;
    update();
    QWidget::focusOutEvent(event);
}

// ---- the context menu ----

std::unique_ptr<QMenu> LinkEdit::createContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [this, &menu](const QString &text, QKeySequence::StandardKey key, const char *name,
                                   bool enabled, auto slot) {
        QString label = text;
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
    add(tr("Delete"), QKeySequence::UnknownKey, "edit-delete", hasSelectedText(), &LinkEdit::del);
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, "select-all",
        !m_text.isEmpty() && std::abs(m_cursor - m_anchor) < m_text.size(), &LinkEdit::selectAll);
    return menu;
}

void LinkEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace brevasto
