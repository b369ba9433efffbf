// The link field: it must edit as a QLineEdit does, whatever the length of its text.
// Run once on Qt's offscreen platform (Windows key bindings) and once on a real X server
// (X11 key bindings, and the mouse through the X server itself).

#include "AccessibleFactory.h"
#include "LinkEdit.h"
#include "VirtualDisplay.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot runs against the single field built by init. The exception is sameAsQLineEdit, which
// builds its own pair of fields. QTest calls init before every test function and data row, and
// cleanup after each, so no test sees another test's text, undo history or clipboard.
class tst_LinkEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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
    void sameAsQLineEdit_data();
    void sameAsQLineEdit();
    void separatorsHideNothing();

private:
    // The field is a child of m_window and is deleted with it in cleanup. It is valid only between
    // init and cleanup.
    brevasto::LinkEdit *m_edit = nullptr;
    // The window is rebuilt in every init and destroyed in every cleanup, so each test starts with
    // a fresh field and no undo history.
    std::unique_ptr<QWidget> m_window;
};

// This runs once, before any test asks a field for its accessible interface. Both screenReaders
// and Observe query that interface through QAccessible.
void tst_LinkEdit::initTestCase()
{
    brevasto::InstallAccessibleFactory();
}

// The window must be shown, exposed and active, and the field must have focus, before keys are
// sent. Key handling, the cursor and input method queries are then those of a focused field.
void tst_LinkEdit::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 60);
    m_edit = new brevasto::LinkEdit(m_window.get());
    m_edit->setGeometry(10, 10, 361, 21);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow(); // an X server with no window manager activates nothing itself
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_edit->setFocus();
    // The clipboard is emptied so that each test sees only what it put there itself. The Copy that
    // follows a deselect in clipboard() depends on this.
    QApplication::clipboard()->clear();
}

void tst_LinkEdit::cleanup()
{
    // Destroying the window also deletes m_edit as its child. m_edit then dangles until the next
    // init sets it again.
    m_window.reset();
}

// A row gives the starting text and cursor, then key chords and typed text, then the text, cursor
// and selected text expected afterwards. Positions count UTF-16 units, so an emoji takes two.
void tst_LinkEdit::editing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys"); // key sequences, separated by blanks
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("resultCursor");
    QTest::addColumn<QString>("selected");

    // The cursor sits between a and b, so typing "xy" gives "axyb" and leaves the cursor after the
    // y, at 3.
    QTest::newRow("typing") << u"ab"_s << 1 << u""_s << u"xy"_s << u"axyb"_s << 3 << u""_s;
    QTest::newRow("backspace") << u"abc"_s << 3 << u"Backspace"_s << u""_s << u"ab"_s << 2 << u""_s;
    QTest::newRow("delete") << u"abc"_s << 0 << u"Del"_s << u""_s << u"bc"_s << 0 << u""_s;
    // The emoji is a surrogate pair. One Right therefore moves from 1 to 3, past both units, and
    // never stops between them.
    QTest::newRow("an emoji is one character")
        << u"a\U0001F600b"_s << 1 << u"Right"_s << u""_s << u"a\U0001F600b"_s << 3 << u""_s;
    QTest::newRow("deleting an emoji")
        << u"a\U0001F600b"_s << 1 << u"Del"_s << u""_s << u"ab"_s << 1 << u""_s;
    QTest::newRow("backspace over an emoji")
        << u"a\U0001F600b"_s << 3 << u"Backspace"_s << u""_s << u"ab"_s << 1 << u""_s;
    // e followed by a combining acute is one grapheme of two units. Right from 0 lands at 2, after
    // the mark.
    QTest::newRow("a letter with its mark")
        << u"e\u0301x"_s << 0 << u"Right"_s << u""_s << u"e\u0301x"_s << 2 << u""_s;
    // After End, Left and Home the cursor is at 0. The typed "<" therefore lands first, and the
    // cursor ends after it, at 1.
    QTest::newRow("home and end") << u"abc"_s << 1 << u"End Left Home"_s << u"<"_s << u"<abc"_s << 1 << u""_s;
    QTest::newRow("select to the start")
        << u"abc"_s << 2 << u"Shift+Home"_s << u""_s << u"abc"_s << 0 << u"ab"_s;
    QTest::newRow("select a word back") << u"http://a.example/path"_s << 21 << u"Ctrl+Shift+Left"_s << u""_s
                                        << u"http://a.example/path"_s << 17 << u"path"_s;
    QTest::newRow("typing replaces the selection")
        << u"abc"_s << 0 << u"Ctrl+A"_s << u"x"_s << u"x"_s << 1 << u""_s;
    // Ctrl+Backspace removes only "bar" back to the slash, which leaves "foo/" with the cursor at
    // 4.
    QTest::newRow("delete a word back")
        << u"foo/bar"_s << 7 << u"Ctrl+Backspace"_s << u""_s << u"foo/"_s << 4 << u""_s;
    // Ctrl+Del from 0 removes "foo" and the blank after it, which leaves "bar".
    QTest::newRow("delete a word on")
        << u"foo bar"_s << 0 << u"Ctrl+Del"_s << u""_s << u"bar"_s << 0 << u""_s;
    // Two Shift+Right from 1 select "bc", and Backspace then removes the selection as a whole,
    // which leaves "ad" with the cursor at 1.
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
    // Chords are split on blanks, and SkipEmptyParts makes an empty column mean no keys at all.
    // Each chord is parsed as the portable text of a QKeySequence, so "Ctrl+Shift+Left" stays one
    // chord.
    for (const QString &key : keys.split(u' ', Qt::SkipEmptyParts))
        QTest::keySequence(m_edit, QKeySequence(key));
    QTest::keyClicks(m_edit, typed);
    QCOMPARE(m_edit->text(), result);
    QCOMPARE(m_edit->cursorPosition(), resultCursor);
    QCOMPARE(m_edit->selectedText(), selected);
}

