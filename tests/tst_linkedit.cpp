// The link field: it must edit as a QLineEdit does, whatever the length of its text.

#include "LinkEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_LinkEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editing_data();
    void editing();
    void undoTakesBackTypingAsOne();
    void setTextIsNotAnEdit();
    void clipboard();
    void contextMenu();
    void mouse();
    void inputMethod();
    void screenReaders();
    void longTextShowsWhereTheCursorIs_data();
    void longTextShowsWhereTheCursorIs();

private:
    brevasto::LinkEdit *m_edit = nullptr;
    std::unique_ptr<QWidget> m_window;
};

void tst_LinkEdit::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 60);
    m_edit = new brevasto::LinkEdit(m_window.get());
    m_edit->setGeometry(10, 10, 361, 21);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_edit->setFocus();
    QApplication::clipboard()->clear();
}

void tst_LinkEdit::cleanup()
{
    m_window.reset();
}

void tst_LinkEdit::editing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys"); // key sequences, separated by blanks
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("resultCursor");
    QTest::addColumn<QString>("selected");

    QTest::newRow("typing") << u"ab"_s << 1 << u""_s << u"xy"_s << u"axyb"_s << 3 << u""_s;
    QTest::newRow("backspace") << u"abc"_s << 3 << u"Backspace"_s << u""_s << u"ab"_s << 2 << u""_s;
    QTest::newRow("delete") << u"abc"_s << 0 << u"Del"_s << u""_s << u"bc"_s << 0 << u""_s;
    QTest::newRow("an emoji is one character")
        << u"a\U0001F600b"_s << 1 << u"Right"_s << u""_s << u"a\U0001F600b"_s << 3 << u""_s;
    QTest::newRow("deleting an emoji")
        << u"a\U0001F600b"_s << 1 << u"Del"_s << u""_s << u"ab"_s << 1 << u""_s;
    QTest::newRow("backspace over an emoji")
        << u"a\U0001F600b"_s << 3 << u"Backspace"_s << u""_s << u"ab"_s << 1 << u""_s;
    QTest::newRow("a letter with its mark")
        << u"e\u0301x"_s << 0 << u"Right"_s << u""_s << u"e\u0301x"_s << 2 << u""_s;
    QTest::newRow("home and end") << u"abc"_s << 1 << u"End Left Home"_s << u"<"_s << u"<abc"_s << 1 << u""_s;
    QTest::newRow("select to the start")
        << u"abc"_s << 2 << u"Shift+Home"_s << u""_s << u"abc"_s << 0 << u"ab"_s;
    QTest::newRow("select a word back") << u"http://a.example/path"_s << 21 << u"Ctrl+Shift+Left"_s << u""_s
                                        << u"http://a.example/path"_s << 17 << u"path"_s;
    QTest::newRow("typing replaces the selection")
        << u"abc"_s << 0 << u"Ctrl+A"_s << u"x"_s << u"x"_s << 1 << u""_s;
    QTest::newRow("right leaves a selection at its end")
        << u"abcd"_s << 1 << u"Shift+Right Shift+Right Right"_s << u""_s << u"abcd"_s << 3 << u""_s;
    QTest::newRow("left leaves a selection at its start")
        << u"abcd"_s << 3 << u"Shift+Left Shift+Left Left"_s << u""_s << u"abcd"_s << 1 << u""_s;
    QTest::newRow("delete a word back")
        << u"foo/bar"_s << 7 << u"Ctrl+Backspace"_s << u""_s << u"foo/"_s << 4 << u""_s;
    QTest::newRow("delete a word on")
        << u"foo bar"_s << 0 << u"Ctrl+Del"_s << u""_s << u"bar"_s << 0 << u""_s;
    QTest::newRow("delete the selection")
        << u"abcd"_s << 1 << u"Shift+Right Shift+Right Backspace"_s << u""_s << u"ad"_s << 1 << u""_s;
}

void tst_LinkEdit::editing()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, resultCursor);
    QFETCH(QString, selected);

    m_edit->setText(text);
    m_edit->setCursorPosition(cursor);
    for (const QString &key : keys.split(u' ', Qt::SkipEmptyParts))
        QTest::keySequence(m_edit, QKeySequence(key));
    QTest::keyClicks(m_edit, typed);
    QCOMPARE(m_edit->text(), result);
    QCOMPARE(m_edit->cursorPosition(), resultCursor);
    QCOMPARE(m_edit->selectedText(), selected);
}

