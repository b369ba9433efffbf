// The line list of a multi-line text control and the text it hands out.

#include "Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using brevasto::Memo;

namespace {

// Where the character at `offset` of the held text (lines joined by line breaks) stands
// in the control's document, which holds a long line in pieces; a paragraph that
// continues a line carries the control's mark, user state 1.
int DocumentPosition(const QTextDocument *document, int offset)
{
    int held = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin() && block.userState() != 1)
            ++held;
        if (offset <= held + block.length() - 1)
            return block.position() + std::max(0, offset - held);
        held += block.length() - 1;
    }
    return document->characterCount() - 1;
}

} // namespace

class tst_Memo : public QObject
{
    Q_OBJECT

private slots:
    void count_data();
    void count();
    void append_data();
    void append();
    void appendIsNotUndone();
    void clear();
    void copyGivesTheTextAsHeld();
    void longLines_data();
    void longLines();
    void longLineEdited();
    void longLineIsQuick();
};

void tst_Memo::count_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line without break") << "a" << QStringList{"a"};
    QTest::newRow("one line with break") << "a\n" << QStringList{"a"};
    QTest::newRow("empty line then break") << "\n" << QStringList{""};
    QTest::newRow("two breaks") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("no-break space kept") << QString("\u00A0a\u00A0\nb") << QStringList{"\u00A0a\u00A0", "b"};
}

void tst_Memo::count()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    Memo memo;
    memo.setPlainText(text);
    QCOMPARE(memo.lines().count(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(memo.lines().line(i), lines[i]);
}

void tst_Memo::append_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QString>("text");

    QTest::newRow("into empty") << QString() << QStringList{"a", "b"} << "a\r\nb\r\n";
    QTest::newRow("empty line") << QString() << QStringList{"a", "", "b"} << "a\r\n\r\nb\r\n";
    QTest::newRow("after a final break") << "x\n" << QStringList{"a"} << "x\r\na\r\n";
    QTest::newRow("after a line without break") << "x" << QStringList{"a"} << "x\r\na\r\n";
}

void tst_Memo::append()
{
    QFETCH(QString, before);
    QFETCH(QStringList, appended);
    QFETCH(QString, text);

    Memo memo;
    memo.setPlainText(before);
    auto lines = memo.lines();
    for (const QString &line : appended)
        lines.append(line);
    QCOMPARE(lines.text(), text);
}

void tst_Memo::appendIsNotUndone()
{
    Memo memo;
    memo.lines().append(QStringLiteral("page"));
    QVERIFY(!memo.document()->isUndoAvailable());
    QCOMPARE(memo.lines().text(), QStringLiteral("page\r\n"));
}

void tst_Memo::clear()
{
    Memo memo;
    memo.setPlainText(QStringLiteral("a\nb\n"));
    memo.lines().clear();
    QCOMPARE(memo.lines().count(), 0);
    QCOMPARE(memo.lines().text(), QString());
}

void tst_Memo::copyGivesTheTextAsHeld()
{
    Memo memo;
    memo.lines().append(QStringLiteral("\u00A0one \u00A0"));
    memo.lines().append(QStringLiteral("two"));
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setFocus();
    QApplication::clipboard()->clear();

    QTest::keySequence(&memo, QKeySequence::SelectAll);
    QTest::keySequence(&memo, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\u00A0one \u00A0\r\ntwo\r\n"));
}

void tst_Memo::longLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // Around the length where a line starts to be held in pieces, and far past it; the
    // selections cross the places where the pieces meet, or the line's end.
    QTest::newRow("4 KB, whole") << 4096 << 0 << -1;
    QTest::newRow("4 KB + 1, whole") << 4097 << 0 << -1;
    QTest::newRow("4 KB + 1, across the first seam") << 4097 << 2000 << 2100;
    QTest::newRow("10 KB, from a seam into the next line") << 10000 << 4096 << 10005;
    QTest::newRow("10 KB, ending on a seam") << 10000 << 100 << 2048;
    QTest::newRow("1 MB, whole") << (1 << 20) << 0 << -1;
}

void tst_Memo::longLines()
{
    QFETCH(int, length);
    QFETCH(int, from);
    QFETCH(int, to);

    QString line;
    line.reserve(length);
    for (int i = 0; i < length; ++i)
        line += QChar(u'a' + i % 26);
    line[length / 3] = QChar(0x00A0);

    Memo memo;
    memo.lines().append(QStringLiteral("first"));
    memo.lines().append(line);
    memo.lines().append(QStringLiteral("last"));
    const QString all = QStringLiteral("first\r\n") + line + QStringLiteral("\r\nlast\r\n");
    QCOMPARE(memo.lines().count(), 3);
    QCOMPARE(memo.lines().line(1), line);
    QCOMPARE(memo.lines().text(), all);

    // Copying gives exactly the text, the line whole, wherever the selection lies.
    const QString held = QStringLiteral("first\n") + line + QStringLiteral("\nlast\n");
    const int start = 6 + from;
    const int end = to < 0 ? 6 + length + 1 : 6 + to;
    QTextCursor cursor(memo.document());
    cursor.setPosition(DocumentPosition(memo.document(), start));
    cursor.setPosition(DocumentPosition(memo.document(), end), QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    QApplication::clipboard()->clear();
    memo.copy();
    QCOMPARE(QApplication::clipboard()->text(),
             held.mid(start, end - start).replace(u'\n', QStringLiteral("\r\n")));

    memo.lines().clear();
    QCOMPARE(memo.lines().count(), 0);
}

void tst_Memo::longLineEdited()
{
    // What the user types into a long line goes where they typed it: a line break typed
    // in it is a line break, and the rest of the line stays one line.
    const QString line = QStringLiteral("http://shop.example/") + QString(9000, u'x');
    Memo memo;
    memo.lines().append(line);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setFocus();
    QTextCursor cursor(memo.document());
    cursor.setPosition(DocumentPosition(memo.document(), 4998)); // inside the third piece
    memo.setTextCursor(cursor);
    QTest::keyClicks(&memo, QStringLiteral("AB"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("C"));
    const QString expected =
        line.left(4998) + QStringLiteral("AB\r\nC") + line.mid(4998) + QStringLiteral("\r\n");
    QCOMPARE(memo.lines().text(), expected);
    QCOMPARE(memo.lines().count(), 2);
}

void tst_Memo::longLineIsQuick()
{
    // Not a timing: a count of work. Only the paragraphs in view are laid out, so a long
    // line shown in a small control leaves almost all of its pieces without a layout.
    Memo memo;
    memo.resize(445, 89);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.lines().append(QString(1 << 20, u'a'));
    memo.repaint();
    int laidOut = 0;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        laidOut += block.layout()->lineCount() > 0 ? 1 : 0;
    QVERIFY2(laidOut > 0 && laidOut <= 4, qPrintable(QString::number(laidOut)));
    QVERIFY(memo.document()->blockCount() > 500);
}

QTEST_MAIN(tst_Memo)
#include "tst_memo.moc"