// Four keystrokes emit textEdited four times, yet a single Undo takes back all four letters. The
// later steps check that edits of other kinds are undone separately.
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
    // The cursor is moved away first, so that the next check proves Undo puts it back itself. It
    // returns to 21, after the 'h' that Backspace had removed and Undo restores.
    m_edit->setCursorPosition(0);
    QTest::keySequence(m_edit, QKeySequence::Undo);
    QCOMPARE(m_edit->text(), u"http://a.example/path"_s);
    QCOMPARE(m_edit->cursorPosition(), 21);
    // The second Undo removes the typed "path". Nothing is left to undo after that, because the
    // setText at the start of the test was never recorded as an edit.
    QTest::keySequence(m_edit, QKeySequence::Undo);
    QCOMPARE(m_edit->text(), u"http://a.example/"_s);
    QVERIFY(!m_edit->isUndoAvailable());
    QVERIFY(m_edit->isRedoAvailable());
    // A new edit ends what could be redone.
    QTest::keyClicks(m_edit, u"x"_s);
    QVERIFY(!m_edit->isRedoAvailable());
}

// Five typed letters give five textChanged and five textEdited signals. The setText adds a sixth
// textChanged but no textEdited, puts the cursor at 17 (the length of the new text) and clears the
// undo history.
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
    // setSelection takes a start and a length, so (7, 9) selects the nine units of "a.example".
    m_edit->setSelection(7, 9);
    QTest::keySequence(m_edit, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), u"a.example"_s);
    QTest::keySequence(m_edit, QKeySequence::Cut);
    QCOMPARE(m_edit->text(), u"http:///?q=1"_s);
    // The cursor is moved to the end so that Paste appends the cut text instead of replacing a
    // selection.
    m_edit->setCursorPosition(int(m_edit->text().size()));
    QTest::keySequence(m_edit, QKeySequence::Paste);
    QCOMPARE(m_edit->text(), u"http:///?q=1a.example"_s);
    // Nothing selected, nothing copied.
    QApplication::clipboard()->setText(u"kept"_s);
    // With no selection, Copy must leave the clipboard as it was. The text "kept" is set
    // beforehand so that an unchanged clipboard can be told apart from an emptied one.
    m_edit->deselect();
    QTest::keySequence(m_edit, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), u"kept"_s);
}

// The menu is looked up as a child of the field, not taken from an exec() result. The test only
// goes on because the menu opens without blocking, which QTRY_VERIFY then waits for. The selected
// "http" is what Paste replaces with "X".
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
    // The lambda captures menu by reference, so after menu is reassigned below it searches the
    // second menu. The names are the object names that QLineEdit's standard context menu gives its
    // actions.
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

    // The second menu is opened after the paste. Undo is now enabled, and Copy is disabled because
    // the paste replaced the selection and left nothing selected.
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
    // Only the rectangle's vertical centre is used, as the y for every click.
    const QRect area = m_edit->cursorRect();
    // This helper moves the cursor in order to measure it. The positions are therefore taken
    // before the clicks, and xOf(9) runs as an argument before its own double click.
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
    // The move carries LeftButton among its held buttons, which is what makes the field extend a
    // selection from the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(x10, area.center().y()),
                     m_edit->mapToGlobal(QPointF(x10, 10)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_edit, &move);
    QTest::mouseRelease(m_edit, Qt::LeftButton, {}, QPoint(x10, area.center().y()));
    QCOMPARE(m_edit->selectedText(), u"://a.e"_s);
}

void tst_LinkEdit::inputMethod()
{
    m_edit->setText(u"http://a.example/?q="_s);
    // This preedit of "ni" has its cursor after its second letter and is not part of text() until
    // it is committed.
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
    // The field's accessible interface must answer with the EditableText role, its value, and text
    // and editable-text interfaces that act on the real field.
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(m_edit);
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(field->text(QAccessible::Value), u"http://a.example/"_s);
    QVERIFY(field->state().editable);
    QAccessibleTextInterface *text = field->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 17);
    QCOMPARE(text->text(7, 16), u"a.example"_s);
    // The first argument is the selection's index, and 7 to 16 is an end-exclusive range covering
    // "a.example".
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
    // After the 's' is inserted at 4, "a.example" spans 8 to 17, so this replacement swaps exactly
    // that host.
    editable->replaceText(8, 17, u"b.example"_s);
    QCOMPARE(m_edit->text(), u"https://b.example/"_s);
    // Deleting the range 4 to 5 removes the inserted 's' again.
    editable->deleteText(4, 5);
    QCOMPARE(m_edit->text(), u"http://b.example/"_s);
}

