#include "Memo.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace brevasto {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Qt lays out a paragraph whole, and wrapping one long unbroken line costs time that
// grows much faster than its length (seconds at 100 KB, minutes at 1 MB). A line longer
// than LongLine is therefore held as paragraphs of Piece characters, each after the first
// marked as continuing it: only the paragraphs in view are laid out, and the marks keep
// them one line for everything that reads the text.
constexpr qsizetype LongLine = 4096;
constexpr qsizetype Piece = 2048;
constexpr int ContinuesLine = 1;

bool Continues(const QTextBlock &block)
{
    return block.userState() == ContinuesLine;
}

// The document's blocks as raw lines; a line separator inside a block
// (Shift+Enter) is a line break like any other.
QStringList RawLines(const QTextDocument *document)
{
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QStringList parts = block.text().split(QChar::LineSeparator);
        if (Continues(block) && !lines.isEmpty())
            lines.last() += parts.takeFirst();
        lines += parts;
    }
    return lines;
}

// The selected text as the program holds it: a paragraph that continues a line adds no
// line break, and every character stays as it is.
QString SelectedLines(const QTextCursor &cursor)
{
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text;
    for (QTextBlock block = cursor.document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start && !Continues(block))
            text += QChar::ParagraphSeparator;
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        text += QStringView(block.text()).mid(from, to - from);
    }
    return text;
}

// Whether the text ends with a line break, so that the next line goes right at its end.
// Only the last block is looked at: this runs for every line of every new page.
bool EndsWithBreak(const QTextDocument *document)
{
    const QString last = document->lastBlock().text();
    return last.isEmpty() || last.endsWith(QChar::LineSeparator);
}

// Turns the line separators of Qt's text document into CR LF.
QString WithCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, CrLf);
    text.replace(QChar::LineSeparator, CrLf);
    return text;
}

} // namespace

MemoLines::MemoLines(QPlainTextEdit *edit)
    : m_edit(edit)
{}

int MemoLines::count() const
{
    const QStringList lines = RawLines(m_edit->document());
    return lines.size() - (lines.last().isEmpty() ? 1 : 0);
}

QString MemoLines::line(int index) const
{
    return RawLines(m_edit->document()).value(index);
}

void MemoLines::clear()
{
    m_edit->clear();
}

void MemoLines::append(const QString &line)
{
    QTextDocument *document = m_edit->document();
    const bool endsWithBreak = EndsWithBreak(document);
    const int first = document->blockCount() - (endsWithBreak ? 1 : 0);

    // One insertion for the whole line, whatever its length: Qt lays out nothing while a
    // change spans several paragraphs, where piece by piece it would lay out each one.
    QString text = endsWithBreak ? QString() : QStringLiteral("\n");
    qsizetype pieces = 1;
    if (line.size() > LongLine) {
        text.reserve(line.size() + line.size() / Piece + 2);
        for (qsizetype at = 0; at < line.size(); at += Piece) {
            if (at > 0)
                text += u'\n';
            text += QStringView(line).mid(at, Piece);
        }
        pieces = (line.size() + Piece - 1) / Piece;
    } else {
        text += line;
    }
    text += u'\n';

    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    cursor.insertText(text);
    document->setUndoRedoEnabled(undo);

    QTextBlock block = document->findBlockByNumber(first);
    for (qsizetype piece = 0; piece <= pieces && block.isValid(); ++piece, block = block.next())
        block.setUserState(piece > 0 && piece < pieces ? ContinuesLine : -1);
}

QString MemoLines::text() const
{
    return RawLines(m_edit->document()).join(CrLf);
}

QMimeData *Memo::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(WithCrLf(SelectedLines(textCursor())));
    return data;
}

} // namespace brevasto
