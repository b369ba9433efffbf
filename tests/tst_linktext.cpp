// The link field's text model, driven without any widget, against QLineEdit driven by the
// same steps: the text, the cursor and the selection after each, and what undo and redo
// bring back.

#include "LinkText.h"

#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using brevasto::LinkText;

namespace {

// One step, as "insert:TEXT", "backspace", "del", "undo", "redo", "left", "right",
// "shift+left", "shift+right", "word+right", "shift+word+left", "home", "shift+end",
// "select:START,LENGTH".
void Apply(const QString &step, LinkText &model, QLineEdit &oracle)
{
    // A "shift+" anywhere in the step marks a selecting move, and the rest of the step, with that
    // prefix taken out, names the action, so "shift+word+right" runs "word+right" with mark set.
    const bool mark = step.contains(u"shift+"_s);
    // remove() edits in place, so the step is copied first to leave the caller's string untouched.
    const QString what = QString(step).remove(u"shift+"_s);
    if (what.startsWith(u"insert:"_s)) {
        // Both "insert:" and "select:" are seven characters long, so mid(7) is the argument that
        // follows the colon.
        model.insert(what.mid(7));
        oracle.insert(what.mid(7));
    } else if (what == u"backspace") {
        model.backspace();
        oracle.backspace();
    } else if (what == u"del") {
        model.del();
        oracle.del();
    } else if (what == u"undo") {
        model.undo();
        oracle.undo();
    } else if (what == u"redo") {
        model.redo();
        oracle.redo();
    } else if (what == u"left") {
        // The model moves by whole graphemes, so a letter with its combining mark, or a surrogate
        // pair, is crossed in one step, as QLineEdit's cursorBackward does.
        model.moveTo(model.graphemeBefore(model.cursor), mark);
        oracle.cursorBackward(mark);
    } else if (what == u"right") {
        model.moveTo(model.graphemeAfter(model.cursor), mark);
        oracle.cursorForward(mark);
    } else if (what == u"word+left") {
        model.moveTo(model.wordBefore(model.cursor), mark);
        oracle.cursorWordBackward(mark);
    } else if (what == u"word+right") {
        model.moveTo(model.wordAfter(model.cursor), mark);
        oracle.cursorWordForward(mark);
    } else if (what == u"home") {
        model.moveTo(0, mark);
        oracle.home(mark);
    } else if (what == u"end") {
        model.moveTo(int(model.text.size()), mark);
        oracle.end(mark);
    } else if (what.startsWith(u"select:"_s)) {
        // For "select:20,-8" this gives start 20 and length -8, a selection running backwards over
        // positions 12 to 20.
        const QStringList numbers = what.mid(7).split(u',');
        bool cursorOnly = false;
        model.setSelection(numbers[0].toInt(), numbers[1].toInt(), cursorOnly);
        oracle.setSelection(numbers[0].toInt(), numbers[1].toInt());
    } else {
        QFAIL(qPrintable(u"unknown step "_s + step));
    }
}

} // namespace

class tst_LinkText : public QObject
{
    Q_OBJECT

private slots:
    void editsAsQLineEdit_data();
    void editsAsQLineEdit();
    void toldOfEveryChange();
};