void tst_LinkEdit::longTextShowsWhereTheCursorIs_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("1 KB") << 1000;
    // Ten million characters is well past the point where laying out the whole text on each paint
    // would be felt.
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
    m_edit->repaint(); // it scrolls as it paints, as QLineEdit does

    // The field's rectangle is shrunk by 2 pixels on each side so that points on the frame do not
    // count as inside.
    const QRect field = m_edit->rect().adjusted(2, 2, -2, -2);
    // Set, it shows its end, cursor included; clicking at its right edge reaches the end.
    QVERIFY(field.contains(m_edit->cursorRect().center()));
    // setText leaves the cursor at the end. The position at the right edge must therefore be
    // within 2 of the length, which shows the view scrolled to the end.
    QVERIFY(m_edit->positionAt(field.right() - 2) >= length - 2);
    // The leftmost visible character must lie among the last 200. That holds only if the view
    // really starts near the end and not at 0.
    QVERIFY(m_edit->positionAt(field.left() + 2) > length - 200);

    QTest::keyClick(m_edit, Qt::Key_Home);
    QCOMPARE(m_edit->cursorPosition(), 0);
    m_edit->repaint();
    QVERIFY(field.contains(m_edit->cursorRect().center()));
    // After Home, one pixel inside the left edge is position 0.
    QCOMPARE(m_edit->positionAt(field.left() + 1), 0);

    // In the middle: what is under the cursor is the text around it.
    m_edit->setCursorPosition(length / 2);
    m_edit->repaint();
    QVERIFY(field.contains(m_edit->cursorRect().center()));
    // With the cursor in the middle, the position under its own rectangle must map back to length
    // / 2, whatever the scroll.
    QCOMPARE(m_edit->positionAt(m_edit->cursorRect().center().x()), length / 2);
    // Key_X without a modifier types a lowercase 'x' at length / 2. That is why the text grows by
    // one and holds 'x' there.
    QTest::keyClick(m_edit, Qt::Key_X);
    QCOMPARE(m_edit->text().size(), length + 1);
    QCOMPARE(m_edit->text().at(length / 2), u'x');
    m_edit->grab(); // paints
}

namespace {

// This is set in main before any test runs. Act reads it to choose between Qt's own mouse events
// and the real pointer driven through Xdotool.
bool onX11 = false;

// What a user and a screen reader can tell of a field after each step.
struct Observed
{
    QString text;
    int cursor = 0;
    // selectionStart is -1 when nothing is selected, as QLineEdit reports it, and both fields are
    // compared on that value.
    int selectionStart = 0;
    QString selected;
    bool undo = false;
    bool redo = false;
    QString clipboard;
    // The primary selection is read only where the clipboard supports one. Elsewhere it stays
    // empty for both fields, so they still compare equal.
    QString primary;
    // This is the cursor rectangle as an input method sees it, which also carries the field's
    // scroll position.
    QRect cursorRect;
    QString accessibleValue;
    // Character boxes for screen readers: the width and height of each, and where each
    // stands from the first one compared.
    QList<QRect> boxes;
};

template <class Field> Observed Observe(Field *field)
{
    field->repaint(); // QLineEdit scrolls as it paints
    Observed seen;
    seen.text = field->text();
    seen.cursor = field->cursorPosition();
    seen.selectionStart = field->selectionStart();
    seen.selected = field->selectedText();
    seen.undo = field->isUndoAvailable();
    seen.redo = field->isRedoAvailable();
    seen.clipboard = QApplication::clipboard()->text();
    if (QApplication::clipboard()->supportsSelection())
        seen.primary = QApplication::clipboard()->text(QClipboard::Selection);
    seen.cursorRect = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
    seen.accessibleValue = face->text(QAccessible::Value);
    QAccessibleTextInterface *text = face->textInterface();
    const int count = text->characterCount();
    // Boxes are taken only for up to 40 characters on either side of the cursor, clipped to the
    // text. With the cursor at 5 in a 20-character text, from is 0 and to is 20.
    const int from = std::max(0, seen.cursor - 40);
    const int to = std::min(count, seen.cursor + 40);
    const QRect first = text->characterRect(from);
    for (int offset = from; offset < to; ++offset) {
        const QRect box = text->characterRect(offset);
        // Each box is made relative to the first one compared. An offset shared by all boxes, such
        // as a scroll or frame, therefore cancels, while sizes and spacing are still compared.
        seen.boxes += QRect(box.x() - first.x(), box.y() - first.y(), box.width(), box.height());
    }
    return seen;
}

// Counts what the pointer did to a field, so that a test waits for X's events to arrive.
class PointerEvents : public QObject
{
public:
    int presses = 0;
    int releases = 0;
    int moves = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The second press of a double click arrives as MouseButtonDblClick, so it is counted as a
        // press as well. Otherwise the wait in press() would never end on a double click.
        presses += event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        releases += event->type() == QEvent::MouseButtonRelease;
        moves += event->type() == QEvent::MouseMove;
        // The filter only counts events and never consumes them, so the field still gets every
        // event.
        return false;
    }
};