void tst_LinkEdit::undoTakesBackTypingAsOne()
{
    m_edit->setText(u"http://a.example/"_s);
    QSignalSpy edited(m_edit, &brevasto::LinkEdit::textEdited);
    QTest::keyClicks(m_edit, u"path"_s);
    QCOMPARE(edited.size(), 4);
    QTest::keySequence(m_edit, QKeySequence::Undo);
    QCOMPARE(m_edit->text(), u"http://a.example/"_s);
    QTest::keySequence(m_edit, QKeySequence::Redo);
    QCOMPARE(m_edit->text(), u"http://a.example/path"_s);

    // Another kind of edit is a step of its own, and the cursor comes back with the text.
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    m_edit->setCursorPosition(0);
    QTest::keySequence(m_edit, QKeySequence::Undo);
    QCOMPARE(m_edit->text(), u"http://a.example/path"_s);
    QCOMPARE(m_edit->cursorPosition(), 21);
    QTest::keySequence(m_edit, QKeySequence::Undo);
    QCOMPARE(m_edit->text(), u"http://a.example/"_s);
    QVERIFY(!m_edit->isUndoAvailable());
    QVERIFY(m_edit->isRedoAvailable());
    // A new edit ends what could be redone.
    QTest::keyClicks(m_edit, u"x"_s);
    QVERIFY(!m_edit->isRedoAvailable());
}

void tst_LinkEdit::setTextIsNotAnEdit()
{
    QSignalSpy changed(m_edit, &brevasto::LinkEdit::textChanged);
    QSignalSpy edited(m_edit, &brevasto::LinkEdit::textEdited);
    QTest::keyClicks(m_edit, u"typed"_s);
    m_edit->setText(u"http://b.example/"_s);
    QCOMPARE(changed.size(), 6);
    QCOMPARE(changed.last().at(0).toString(), u"http://b.example/"_s);
    QCOMPARE(edited.size(), 5);
    QCOMPARE(m_edit->cursorPosition(), 17); // at the end, as QLineEdit puts it
    QVERIFY(!m_edit->isUndoAvailable());
    m_edit->setText(u"http://b.example/"_s);
    QCOMPARE(changed.size(), 6); // no change, no signal
}

void tst_LinkEdit::clipboard()
{
    m_edit->setText(u"http://a.example/?q=1"_s);
    m_edit->setSelection(7, 9);
    QTest::keySequence(m_edit, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), u"a.example"_s);
    QTest::keySequence(m_edit, QKeySequence::Cut);
    QCOMPARE(m_edit->text(), u"http:///?q=1"_s);
    m_edit->setCursorPosition(int(m_edit->text().size()));
    QTest::keySequence(m_edit, QKeySequence::Paste);
    QCOMPARE(m_edit->text(), u"http:///?q=1a.example"_s);
    // Nothing selected, nothing copied.
    QApplication::clipboard()->setText(u"kept"_s);
    m_edit->deselect();
    QTest::keySequence(m_edit, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), u"kept"_s);
}

void tst_LinkEdit::contextMenu()
{
    m_edit->setText(u"http://a.example/"_s);
    m_edit->setSelection(0, 4);
    QApplication::clipboard()->setText(u"X"_s);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(m_edit, &event);
    QMenu *menu = m_edit->findChild<QMenu *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    const auto action = [&menu](const char *name) {
        return menu->findChild<QAction *>(QString::fromLatin1(name));
    };
    QVERIFY(!action("edit-undo")->isEnabled());
    QVERIFY(action("edit-copy")->isEnabled());
    QVERIFY(action("edit-cut")->isEnabled());
    QVERIFY(action("edit-paste")->isEnabled());
    QVERIFY(action("select-all")->isEnabled());
    QVERIFY(action("edit-paste")->text().contains(u'\t')); // with its shortcut
    action("edit-paste")->trigger();
    QCOMPARE(m_edit->text(), u"X://a.example/"_s);
    menu->close();
    QTRY_VERIFY(!m_edit->findChild<QMenu *>()); // deleted when closed

    QApplication::sendEvent(m_edit, &event);
    menu = m_edit->findChild<QMenu *>();
    QVERIFY(menu);
    QVERIFY(action("edit-undo")->isEnabled());
    QVERIFY(!action("edit-copy")->isEnabled());
    action("edit-undo")->trigger();
    QCOMPARE(m_edit->text(), u"http://a.example/"_s);
    menu->close();
}

void tst_LinkEdit::mouse()
{
    m_edit->setText(u"http://a.example/path?q=1"_s);
    m_edit->setCursorPosition(0);
    const QRect area = m_edit->cursorRect();
    const auto xOf = [this](int position) {
        m_edit->setCursorPosition(position);
        return m_edit->cursorRect().center().x();
    };
    const int x4 = xOf(4);
    const int x10 = xOf(10);
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(x4, area.center().y()));
    QCOMPARE(m_edit->cursorPosition(), 4);
    QTest::mouseClick(m_edit, Qt::LeftButton, Qt::ShiftModifier, QPoint(x10, area.center().y()));
    QCOMPARE(m_edit->selectedText(), u"://a.e"_s);
    // A double click selects the word under it.
    QTest::mouseDClick(m_edit, Qt::LeftButton, {}, QPoint(xOf(9), area.center().y()));
    QCOMPARE(m_edit->selectedText(), u"example"_s);
    // Dragging selects.
    QTest::mousePress(m_edit, Qt::LeftButton, {}, QPoint(x4, area.center().y()));
    QMouseEvent move(QEvent::MouseMove, QPointF(x10, area.center().y()),
                     m_edit->mapToGlobal(QPointF(x10, 10)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_edit, &move);
    QTest::mouseRelease(m_edit, Qt::LeftButton, {}, QPoint(x10, area.center().y()));
    QCOMPARE(m_edit->selectedText(), u"://a.e"_s);
}