void tst_LinkText::editsAsQLineEdit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");

    // A link with slashes, a query, an ampersand, equals signs and a fragment gives the word moves
    // punctuation to stop at.
    const QString link = u"https://shop.example/item?id=42&utm_source=news#top"_s;
    QTest::newRow("typing, then undo takes the run back")
        << QString()
        << QStringList{u"insert:h"_s, u"insert:t"_s, u"insert:tps://a"_s, u"undo"_s, u"redo"_s, u"undo"_s};
    // Two backspaces in a row make one undo step, and the left move ends that run, so the first
    // undo takes back only the third backspace and the second undo brings back both earlier ones.
    QTest::newRow("backspaces join, a move separates")
        << link << QStringList{u"end"_s,       u"backspace"_s, u"backspace"_s, u"left"_s,
                               u"backspace"_s, u"undo"_s,      u"undo"_s,      u"redo"_s};
    QTest::newRow("deletes join") << link << QStringList{u"home"_s, u"del"_s, u"del"_s, u"del"_s, u"undo"_s};
    QTest::newRow("words over URL punctuation")
        << link
        << QStringList{
               u"home"_s,      u"word+right"_s, u"word+right"_s, u"shift+word+right"_s, u"shift+word+right"_s,
               u"backspace"_s, u"word+left"_s,  u"undo"_s};
    QTest::newRow("a selection typed over, undone and redone")
        << link << QStringList{u"select:8,12"_s, u"insert:x.example"_s, u"undo"_s, u"redo"_s, u"undo"_s};
    QTest::newRow("a backwards selection deleted with the cursor inside")
        << link << QStringList{u"select:20,-8"_s, u"del"_s, u"undo"_s};
    QTest::newRow("shift extends from the anchor, both ways")
        << link << QStringList{u"select:10,0"_s, u"shift+right"_s, u"shift+right"_s, u"shift+left"_s,
                               u"shift+left"_s,  u"shift+left"_s,  u"shift+home"_s,  u"backspace"_s};
    QTest::newRow("graphemes: a letter and its mark, a pair of surrogates")
        << u"cafe\u0301 \U0001F600x"_s
        << QStringList{u"home"_s, u"right"_s, u"right"_s, u"right"_s,     u"right"_s, u"shift+right"_s,
                       u"del"_s,  u"end"_s,   u"left"_s,  u"backspace"_s, u"undo"_s};
    QTest::newRow("backspace takes a mark alone") << u"e\u0301"_s << QStringList{u"end"_s, u"backspace"_s};
    // Undo with nothing to undo, and redo with nothing to redo, must leave both sides unchanged,
    // with the same availability flags.
    QTest::newRow("undo past the start and redo past the end")
        << QString() << QStringList{u"undo"_s, u"insert:a"_s, u"undo"_s, u"undo"_s, u"redo"_s, u"redo"_s};
}

void tst_LinkText::editsAsQLineEdit()
{
    QFETCH(QString, start);
    QFETCH(QStringList, steps);

    LinkText model;
    model.setText(start);
    QLineEdit oracle;
    oracle.setText(start);
    // std::as_const keeps the range-for from detaching the fetched list.
    for (const QString &step : std::as_const(steps)) {
        Apply(step, model, oracle);
        const QString after = u" after "_s + step;
        QVERIFY2(model.text == oracle.text(),
                 qPrintable(model.text + u" against "_s + oracle.text() + after));
        // Every check runs after every step, so a mismatch is reported at the first step that
        // causes it, and the message names that step.
        QVERIFY2(model.cursor == oracle.cursorPosition(), qPrintable(QString::number(model.cursor) + after));
        QVERIFY2(model.selectedText() == oracle.selectedText(), qPrintable(model.selectedText() + after));
        QVERIFY2(model.isUndoAvailable() == oracle.isUndoAvailable(), qPrintable(after));
        QVERIFY2(model.isRedoAvailable() == oracle.isRedoAvailable(), qPrintable(after));
    }
}

void tst_LinkText::toldOfEveryChange()
{
    // The field lays out a slice of the text and tells screen readers: every change of the
    // text passes through its hooks, with what it replaces.
    LinkText model;
    QString mirror;
    QStringList told;
    // The hook runs before the change, so model.text still holds the characters about to go, and
    // mid(position, removed) records them.
    model.aboutToReplace = [&](int position, int removed, const QString &) {
        told += u"-%1:%2"_s.arg(position).arg(model.text.mid(position, removed));
    };
    // The mirror is built only from what replaced reports, so it ends equal to model.text only if
    // no change skips the hook.
    model.replaced = [&](int position, int removed, const QString &inserted) {
        mirror.replace(position, removed, inserted);
        told += u"+%1:%2"_s.arg(position).arg(inserted);
    };
    // Traced: setText gives -0: +0:abc; insert at the end gives -3: +3:de; moves 1 to 3 select
    // "bc", so backspace gives -1:bc +1:; undo puts "bc" back, giving -1: +1:bc.
    model.setText(u"abc"_s);
    model.insert(u"de"_s);
    // Cursor moves call neither hook, which is why the told list has no entries between the insert
    // and the backspace.
    model.moveTo(1, false);
    model.moveTo(3, true);
    model.backspace();
    model.undo();
    QCOMPARE(mirror, model.text);
    QCOMPARE(told, (QStringList{u"-0:"_s, u"+0:abc"_s, u"-3:"_s, u"+3:de"_s, u"-1:bc"_s, u"+1:"_s, u"-1:"_s,
                                u"+1:bc"_s}));
    // After these changes, textDirty is expected to be set.
    QVERIFY(model.textDirty);
}

QTEST_MAIN(tst_LinkText)
#include "tst_linktext.moc"