// A press, ten moves with the button held and a release, as Qt's own events.
void DragWithQt(QWidget *field, int from, int to, int y)
{
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(from, y));
    for (int i = 1; i <= 10; ++i) {
        // Integer division spreads the ten points evenly and lands exactly on `to` at the tenth.
        // From 150 to -60, the first move is at 150 + (-210 * 1 / 10) = 129.
        const QPoint at(from + (to - from) * i / 10, y);
        QMouseEvent move(QEvent::MouseMove, at, field->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(field, &move);
    }
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(to, y));
}

// Runs one step of a row on a field: keys as Qt delivers them, the mouse through the X
// server where there is one.
template <class Field> bool Act(Field *field, const QString &step)
{
    const int colon = int(step.indexOf(u':'));
    const QString verb = step.left(colon);
    const QString rest = step.mid(colon + 1);
    const QStringList parts = rest.split(u':');
    const int y = field->height() / 2;
    // A missing part reads as 0. For "drag:150:-60", x(0) is 150 and x(1) is -60, which is a point
    // left of the field.
    const auto x = [&parts](int i) { return parts.value(i).toInt(); };
    if (verb == u"k") {
        QTest::keySequence(field, QKeySequence(rest));
    } else if (verb == u"t") {
        QTest::keyClicks(field, rest);
    } else if (verb == u"c") {
        // A character typed by a keyboard layout or a compose key: no key code, only text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, rest);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, rest);
        QApplication::sendEvent(field, &release);
    } else if (verb == u"pos") {
        field->setCursorPosition(x(0));
    } else if (verb == u"sel") {
        // Here the second number is a length. "sel:5:-1" therefore selects one character
        // backwards, leaving the cursor at 4.
        field->setSelection(x(0), x(1));
    } else if (verb == u"clip") {
        QApplication::clipboard()->setText(rest);
    } else if (verb == u"ime") {
        // The preedit's cursor sits at its end, as an input method shows it while letters are
        // being composed.
        QInputMethodEvent composing(rest, {{QInputMethodEvent::Cursor, int(rest.size()), 1, {}}});
        QApplication::sendEvent(field, &composing);
    } else if (verb == u"commit") {
        QInputMethodEvent committed;
        committed.setCommitString(rest);
        QApplication::sendEvent(field, &committed);
    } else if (verb == u"drop") {
        QMimeData data;
        data.setText(parts.value(1));
        const QPoint at(x(0), y);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
        // A drop that the field does not accept counts as a failed step. The same drop on the
        // QLineEdit is accepted or refused in the same way.
        return drop.isAccepted();
    } else if (!onX11) {
        // Without an X server, clicks are Qt's synthetic events, sent straight to the field.
        if (verb == u"click" || verb == u"shiftclick") {
            QTest::mouseClick(field, Qt::LeftButton,
                              verb == u"click" ? Qt::KeyboardModifiers() : Qt::ShiftModifier,
                              QPoint(x(0), y));
        } else if (verb == u"dclick" || verb == u"dcdrag" || verb == u"tclick") {
            QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(x(0), y));
            if (verb == u"tclick")
                QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x(0), y));
            if (verb == u"dcdrag")
                DragWithQt(field, x(0), x(1), y);
        } else if (verb == u"drag") {
            DragWithQt(field, x(0), x(1), y);
        } else {
            return false;
        }
    } else {
        // The real pointer: every event waited for, so that both fields get the same ones.
        PointerEvents seen;
        field->installEventFilter(&seen);
        // xdotool positions are global, so each local x is mapped through the field at mid-height.
        const auto at = [field, y](int localX) {
            const QPoint global = field->mapToGlobal(QPoint(localX, y));
            return QStringList{u"mousemove"_s, QString::number(global.x()), QString::number(global.y())};
        };
        const auto moveTo = [&](int localX) {
            const QPoint global = field->mapToGlobal(QPoint(localX, y));
            // The move is complete only when Qt itself reports the pointer at the new place. A
            // press sent sooner could land at the old position.
            return Xdotool(at(localX)) && QTest::qWaitFor([&] { return QCursor::pos() == global; });
        };
        // Each press and release waits until the filter has counted it, so both fields receive the
        // same sequence of events.
        const auto press = [&] {
            const int before = seen.presses;
            return Xdotool({u"mousedown"_s, u"1"_s})
                   && QTest::qWaitFor([&] { return seen.presses > before; });
        };
        const auto release = [&] {
            const int before = seen.releases;
            return Xdotool({u"mouseup"_s, u"1"_s}) && QTest::qWaitFor([&] { return seen.releases > before; });
        };
        // Each of the ten moves waits for its own MouseMove before the next is sent. Fast moves
        // could otherwise be merged, and the two fields would scroll differently.
        const auto dragTo = [&](int from, int to) {
            for (int i = 1; i <= 10; ++i) {
                const int before = seen.moves;
                if (!Xdotool(at(from + (to - from) * i / 10))
                    || !QTest::qWaitFor([&] { return seen.moves > before; }))
                    return false;
            }
            return true;
        };
        bool done = false;
        if (verb == u"click") {
            done = moveTo(x(0)) && press() && release();

        } else if (verb == u"shiftclick") {
            // Shift is held down through the press and the release, so the click extends the
            // selection.
            done = moveTo(x(0)) && Xdotool({u"keydown"_s, u"shift"_s}) && press() && release()
                   && Xdotool({u"keyup"_s, u"shift"_s});
        } else if (verb == u"dclick" || verb == u"tclick") {
            // One command, so that the clicks come as quickly as a hand's.
            const int before = seen.releases;
            // The repeat count also sets how many releases must arrive before the step is
            // complete.
            const int clicks = verb == u"dclick" ? 2 : 3;
            done = moveTo(x(0))
                   && Xdotool(
                       {u"click"_s, u"--repeat"_s, QString::number(clicks), u"--delay"_s, u"60"_s, u"1"_s})
                   && QTest::qWaitFor([&] { return seen.releases >= before + clicks; });
        } else if (verb == u"dcdrag") {
            // This mirrors the Qt path: a full click, then a second press that is held while the
            // pointer drags.
            done = moveTo(x(0)) && press() && release() && press() && dragTo(x(0), x(1)) && release();
        } else if (verb == u"drag") {
            done = moveTo(x(0)) && press() && dragTo(x(0), x(1)) && release();
        }
        if (!done)
            Xdotool({u"mouseup"_s, u"1"_s}); // no button left held for the next row
        field->removeEventFilter(&seen);
        // Events still queued after the filter is removed are delivered here, before the next
        // Observe reads the field.
        QCoreApplication::processEvents();
        return done;
    }
    return true;
}