void tst_LinkEdit::inputMethod()
{
    m_edit->setText(u"http://a.example/?q="_s);
    QInputMethodEvent composing(u"ni"_s, {{QInputMethodEvent::Cursor, 2, 1, {}}});
    QApplication::sendEvent(m_edit, &composing);
    QCOMPARE(m_edit->text(), u"http://a.example/?q="_s); // not yet committed
    QInputMethodEvent committed;
    committed.setCommitString(u"\u4F60"_s);
    QApplication::sendEvent(m_edit, &committed);
    QCOMPARE(m_edit->text(), u"http://a.example/?q=\u4F60"_s);
    QCOMPARE(m_edit->cursorPosition(), 21);
    QVERIFY(m_edit->inputMethodQuery(Qt::ImEnabled).toBool());
    QCOMPARE(m_edit->inputMethodQuery(Qt::ImSurroundingText).toString(), m_edit->text());
    QCOMPARE(m_edit->inputMethodQuery(Qt::ImCursorPosition).toInt(), 21);

    // Of a long text, only the part around the cursor.
    m_edit->setText(QString(100000, u'a'));
    m_edit->setCursorPosition(50000);
    const QString around = m_edit->inputMethodQuery(Qt::ImSurroundingText).toString();
    QVERIFY(around.size() < 1000);
    QCOMPARE(around.left(m_edit->inputMethodQuery(Qt::ImCursorPosition).toInt()).size()
                 + m_edit->inputMethodQuery(Qt::ImTextAfterCursor).toString().size(),
             around.size());
}

void tst_LinkEdit::screenReaders()
{
    m_edit->setText(u"http://a.example/"_s);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(m_edit);
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(field->text(QAccessible::Value), u"http://a.example/"_s);
    QVERIFY(field->state().editable);
    QAccessibleTextInterface *text = field->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 17);
    QCOMPARE(text->text(7, 16), u"a.example"_s);
    text->setSelection(0, 7, 16);
    QCOMPARE(m_edit->selectedText(), u"a.example"_s);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(7, 16));
    text->setCursorPosition(4);
    QCOMPARE(m_edit->cursorPosition(), 4);
    QAccessibleEditableTextInterface *editable = field->editableTextInterface();
    QVERIFY(editable);
    editable->insertText(4, u"s"_s);
    QCOMPARE(m_edit->text(), u"https://a.example/"_s);
    editable->replaceText(8, 17, u"b.example"_s);
    QCOMPARE(m_edit->text(), u"https://b.example/"_s);
    editable->deleteText(4, 5);
    QCOMPARE(m_edit->text(), u"http://b.example/"_s);
}

void tst_LinkEdit::longTextShowsWhereTheCursorIs_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("1 KB") << 1000;
    QTest::newRow("10 MB") << 10 * 1000 * 1000;
}

void tst_LinkEdit::longTextShowsWhereTheCursorIs()
{
    QFETCH(int, length);

    // Digits that tell where in the text they stand.
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(u'0' + i % 10);
    m_edit->setText(text);
    QCOMPARE(m_edit->text().size(), length);

    const QRect field = m_edit->rect().adjusted(2, 2, -2, -2);
    // Set, it shows its end, cursor included; clicking at its right edge reaches the end.
    QVERIFY(field.contains(m_edit->cursorRect().center()));
    QVERIFY(m_edit->positionAt(field.right() - 2) >= length - 2);
    QVERIFY(m_edit->positionAt(field.left() + 2) > length - 200);

    QTest::keyClick(m_edit, Qt::Key_Home);
    QCOMPARE(m_edit->cursorPosition(), 0);
    QVERIFY(field.contains(m_edit->cursorRect().center()));
    QCOMPARE(m_edit->positionAt(field.left() + 1), 0);

    // In the middle: what is under the cursor is the text around it.
    m_edit->setCursorPosition(length / 2);
    QVERIFY(field.contains(m_edit->cursorRect().center()));
    QCOMPARE(m_edit->positionAt(m_edit->cursorRect().center().x()), length / 2);
    QTest::keyClick(m_edit, Qt::Key_X);
    QCOMPARE(m_edit->text().size(), length + 1);
    QCOMPARE(m_edit->text().at(length / 2), u'x');
    m_edit->grab(); // paints
}

QTEST_MAIN(tst_LinkEdit)
#include "tst_linkedit.moc"