// The result holds one observation before the first step plus one after each step. For a row of
// three steps, that is four.
template <class Field>
QList<Observed> Run(Field *field, const QString &text, const QStringList &steps, QString *failedStep)
{
    auto *window = field->window();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        *failedStep = u"the window was never shown"_s;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        *failedStep = u"the window never became active"_s;
    field->setFocus(Qt::OtherFocusReason);
    field->setText(text);
    // Both runs start from the same clipboard and primary selection. Copies and pastes made by the
    // first run then cannot leak into the second run's observations.
    QApplication::clipboard()->setText(u"clip"_s);
    if (QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(u"primary"_s, QClipboard::Selection);
    QList<Observed> seen{Observe(field)};
    for (const QString &step : steps) {
        if (!Act(field, step) && failedStep->isEmpty())
            *failedStep = step;
        seen += Observe(field);
    }
    // The window is hidden so that it cannot take activation or pointer events from the other
    // field's window.
    window->hide();
    return seen;
}

} // namespace

// The field and a stock QLineEdit of the same font and size take the same steps; after
// each, everything a user or a screen reader can observe must be the same.
void tst_LinkEdit::sameAsQLineEdit_data()
{
    // Each row's steps are compared for both fields after every step, so a row needs only its
    // steps and no expected values.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("steps"); // separated by " | "

    const QString link = u"http://shop.example/p?id=1&tag=a-b"_s;
    // Same before, kept the same.
    QTest::newRow("typing and moving")
        << link << u"k:Home | t:x | k:End | t:yz | k:Left | k:Shift+Left | t:q"_s;
    QTest::newRow("words over URL punctuation")
        << link
        << u"k:Home | k:Ctrl+Right | k:Ctrl+Right | k:Ctrl+Right | k:Ctrl+Shift+Right | k:Ctrl+Left"_s;
    // This row holds e with a combining mark, a family emoji joined by zero-width joiners, and a
    // flag made of two regional indicators. Each Right must cross a whole grapheme, as QLineEdit
    // does.
    QTest::newRow("combining marks, emoji, flags")
        << u"e\u0301x\U0001F468\u200D\U0001F469\u200D\U0001F467y\U0001F1EB\U0001F1F7z"_s
        << u"k:Home | k:Right | k:Right | k:Right | k:Right | k:Right | k:Right | k:Backspace | k:Del | k:Ctrl+Z"_s;
    QTest::newRow("clipboard keys")
        << link
        << u"k:Home | k:Shift+Right | k:Shift+Right | k:Ctrl+C | k:Ctrl+X | k:End | k:Ctrl+V | k:Ctrl+Z | k:Ctrl+Y"_s;
    // The text put on the clipboard before typing is what Ctrl+V inserts. The two Undo presses
    // check that the paste and the typing around it are separate steps.
    QTest::newRow("paste is its own undo step")
        << link << u"clip:XY | t:ab | k:Ctrl+V | t:cd | k:Ctrl+Z | k:Ctrl+Z"_s;
    // Three clicks at x 30 must select the whole text.
    QTest::newRow("triple click selects all") << link << u"tclick:30"_s;
    QTest::newRow("click and shift click") << link << u"click:20 | shiftclick:90"_s;
    // 1: dragging past the left edge scrolls on and selects on.
    QTest::newRow("drag past the left edge")
        << (u"http://shop.example/"_s + QString(2000, u'a')) << u"k:End | drag:150:-60"_s;
    // With the text starting at Home, dragging past the right edge must scroll as it selects.
    QTest::newRow("drag past the right edge")
        << (u"http://shop.example/"_s + QString(300, u'b')) << u"k:Home | drag:20:260"_s;
    // 2-4: undo steps.
    QTest::newRow("three backspaces") << link << u"k:Backspace | k:Backspace | k:Backspace | k:Ctrl+Z"_s;
    // Three Delete presses at position 7 eat the start of the host, and Undo and Redo must take
    // them back and bring them again in the same grouping.
    QTest::newRow("three deletes") << link << u"pos:7 | k:Del | k:Del | k:Del | k:Ctrl+Z | k:Ctrl+Y"_s;
    QTest::newRow("retyping all") << link << u"k:Ctrl+A | t:xyz | k:Ctrl+Z | k:Ctrl+Y | k:Ctrl+Z"_s;
    QTest::newRow("retyping a word") << link << u"dclick:50 | t:xyz | k:Ctrl+Z"_s;
    QTest::newRow("typing after moving")
        << u""_s << u"t:abc | k:Left | k:Right | t:d | k:Ctrl+Z | k:Ctrl+Z"_s;
    QTest::newRow("arrows leaving a selection")
        << u"abcd"_s
        << u"pos:1 | k:Shift+Right | k:Shift+Right | k:Right | k:Shift+Left | k:Shift+Left | k:Left"_s;
    QTest::newRow("selection typed over backwards")
        << link << u"pos:10 | k:Shift+Left | k:Shift+Left | t:z | k:Ctrl+Z | k:Ctrl+Y"_s;
    // 5: double clicks.
    for (const QString &text : {u"http://a.example"_s, u"x ?&& y"_s, u"a==b"_s, u"a--b"_s, u"a..b"_s,
                                u"1.2.3"_s, u"12.50"_s, u"o'brien"_s})
        for (int x : {6, 12, 20})
            QTest::addRow("double click %s at %d", qPrintable(text), x) << text << u"dclick:%1"_s.arg(x);
    // A double click right of the last character must select the same word as QLineEdit selects.
    QTest::newRow("double click right of the text") << u"see a.example now"_s << u"dclick:190"_s;
    QTest::newRow("double click and drag") << link << u"dcdrag:60:120"_s;
    QTest::newRow("double click and drag back") << link << u"dcdrag:120:40"_s;
    // 6: characters shown as blanks.
    QTest::newRow("line separator")
        << u"http://a.example/\u2028x?y=1"_s
        << u"k:Home | k:Ctrl+Right | k:Ctrl+Right | k:Ctrl+Right | click:100 | k:Shift+End"_s;
    // Line feeds and a CRLF are shown as blanks, yet word moves and double clicks must still treat
    // them as QLineEdit does.
    QTest::newRow("line feed")
        << u"http://a.example/\nx\r\ny"_s
        << u"k:Home | k:Right | k:Ctrl+Right | k:Ctrl+Right | dclick:40 | k:Shift+Left"_s;
    QTest::newRow("trailing line feed") << u"http://a.example/\n"_s << u"k:Left | k:Ctrl+Left | click:190"_s;
    QTest::newRow("control character") << u"a\u0001b c"_s << u"k:Home | k:Ctrl+Right | k:Shift+End"_s;
    // 7: drops.
    QTest::newRow("drop") << link << u"drop:40:dropped"_s;
    // 8: Ctrl+U and Ctrl+K where the platform binds them.
    QTest::newRow("ctrl+k") << link << u"pos:10 | k:Ctrl+K | k:Ctrl+Z"_s;
    // The row checks whether the platform binds Ctrl+U at all, and whether its effect undoes and
    // redoes the same way.
    QTest::newRow("ctrl+u") << link << u"pos:10 | k:Ctrl+U | k:Ctrl+Z | k:Ctrl+Y"_s;
    // 9: words longer than any stretch of text looked at.
    const QString longWord = u"http://a.example/?t="_s + QString(600, u'A') + u"&u=2"_s;
    // Six hundred letters make one word longer than the 40 characters on each side compared, and
    // longer than the stretches the field looks at.
    QTest::newRow("long word by keys")
        << longWord << u"pos:25 | k:Ctrl+Right | k:Ctrl+Left | k:Ctrl+Left | k:Ctrl+Del"_s;
    QTest::newRow("long word double clicked")
        << longWord << u"k:Home | k:Ctrl+Right | k:Ctrl+Right | k:Ctrl+Right | k:Ctrl+Right | dclick:100"_s;
    // 10: right to left.
    QTest::newRow("right to left")
        << u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"_s
        << u"k:Home | k:Right | k:Right | k:Left | k:End | k:Ctrl+Left | k:Shift+Home | click:150"_s;
    // 11: deleting words with a selection.
    QTest::newRow("ctrl+delete with a selection") << u"abc def ghi"_s << u"sel:4:1 | k:Ctrl+Del | k:Ctrl+Z"_s;
    // sel:4:1 selects the 'd' of "def", so Ctrl+Backspace meets a selection instead of a bare
    // cursor.
    QTest::newRow("ctrl+backspace with a selection")
        << u"abc def ghi"_s << u"sel:4:1 | k:Ctrl+Backspace | k:Ctrl+Z"_s;
    // A backward selection of one character ends with the cursor at 4.
    QTest::newRow("ctrl+backspace with a backward selection")
        << u"abc def ghi"_s << u"sel:5:-1 | k:Ctrl+Backspace | k:Ctrl+Z"_s;
    // 12: format and private-use characters.
    QTest::newRow("joiners, marks and private use")
        << u"ab"_s
        << u"c:\u200D | c:\u200C | c:\u200F | c:\u200B | c:\uE000 | k:Left | k:Left | k:Backspace"_s;
    // 13: modifiers with no shortcut, and keys a line has no use for.
    QTest::newRow("alt and super with a letter") << u"ab"_s << u"k:Alt+Q | k:Meta+Q"_s;
    // Ctrl+Home and Ctrl+End act in a single line as Home and End do, with and without Shift.
    QTest::newRow("ctrl+home and ctrl+end")
        << link << u"pos:9 | k:Ctrl+Home | k:Ctrl+Shift+End | k:Ctrl+End"_s;
    // 14: an input method's pending letters and a click.
    QTest::newRow("composing, then a click") << link << u"ime:ni | click:20 | t:x"_s;
    // The preedit "ni" is replaced by the committed character, and Ctrl+Z must then undo it as
    // QLineEdit does.
    QTest::newRow("composing, then committed") << link << u"ime:ni | commit:\u4F60 | k:Ctrl+Z"_s;
    // 15: scrolling by pixels while typing and moving.
    QTest::newRow("typing past the edge")
        << u""_s << u"t:http://a.example/some/long/path/of/segments?query=value&x=1"_s;
    // Eight word moves back from the end scroll the view left past the field's edge, and End
    // scrolls it back.
    QTest::newRow("moving back past the edge")
        << u"http://a.example/some/long/path/of/segments?query=value&x=1"_s
        << u"k:Ctrl+Left | k:Ctrl+Left | k:Ctrl+Left | k:Ctrl+Left | k:Ctrl+Left | k:Ctrl+Left | k:Ctrl+Left | k:Ctrl+Left | k:Left | k:End"_s;
    // With 6000 x's the text exceeds 4096 units, so this row is compared with the one-pixel
    // tolerance for sliced layout.
    QTest::newRow("a long link sliced")
        << (u"http://a.example/"_s + QString(6000, u'x') + u"/end"_s)
        << u"k:Ctrl+Left | k:Ctrl+Left | k:Left | k:Left | t:ab | k:Home | k:Right | k:Ctrl+Right | k:End | k:Backspace"_s;
}

void tst_LinkEdit::sameAsQLineEdit()
{
    QFETCH(QString, text);
    QFETCH(QString, steps);
    // Steps are separated by " | " rather than a single blank, so a step such as "t:ab cd" may
    // contain spaces.
    const QStringList stepList = steps.split(u" | "_s, Qt::SkipEmptyParts);

    QWidget stockWindow;
    QWidget ownWindow;
    QLineEdit stock(&stockWindow);
    // QLineEdit cuts text at 32767 characters by default. The limit is raised so that long rows
    // give both fields the same text.
    stock.setMaxLength(std::numeric_limits<int>::max());
    brevasto::LinkEdit own(&ownWindow);
    // Apart on the screen: a click on the one soon after the same click on the other would
    // otherwise be taken for their double click.
    stockWindow.setGeometry(100, 100, 240, 40);
    // Both windows are the same size, and both fields have the same geometry inside them, so the
    // same pixel means the same place in each.
    ownWindow.setGeometry(100, 300, 240, 40);
    stock.setGeometry(10, 10, 200, 21);
    own.setGeometry(10, 10, 200, 21);

    QString stockFailed;
    QString ownFailed;
    // The stock field runs first. Its observations are the expectation, and the field's own run is
    // checked against them.
    const QList<Observed> expected = Run(&stock, text, stepList, &stockFailed);
    const QList<Observed> actual = Run(&own, text, stepList, &ownFailed);
    QVERIFY2(stockFailed.isEmpty(), qPrintable(stockFailed));
    QVERIFY2(ownFailed.isEmpty(), qPrintable(ownFailed));
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Observation 0 comes before any step, and observation i comes after step i - 1. That is
        // how a failure message names the step behind it.
        const QString after = i == 0 ? u"at the start"_s : u"after "_s + stepList.at(i - 1);
        const Observed &want = expected.at(i);
        const Observed &got = actual.at(i);
        // The check records a failure with QTest and returns false. The first difference found
        // then ends the whole comparison, and later ones are not reported as consequences of it.
        const auto check = [&after](bool same, const char *what, const QString &got, const QString &want) {
            const QString message =
                u"%1 differs %2: field %3, QLineEdit %4"_s.arg(QLatin1String(what), after, got, want);
            return QTest::qVerify(same, "", qPrintable(message), __FILE__, __LINE__);
        };
        // Past its first few thousand characters the field lays out slices of the text, and
        // a letter of fractional width can put the cursor a pixel from where QLineEdit,
        // adding up every width before it, rounds it to.
        const bool sliced = text.size() > 4096;
        const auto sameRect = [sliced](QRect got, QRect want) {
            return sliced
                       ? got.size() == want.size() && got.y() == want.y() && std::abs(got.x() - want.x()) <= 1
                       : got == want;
        };
        const auto rect = [](QRect r) {
            return u"(%1,%2 %3x%4)"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        // The checks run in order, from text to cursor, selection, undo state, clipboard, primary
        // selection, cursor rectangle and accessible value. The || stops at the first mismatch.
        if (!check(got.text == want.text, "text", got.text, want.text)
            || !check(got.cursor == want.cursor, "cursor", QString::number(got.cursor),
                      QString::number(want.cursor))
            || !check(got.selectionStart == want.selectionStart && got.selected == want.selected, "selection",
                      u"%1 \"%2\""_s.arg(got.selectionStart).arg(got.selected),
                      u"%1 \"%2\""_s.arg(want.selectionStart).arg(want.selected))
            || !check(got.undo == want.undo && got.redo == want.redo, "undo and redo",
                      u"%1 %2"_s.arg(got.undo).arg(got.redo), u"%1 %2"_s.arg(want.undo).arg(want.redo))
            || !check(got.clipboard == want.clipboard, "clipboard", got.clipboard, want.clipboard)
            || !check(got.primary == want.primary, "primary selection", got.primary, want.primary)
            || !check(sameRect(got.cursorRect, want.cursorRect), "cursor rectangle", rect(got.cursorRect),
                      rect(want.cursorRect))
            || !check(got.accessibleValue == want.accessibleValue, "accessible text", got.accessibleValue,
                      want.accessibleValue))
            return;
        // QLineEdit gives a screen reader its character boxes where its text would be
        // unscrolled and without its frame; the field gives them where they are drawn. The
        // boxes' sizes and their places from one another are the same.
        QCOMPARE(got.boxes.size(), want.boxes.size());
        // Every box is compared with the same one-pixel tolerance on x when the text is sliced,
        // and with exact equality otherwise.
        for (int b = 0; b < want.boxes.size(); ++b)
            if (!check(sameRect(got.boxes.at(b), want.boxes.at(b)), "character box", rect(got.boxes.at(b)),
                       rect(want.boxes.at(b))))
                return;
    }
}

void tst_LinkEdit::separatorsHideNothing()
{
    // A separator once hid everything after it and laid out the whole text on every key;
    // bench_window measures what a keystroke costs beside one.
    QString text(5 * 1000 * 1000, u'a');
    // The separator sits in the middle of five million characters, and a line feed near the start
    // adds a second character that is drawn as a blank.
    text[2500 * 1000] = QChar::LineSeparator;
    text[10] = u'\n';
    m_edit->setText(text);
    // The cursor starts three before the separator. Six Right presses, each followed by a paint,
    // cross it as one position and end three past it.
    m_edit->setCursorPosition(2500 * 1000 - 3);
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(m_edit, Qt::Key_Right);
        m_edit->repaint();
    }
    QCOMPARE(m_edit->cursorPosition(), 2500 * 1000 + 3);
    const QRect field = m_edit->rect();
    // After crossing the separator, the cursor must still be inside the visible field.
    QVERIFY(field.contains(m_edit->cursorRect().center()));
    // What lies after it is drawn: a click right of the cursor lands after it.
    QVERIFY(m_edit->positionAt(m_edit->cursorRect().center().x() - 20) < m_edit->cursorPosition());
    // A point 20 pixels left of the cursor must map to a position within 10 characters before the
    // separator. That holds only if the text on both sides of the separator is laid out at its
    // real place.
    QVERIFY(m_edit->positionAt(m_edit->cursorRect().center().x() - 20) > 2500 * 1000 - 10);
}

int main(int argc, char *argv[])
{
    // If a separate X server was asked for, it must be up before anything else, and failing to
    // start it ends the run with status 1.
    OwnXServerIfAsked x11;
    if (!x11.start())
        return 1;
    // This is set before QApplication is built, so Act knows from the first test whether a real
    // pointer exists.
    onX11 = x11.started();
    // The application is built only after the X server has started, since a Qt application on X11
    // connects to its display when it is constructed.
    QApplication app(argc, argv);
    tst_LinkEdit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linkedit.moc"
