// The main window as the user meets it: keys typed into the link field, the page read
// back from the result area.

#include "AccessibleFactory.h"
#include "Controls.h"
#include "FileDialog.h"
#include "Fonts.h"
#include "JpegPicture.h"
#include "LinkEdit.h"
#include "Memo.h"
#include "MessageBox.h"
#include "Palettes.h"
#include "Picture.h"
#include "Shell.h"
#include "SystemColours.h"
#include "Unit1.h"
#include "VirtualDisplay.h"
#include "WebAddresses.h"
#include "WebLinkRows.h"
#include "WindowFrame.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the PHP page expected for a link as the program places it: the link sits between the
// quotes of $URL, and each of the four lines ends in CR LF. With an empty link the page is 12 + 4
// + 28 + 9 + 4 = 57 characters, the size deletingEverythingGivesTheEmptyLinkPage checks.
QString Page(const QString &placedLink)
{
    return QStringLiteral("<?php $URL=\"") + placedLink
           + QStringLiteral("\";\r\nheader (\"Location: $URL\");\r\nexit();\r\n?>\r\n");
}

} // namespace

// Each test function drives one freshly built TForm1. init builds and shows it and installs hooks
// that record message boxes and saves instead of showing dialogs, and cleanup deletes it again.
// Only the browser hook, set once in initTestCase, spans all tests.
class tst_Unit1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void geometry_data();
    void geometry();
    void firstView();
    void fitOnScreen_data();
    void fitOnScreen();
    void placedOnTheScreen();
    void picturesAreSharp();
    void captionsFitTheirControls();
    void rightToLeftDesktopKeepsTheDesign();
    void fontsAndColours_data();
    void fontsAndColours();
    void textsReadableInEveryPalette_data();
    void textsReadableInEveryPalette();
    void classicBordersAndFrames();
    void mousePointers();
    void panelsHaveADoubleBevel();
    void bannerIsDecoded();
    void bannerNeedsTheJpegKind();
    void tabCycle_data();
    void tabCycle();
    void arrowsMoveTheCheck_data();
    void arrowsMoveTheCheck();
    void radioTakesClicksOnItsWholeRectangle_data();
    void radioTakesClicksOnItsWholeRectangle();
    void accessibleNames_data();
    void accessibleNames();
    void accessibleGroupsAndPresses();
    void accessibleTree();
    void resultAreaReadsAsText();
    void keyboardEntrySelectsTheField();
    void mouseEntryDoesNotSelect();
    void enterPressesTheFocusedButtonOnly();
    void accessKey_data();
    void accessKey();
    void webLinks_data();
    void webLinks();
    void pasteReplacesTheLink();
    void pasteWithEmptyClipboardChangesNothing();
    void pasteBadInput_data();
    void pasteBadInput();
    void linkProblemIsShown_data();
    void linkProblemIsShown();
    void save_data();
    void save();
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void saveFailureIsReported();
    void saveThroughALinkWritesItsFile();
    void saveCancelledOrNothingToSave();
    void saveAddsTheFiltersExtension_data();
    void saveAddsTheFiltersExtension();
    void saveDialogAddsTheExtension();
    void boxesOpenOverTheWindow();
    void scrollBarsFollowTheClientArea_data();
    void scrollBarsFollowTheClientArea();

    void formCreateWorksOnTheWindowBeingBuilt();
    void startsWithoutPage();
    void firstKeystrokeBuildsThePage();
    void deletingEverythingGivesTheEmptyLinkPage();
    void pageTypes_data();
    void pageTypes();
    void sameLinkSamePage();
    void typedResultIsReplaced();
    void copiedPageIsExact();
    void lineSeparatorsInTheLinkStayInTheirLine();
    void pastedLongLinkIsPlacedWhole();

private:
    // Looks the link field up by object name on each call, so it always refers to the window of
    // the current test; it gives null when no child has that name, which init checks once.
    brevasto::LinkEdit *edit2() const
    {
        return m_form->findChild<brevasto::LinkEdit *>(QStringLiteral("Edit2"));
    }
    // The result area, found by object name like the link field; tests type into it and copy from
    // it as a plain-text edit.
    QPlainTextEdit *memo1() const { return m_form->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")); }
    // Reads the result through the Memo's own lines() rather than toPlainText(), the view the
    // program writes the page into, so line ends compare as CR LF.
    QString result() const { return static_cast<brevasto::Memo *>(memo1())->lines().text(); }

    // Typed lookup by object name, with T defaulting to QWidget. A control that is missing or of
    // another type ends the whole run through qFatal, instead of letting a null pointer crash a
    // later step.
    template <class T = QWidget> T *control(const char *name) const
    {
        auto *found = m_form->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // The window under test: set from Form1 in init and deleted in cleanup, after which Form1 is
    // expected to be null again.
    TForm1 *m_form = nullptr;
    // Owns the JPEG picture kind while a window is built and shown; bannerNeedsTheJpegKind drops
    // it to show the banner then stays undecoded, and cleanup drops it after the window is gone.
    std::unique_ptr<brevasto::JpegPictureKind> m_jpeg;
    // Every address the browser hook was asked to open, in order; init clears it, so each test
    // sees only its own openings.
    QStringList m_opened;
    // Every message box the program asked for in the current test, as recorded by the default hook
    // before it answers Ok.
    QList<brevasto::MessageBoxRequest> m_boxes;
};

// Runs once before all tests. The browser hook captures this, which stays valid for the whole run
// because the test object lives in main until qExec returns.
void tst_Unit1::initTestCase()
{
    // As the program's application object does.
    brevasto::InstallAccessibleFactory();
    brevasto::SetBrowserHook([this](const QString &address) { m_opened += address; });
}

void tst_Unit1::init()
{
    // Both lists are cleared here, before the new window exists, so nothing recorded by an earlier
    // test can satisfy a later comparison.
    m_opened.clear();
    m_boxes.clear();
    // No test may wait on a modal box or dialog: they are answered here unless a test
    // answers them itself.
    brevasto::SetMessageBoxHook([this](const brevasto::MessageBoxRequest &request) {
        m_boxes += request;
        return QMessageBox::Ok;
    });
    // An empty path is what the program takes for a cancelled dialog (see
    // saveCancelledOrNothingToSave), so a test that presses Save without answers of its own writes
    // nothing.
    brevasto::SetSaveFileHook([](const brevasto::SaveFileRequest &) { return QString(); });
    // Made before the window, so the banner can be decoded from JPEG while the window is built.
    m_jpeg = std::make_unique<brevasto::JpegPictureKind>();
    // TForm1 is given the pointer that is to name it and sets it to itself, so Form1 names the new
    // window once this returns; the expression's own result is not kept.
    new TForm1(Form1);
    m_form = Form1;
    m_form->show();
    m_form->activateWindow(); // an X server without a window manager activates nothing itself
    // If the window never becomes active, QVERIFY returns from init and Qt Test skips the test
    // function, so no test runs against an inactive window.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QVERIFY(edit2());
    QVERIFY(memo1());
}

void tst_Unit1::cleanup()
{
    // Deleting the window must clear Form1 through the pointer it was built with; otherwise the
    // next init would start while Form1 still named freed memory.
    delete m_form;
    QCOMPARE(Form1, nullptr);
    // Dropped only after the window is gone, since the window's banner was decoded through it.
    m_jpeg.reset();
}

void tst_Unit1::startsWithoutPage()
{
    // Form1 must name the same window init stored, showing the constructor set it.
    QCOMPARE(Form1, m_form);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Brevasto"));
    // The field starts with the example link, yet no page has been built from it: only an edit
    // builds one.
    QCOMPARE(edit2()->text(), QString::fromLatin1(brevasto::web::ExampleAffiliateLink));
    QVERIFY(m_form->findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->isChecked());
    QVERIFY(!m_form->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->isChecked());
    QVERIFY(!m_form->findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->isChecked());
    // characterCount includes the document's end mark, so 1 means the result area holds no text at
    // all.
    QCOMPARE(memo1()->document()->characterCount(), 1); // nothing but the end mark
}

// FormCreate is called directly on a second window; it must set that window's title and leave
// alone the one Form1 still names.
void tst_Unit1::formCreateWorksOnTheWindowBeingBuilt()
{
    // A second window, built through a reference of its own while Form1 names another.
    TForm1 *other = nullptr;
    // The unique_ptr owns the window; building it sets `other` to the window, and destroying it on
    // reset must put `other` back to null without touching Form1.
    std::unique_ptr<TForm1> window(new TForm1(other));
    QCOMPARE(other, window.get());
    QCOMPARE(Form1, m_form);
    // Each window gets a distinct title first, so the comparisons below show which one FormCreate
    // changed.
    m_form->setWindowTitle(u"untouched"_s);
    window->setWindowTitle(QString());
    window->FormCreate(window.get());
    QCOMPARE(window->windowTitle(), u"Brevasto"_s);
    QCOMPARE(m_form->windowTitle(), u"untouched"_s);
    window.reset();
    QCOMPARE(other, nullptr);
    QCOMPARE(Form1, m_form);
}

// Moving the cursor with End changes no text, so the result stays empty; the first typed character
// is what builds a page.
void tst_Unit1::firstKeystrokeBuildsThePage()
{
    edit2()->setFocus();
    QTest::keyClick(edit2(), Qt::Key_End);
    QCOMPARE(result(), QString());
    QTest::keyClick(edit2(), Qt::Key_X);
    // Key_X without Shift types a lowercase x, so the expected link is the example link with 'x'
    // appended.
    QCOMPARE(result(), Page(QString::fromLatin1(brevasto::web::ExampleAffiliateLink) + 'x'));
}

// Select all then Delete leaves an empty link; an empty link still gives the whole PHP page with
// nothing between the quotes.
void tst_Unit1::deletingEverythingGivesTheEmptyLinkPage()
{
    edit2()->setFocus();
    QTest::keySequence(edit2(), QKeySequence::SelectAll);
    QTest::keyClick(edit2(), Qt::Key_Delete);
    QCOMPARE(edit2()->text(), QString());
    QCOMPARE(result(), Page(QString()));
    QCOMPARE(result().size(), 57);
}

// Each row names the radio button to click and the exact page expected once a Z has been typed at
// the end of the link. The link's & becomes &amp; in both HTML pages, and in the script page each
// ' is also preceded by a backslash inside the replace call.
void tst_Unit1::pageTypes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");

    QTest::newRow("standard")
        << "RadioButton2"
        << "<HTML><HEAD><TITLE>your-web-site</TITLE>\r\n"
           "<META HTTP-EQUIV=\"refresh\" CONTENT=\"0; URL=http://b.example/?a=1&amp;b='2'Z\">\r\n"
           "</HEAD><BODY></BODY></HTML>\r\n";
    QTest::newRow("java")
        << "RadioButton3"
        << "<HTML><HEAD><TITLE>www.brevasto.example</TITLE></HEAD>\r\n"
           "<BODY onLoad=\"document.location.replace('http://b.example/?a=1&amp;b=\\'2\\'Z')\">\r\n"
           "<noscript>\r\n"
           "<CENTER><BR><BR><BR><BR><BR><BR><BR><BR><BR>\r\n"
           "Your browser does not support Javascript - please <a "
           "href=\"http://b.example/?a=1&amp;b='2'Z\">click "
           "here</a> to load the web page\r\n"
           "</CENTER>\r\n"
           "</noscript>\r\n"
           "</BODY></HTML>\r\n";
}

void tst_Unit1::pageTypes()
{
    QFETCH(QString, button);
    QFETCH(QString, page);

    // setText changes the text, so a PHP page is built at once, since RadioButton1 is checked at
    // start; it is kept to compare after switching back.
    edit2()->setText(QStringLiteral("http://b.example/?a=1&b='2'"));
    const QString php = result();
    QVERIFY(php.startsWith(QStringLiteral("<?php")));

    // Choosing a page type rebuilds the result at once from the link as it stands...
    auto *radio = m_form->findChild<QRadioButton *>(button);
    // The click lands 6 pixels in from the left at half height, inside the button's rectangle.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    QVERIFY(radio->isChecked());
    QVERIFY(!m_form->findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->isChecked());
    // remove(u'Z') drops every Z; in the script page the link appears twice, so both placements
    // lose it.
    QCOMPARE(result(), QString(page).remove(u'Z'));

    // ...every edit of the link then builds that type's page...
    edit2()->setFocus();
    // End puts the cursor after the last character so the typed Z is appended rather than
    // inserted.
    QTest::keyClick(edit2(), Qt::Key_End);
    QTest::keyClicks(edit2(), QStringLiteral("Z"));
    QCOMPARE(result(), page);

    // ...and going back to PHP brings back the PHP page.
    QTest::keyClick(edit2(), Qt::Key_Backspace);
    auto *php1 = m_form->findChild<QRadioButton *>(QStringLiteral("RadioButton1"));
    QTest::mouseClick(php1, Qt::LeftButton, {}, QPoint(6, php1->height() / 2));
    QCOMPARE(result(), php);
}

// Typing q, deleting it and typing it again must give the first page exactly: the page depends
// only on the link and the type, not on how the text was reached. The middle result must differ,
// or the final comparison would prove nothing.
void tst_Unit1::sameLinkSamePage()
{
    edit2()->setFocus();
    QTest::keyClick(edit2(), Qt::Key_End);
    QTest::keyClick(edit2(), Qt::Key_Q);
    const QString first = result();
    QTest::keyClick(edit2(), Qt::Key_Backspace);
    QVERIFY(result() != first);
    QTest::keyClick(edit2(), Qt::Key_Q);
    QCOMPARE(result(), first);
}

// Text typed into the result area lasts only until the link changes; then the whole result is
// replaced by the new page and none of the typed text survives.
void tst_Unit1::typedResultIsReplaced()
{
    memo1()->setFocus();
    QTest::keyClicks(memo1(), QStringLiteral("leftover"));
    QTest::keyClick(memo1(), Qt::Key_Return);
    QTest::keyClicks(memo1(), QStringLiteral("text"));
    // Checked first, so the test shows the typed text really was in the result before the link
    // edit.
    QVERIFY(result().contains(QStringLiteral("leftover")));

    edit2()->setFocus();
    // Select all then typing replaces the link; each keystroke rebuilds the page, and only the
    // last one is compared.
    QTest::keySequence(edit2(), QKeySequence::SelectAll);
    QTest::keyClicks(edit2(), QStringLiteral("http://b.example/"));
    QCOMPARE(result(), Page(QStringLiteral("http://b.example/")));
}

void tst_Unit1::copiedPageIsExact()
{
    // A link pasted with no-break spaces around it and a quote inside: the page keeps
    // the no-break spaces and escapes the quote, and copying gives all of it unchanged.
    edit2()->setText(QStringLiteral("\u00A0http://b.example/\"x\u00A0"));
    // The quote inside the link is preceded by a backslash, as it sits within PHP's double-quoted
    // string.
    const QString expected = Page(QStringLiteral("\u00A0http://b.example/\\\"x\u00A0"));
    QCOMPARE(result(), expected);

    memo1()->setFocus();
    // Clearing first means the comparison below can only pass if Copy put the page there.
    QApplication::clipboard()->clear();
    QTest::keySequence(memo1(), QKeySequence::SelectAll);
    QTest::keySequence(memo1(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

void tst_Unit1::lineSeparatorsInTheLinkStayInTheirLine()
{
    // U+2028 would be a line break in the result area, and a cut header line in the
    // saved page: it is written percent-encoded, as a browser would send it.
    edit2()->setText(u"http://b.example/a\u2028b\u2029c"_s);
    // Each separator becomes its three UTF-8 bytes in %XX form: U+2028 gives %E2%80%A8 and U+2029
    // gives %E2%80%A9.
    const QString expected = Page(u"http://b.example/a%E2%80%A8b%E2%80%A9c"_s);
    QCOMPARE(result(), expected);
    // The PHP page has four CR LF line ends, so four lines shows neither separator started a line
    // of its own.
    QCOMPARE(static_cast<brevasto::Memo *>(memo1())->lines().count(), 4);
    memo1()->setFocus();
    QApplication::clipboard()->clear();
    QTest::keySequence(memo1(), QKeySequence::SelectAll);
    QTest::keySequence(memo1(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

void tst_Unit1::pastedLongLinkIsPlacedWhole()
{
    // Far past QLineEdit's default limit of 32767 characters, which would cut it silently.
    const QString link = QStringLiteral("http://shop.example/") + QString(40000, QLatin1Char('a'));
    QApplication::clipboard()->setText(link);
    edit2()->setFocus();
    QTest::keySequence(edit2(), QKeySequence::SelectAll);
    // Pasting through the key sequence goes through the field's own paste, where a length limit
    // would cut the text.
    QTest::keySequence(edit2(), QKeySequence::Paste);
    QCOMPARE(edit2()->text(), link);
    QCOMPARE(result(), Page(link));

    // The whole page leaves the result area as it is, however it is held.
    memo1()->setFocus();
    QApplication::clipboard()->clear();
    QTest::keySequence(memo1(), QKeySequence::SelectAll);
    QTest::keySequence(memo1(), QKeySequence::Copy);
    // The copy is compared with the same page, so the result area held all 40020 characters of the
    // link as well.
    QCOMPARE(QApplication::clipboard()->text(), Page(link));
}

void tst_Unit1::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");

    // Adds one data row named after the control, holding the name, the expected class name, the
    // parent's object name and the rectangle in the parent's coordinates.
    const auto row = [](const char *name, const char *kind, const char *parent, int x, int y, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                            << QString::fromLatin1(parent) << QRect(x, y, w, h);
    };
    // Image1 covers rows 0 to 120 of Client and Panel1 starts at row 120, so the two share one
    // row, where Panel1 lies on top.
    row("Image1", "brevasto::Image", "Client", 1, 0, 600, 121);
    row("Panel1", "brevasto::Panel", "Client", 0, 120, 601, 329);
    row("Label1", "brevasto::Label", "Panel1", 24, 35, 83, 13);
    row("Label2", "brevasto::Label", "Panel1", 24, 64, 72, 13);
    // Panel2 runs from x 491 to 601, one column past Panel1's last column at 600.
    row("Panel2", "brevasto::Panel", "Panel1", 491, 2, 111, 327);
    row("BitBtn1", "QPushButton", "Panel2", 7, 7, 100, 35);
    row("BitBtn2", "QPushButton", "Panel2", 8, 49, 100, 35);
    row("Edit1", "QLineEdit", "Panel1", 112, 32, 361, 21);
    row("Edit2", "brevasto::LinkEdit", "Panel1", 112, 59, 361, 21);
    row("RadioGroup1", "QGroupBox", "Panel1", 24, 84, 449, 93);
    row("RadioButton1", "brevasto::RadioButton", "Panel1", 48, 112, 225, 17);
    row("RadioButton2", "brevasto::RadioButton", "Panel1", 48, 132, 193, 17);
    row("RadioButton3", "brevasto::RadioButton", "Panel1", 48, 152, 113, 17);
    row("BitBtn3", "QPushButton", "Panel1", 372, 289, 100, 35);
    row("GroupBox1", "QGroupBox", "Panel1", 24, 178, 449, 109);
    row("Memo1", "brevasto::Memo", "GroupBox1", 1, 14, 445, 89);
}

void tst_Unit1::geometry()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);

    // The row name is also the object name, so the same string finds the control.
    QWidget *widget = control(name.toLatin1().constData());
    // className() gives the most-derived class with its namespace, so a base-class control of the
    // same name fails here.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), rect);
}

void tst_Unit1::firstView()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Brevasto"));
    // Frame and title bar included, the window stands where and as large as designed,
    // and its client area still shows every control without scroll bars.
    QTRY_COMPARE(m_form->frameGeometry(), QRect(253, 147, 610, 485));
    // 601 x 449 is what Panel1 covers in the client area: 0 + 601 across and 120 + 329 down.
    QVERIFY(m_form->width() >= 601 && m_form->height() >= 449);
    // The Help button has the focus at start; enterPressesTheFocusedButtonOnly relies on it.
    QCOMPARE(QApplication::focusWidget(), control("BitBtn1"));
    QCOMPARE(control<QLineEdit>("Edit1")->text(), QString::fromLatin1(brevasto::web::MakerSite));
    // Cursor at 0, so the field shows the start of the address.
    QCOMPARE(control<QLineEdit>("Edit1")->cursorPosition(), 0);
    QVERIFY(!control<QScrollArea>("ClientArea")->horizontalScrollBar()->isVisible());
    QVERIFY(!control<QScrollArea>("ClientArea")->verticalScrollBar()->isVisible());
    // Panel1 lies above the banner's lowest row, and Panel2 above Panel1's right edge.
    QCOMPARE(control("Client")->childAt(300, 120), control("Panel1"));
    QCOMPARE(control("Panel1")->childAt(600, 100), control("Panel2"));
}

// Each row gives the available screen area and where the designed 610 x 485 frame must go: kept at
// 253,147 while it fits, otherwise pushed inside. Across 862 pixels it moves to 862 − 610 = 252;
// on 640 x 512 to 30,27; below a panel down to y 200; on a screen at −1280 to −610; on an area
// smaller than the window to its top left.
void tst_Unit1::fitOnScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");

    // The designed frame size, which fitOnScreen repeats in its own rectangle.
    const QSize window(610, 485);
    QTest::newRow("fits: as designed") << QRect(0, 0, 1280, 1024) << QPoint(253, 147);
    QTest::newRow("fits exactly") << QRect(0, 0, 863, 632) << QPoint(253, 147);
    QTest::newRow("one pixel short across") << QRect(0, 0, 862, 1024) << QPoint(252, 147);
    QTest::newRow("scaled by two") << QRect(0, 0, 640, 512) << QPoint(30, 27);
    QTest::newRow("a panel at the top") << QRect(0, 200, 1280, 824) << QPoint(253, 200);
    QTest::newRow("a second screen on the left") << QRect(-1280, 0, 1280, 1024) << QPoint(-610, 147);
    QTest::newRow("smaller than the window") << QRect(0, 0, 500, 400) << QPoint(0, 0);
}

void tst_Unit1::fitOnScreen()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, place);

    const QRect designed(QPoint(253, 147), QSize(610, 485));
    const QPoint fitted = brevasto::FitOnScreen(designed, available);
    QCOMPARE(fitted, place);
    // The whole frame can only lie inside the available area when that area is at least as large;
    // the last row cannot meet it and is exempt.
    if (available.width() >= designed.width() && available.height() >= designed.height())
        QVERIFY(available.contains(QRect(fitted, designed.size())));
}

void tst_Unit1::placedOnTheScreen()
{
    // Wherever the screen, the whole window is on it; where the designed place allows
    // that, the window stands there.
    const QRect available = m_form->screen()->availableGeometry();
    // The message prints the frame's place and size when the window is not wholly on the screen.
    QTRY_VERIFY2(available.contains(m_form->frameGeometry()),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(m_form->frameGeometry().x())
                                .arg(m_form->frameGeometry().y())
                                .arg(m_form->frameGeometry().width())
                                .arg(m_form->frameGeometry().height())));
    // Built from the real frame size, which a window manager can make differ from 610 x 485, so
    // the expected place is worked out with the same function the program uses.
    const QRect designed(QPoint(253, 147), m_form->frameGeometry().size());
    QCOMPARE(m_form->frameGeometry().topLeft(), brevasto::FitOnScreen(designed, available));
    if (available.contains(designed))
        QCOMPARE(m_form->frameGeometry().topLeft(), QPoint(253, 147));
}

void tst_Unit1::picturesAreSharp()
{
    // The banner and the Help picture are drawn from the rendering made for the screen's
    // scale: twice the pixels on a screen that scales by two, and the 1x picture at 1x.
    const qreal scale = m_form->devicePixelRatioF();
    // Any scale above 1 takes the @2x files; at exactly 1 the 1x files.
    const bool doubled = scale > 1.0;
    const QImage banner =
        brevasto::PictureKinds::Load(doubled ? u":/resources/banner@2x.jpg"_s : u":/resources/banner.jpg"_s)
            .convertToFormat(QImage::Format_RGB32);
    // The banner is 600 x 119 pixels at 1x and 1200 x 238 at 2x.
    QCOMPARE(banner.size(), QSize(600, 119) * (doubled ? 2 : 1));
    QImage drawn = control("Image1")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Ratio 1 makes size() and pixel() work in device pixels, so both images compare pixel for
    // pixel.
    drawn.setDevicePixelRatio(1.0); // compared pixel for pixel
    // Image1 is 121 pixels high, two rows more than the banner, so only the banner-sized top-left
    // part is compared below.
    QCOMPARE(drawn.size(), QSize(600, 121) * scale);
    QCOMPARE(drawn.copy(QRect(QPoint(), banner.size())), banner);

    QImage help(doubled ? u":/resources/help@2x.png"_s : u":/resources/help.png"_s);
    help.setDevicePixelRatio(1.0);
    auto *button = control<QPushButton>("BitBtn1");
    // The icon is rendered at the button's icon size for the screen's scale, so at 2x it is
    // compared with help@2x.
    QImage icon = button->icon().pixmap(button->iconSize(), scale).toImage();
    icon.setDevicePixelRatio(1.0);
    QCOMPARE(icon.size(), help.size());
    // Premultiplied, so that fully transparent pixels compare equal whatever their colour.
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             help.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

namespace {
// Declared here and defined further down with the other drawing helpers, because this test and
// captionsFitTheirControls use it first.
QRect GroupBoxPart(QGroupBox *group, QStyle::SubControl part);
}

void tst_Unit1::rightToLeftDesktopKeepsTheDesign()
{
    // On a right-to-left desktop (-reverse, or an Arabic or Hebrew locale) the window
    // looks exactly as on any other: never half mirrored.
    const QImage leftToRight = m_form->grab().toImage();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The guard restores left to right when the function returns, also when a QCOMPARE returns
    // early on failure, so later tests do not run reversed.
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    TForm1 *other = nullptr;
    // A second window built after the direction changed; `other` names it, so Form1 still names
    // the init window, and the unique_ptr deletes it on return.
    std::unique_ptr<TForm1> reversed(new TForm1(other));
    reversed->show();
    reversed->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(reversed.get()));
    // The window itself must not have taken on the reversed direction.
    QCOMPARE(reversed->isRightToLeft(), false);
    const QImage shown = reversed->grab().toImage();
    QCOMPARE(shown.size(), leftToRight.size());
    // Whole-image equality: no control moved, mirrored or redrawn differently.
    QVERIFY(shown == leftToRight);
}

void tst_Unit1::captionsFitTheirControls()
{
    // Run again where only a wider family is installed: the one it must then be drawn in.
    const QString expected = qEnvironmentVariable("BREVASTO_EXPECT_FONT");
    if (!expected.isEmpty()) {
        for (const char *name : {"Label1", "RadioButton3", "BitBtn3"})
            QCOMPARE(QFontInfo(control(name)->font()).family(), expected);
    }
    // CaptionsFit is the program's own check; the loops below measure the same thing
    // independently.
    QVERIFY(brevasto::CaptionsFit(m_form));
    // The same, measured plainly: a caption's text against its control's width.
    for (const char *name : {"Label1", "Label2"}) {
        auto *label = control<QLabel>(name);
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(), name);
    }
    for (const char *name : {"RadioButton1", "RadioButton2", "RadioButton3"}) {
        auto *radio = control<QRadioButton>(name);
        // The caption's width plus a fixed 17 pixels must fit the radio button's width.
        QVERIFY2(QFontMetrics(radio->font()).horizontalAdvance(radio->text()) + 13 + 4 <= radio->width(),
                 name);
    }
    for (const char *name : {"BitBtn1", "BitBtn2", "BitBtn3"}) {
        auto *button = control<QPushButton>(name);
        // An icon adds its width plus 4 pixels; a button without an icon adds nothing.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // '&' marks an access key and is not drawn, so it is removed before measuring; the text
        // and icon must fit within the button's width less 6 pixels.
        QVERIFY2(QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove(u'&')) + icon
                     <= button->width() - 6,
                 name);
    }
    for (const char *name : {"RadioGroup1", "GroupBox1"}) {
        auto *group = control<QGroupBox>(name);
        // The label's rectangle as the style places it must end inside the group box.
        QVERIFY2(GroupBoxPart(group, QStyle::SC_GroupBoxLabel).right() < group->width(), name);
    }
    // A caption is narrowed only as far as it must be: three quarters of its width at most.
    for (QWidget *widget : m_form->findChildren<QWidget *>())
        QVERIFY2(widget->font().stretch() == 0 || widget->font().stretch() >= 75,
                 qPrintable(widget->objectName()));
}

// Rows give whether the control is bold, the palette role to check and its colour; role −1 means
// the control keeps the window's text colour.
void tst_Unit1::fontsAndColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");

    const QColor maroon(128, 0, 0);
    for (const char *name : {"Label1", "Label2", "RadioGroup1", "GroupBox1"})
        QTest::newRow(name) << QString::fromLatin1(name) << true << int(QPalette::WindowText) << maroon;
    for (const char *name : {"RadioButton1", "RadioButton2", "RadioButton3", "BitBtn1", "Edit2"})
        QTest::newRow(name) << QString::fromLatin1(name) << false << -1 << QColor();
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << false << int(QPalette::Text) << QColor(Qt::black);
}

void tst_Unit1::fontsAndColours()
{
    QFETCH(QString, name);
    QFETCH(bool, bold);
    QFETCH(int, role);
    QFETCH(QColor, colour);

    QWidget *widget = control(name.toLatin1().constData());
    // Every row also shares the 8-point size and the window's family, checked below.
    QCOMPARE(widget->font().bold(), bold);
    QCOMPARE(widget->font().pointSize(), 8);
    QCOMPARE(widget->font().family(), m_form->font().family());
    // The role column holds an int, since QTest data holds the enum as int; it is turned back into
    // the colour role here.
    if (role >= 0)
        QCOMPARE(widget->palette().color(QPalette::ColorRole(role)), colour);
    else
        QCOMPARE(widget->palette().color(QPalette::WindowText),
                 m_form->palette().color(QPalette::WindowText));
    // The panels' background is white, and so is whatever lies on them.
    QCOMPARE(control("Panel1")->palette().color(QPalette::Window), QColor(Qt::white));
}

namespace {

// Asks the style where a group box's label or frame lies, in the box's own coordinates, with an
// option filled as the box would paint itself: its state, its title and both parts requested.
QRect GroupBoxPart(QGroupBox *group, QStyle::SubControl part)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, part, group);
}

// Asks the style where a part of a radio button lies in its own coordinates:
// SE_RadioButtonIndicator for the circle, SE_RadioButtonContents for the caption,
// SE_RadioButtonClickRect for where it takes clicks.
QRect RadioButtonPart(QRadioButton *radio, QStyle::SubElement part)
{
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    return radio->style()->subElementRect(part, &option, radio);
}

// Where a control's text is drawn, in the window's coordinates: the caption without the
// circle, the frame's label without its line, a field's inside without its border.
QRect TextArea(QWidget *widget)
{
    // Any other control falls through with its whole rectangle.
    QRect area = widget->rect();
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        area = GroupBoxPart(group, QStyle::SC_GroupBoxLabel);
    } else if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        area = RadioButtonPart(radio, QStyle::SE_RadioButtonContents);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // For a push button: a rectangle of the caption's measured width and line height, centred
        // on the button and shifted right by half the icon's width plus gap, as when icon and
        // caption are centred together; with no icon it is centred exactly.
        const QFontMetrics metrics(button->font());
        const int text = metrics.horizontalAdvance(QString(button->text()).remove(u'&'));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        area = QRect(0, 0, text, metrics.height());
        area.moveCenter(button->rect().center() + QPoint(icon / 2, 0));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
        // The viewport's geometry is in the memo's coordinates, so moving it by the memo's place
        // in the window gives the window's coordinates directly.
        return memo->viewport()->geometry().translated(memo->mapTo(widget->window(), QPoint()));
    } else if (qobject_cast<QLineEdit *>(widget) || qobject_cast<brevasto::LinkEdit *>(widget)) {
        // A 3-pixel inset on each side leaves out the field's border.
        area.adjust(3, 3, -3, -3);
    }
    // Every other case is still in the control's own coordinates and is moved to the window's
    // here.
    return area.translated(widget->mapTo(widget->window(), QPoint()));
}

} // namespace

// Rows give a whole application palette and whether it is the designed scheme, for which exact
// colours are checked as well as contrast.
void tst_Unit1::textsReadableInEveryPalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("designed");

    // The classic standard scheme: white panels, black window text.
    QTest::newRow("standard") << MakePalette(QColor(0xd4, 0xd0, 0xc8), Qt::black, Qt::white, Qt::black,
                                             QColor(0x0a, 0x24, 0x6a), Qt::white)
                              << true;
    // Dark themes: light text, and text on a highlight either white or dark.
    QTest::newRow("dark, white highlighted text")
        << MakePalette(QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xee), QColor(0x19, 0x19, 0x19),
                       QColor(0xee, 0xee, 0xee), QColor(0x2a, 0x82, 0xda), QColor(0xfc, 0xfc, 0xfc))
        << false;
    QTest::newRow("dark, dark highlighted text")
        << MakePalette(QColor(0x2d, 0x2d, 0x2d), QColor(0xdd, 0xdd, 0xdd), QColor(0x1e, 0x1e, 0x1e),
                       QColor(0xdd, 0xdd, 0xdd), QColor(0x8a, 0xb4, 0xf8), QColor(0x20, 0x21, 0x24))
        << false;
    QTest::newRow("high contrast") << MakePalette(Qt::black, Qt::white, Qt::black, Qt::white,
                                                  QColor(0x1a, 0xeb, 0xff), Qt::black)
                                   << false;
}

void tst_Unit1::textsReadableInEveryPalette()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, designed);

    const QPalette before = QApplication::palette();
    // Set on the application, so every control gets it the way a theme change reaches it.
    QApplication::setPalette(palette); // as a desktop does when its theme changes
    // A link is set so the result area holds text to measure, the focus is put on Edit1 and
    // pending events run, so the grab shows the repainted state.
    edit2()->setText(u"http://b.example/"_s);
    control("Edit1")->setFocus();
    QCoreApplication::processEvents();
    const QImage shot = m_form->grab().toImage();
    // Restored right after the grab, before any check can return early, so a failing row leaves
    // later rows and tests on the original palette.
    QApplication::setPalette(before);

    for (const char *name : {"Label1", "Label2", "RadioGroup1", "GroupBox1", "RadioButton1", "RadioButton2",
                             "RadioButton3", "BitBtn1", "BitBtn2", "BitBtn3", "Edit1", "Edit2", "Memo1"}) {
        // DrawnColours reads a pair of colours from the shot inside the control's text area, used
        // here as background and text.
        const auto [background, text] = DrawnColours(shot, TextArea(control(name)));
        const qreal contrast = brevasto::ContrastRatio(background, text);
        // On failure the message names the control, both colours and the ratio to two decimals.
        QVERIFY2(contrast >= 4.5,
                 qPrintable(u"%1: %2 on %3, %4:1"_s.arg(QLatin1String(name), text.name(), background.name())
                                .arg(contrast, 0, 'f', 2)));
    }
    // The Help picture, a sign that carries meaning, stands out from its button.
    auto *help = control<QPushButton>("BitBtn1");
    // Icon-sized, centred on the caption's height and ending before it; moveRight sets the last
    // column, so − 1 leaves the 4-pixel gap clear.
    QRect picture(QPoint(), help->iconSize());
    picture.moveCenter(TextArea(help).center());
    picture.moveRight(TextArea(help).left() - 4 - 1); // 4 pixels left of the caption
    const auto [face, sign] = DrawnColours(shot, picture);
    // The background found there must be exactly the palette's button colour.
    QCOMPARE(face.rgb(), palette.color(QPalette::Button).rgb());
    // Shapes need 3:1 against their background, text 4.5:1.
    QVERIFY2(brevasto::ContrastRatio(face, sign) >= 3.0,
             qPrintable(u"the Help picture: %1 on %2"_s.arg(sign.name(), face.name())));
    // So does the circle of a radio button that is not checked, against its panel.
    auto *standard = control<QRadioButton>("RadioButton2");
    // The circle's rectangle from the style, moved from the radio button's coordinates to the
    // window's.
    const QRect circle = RadioButtonPart(standard, QStyle::SE_RadioButtonIndicator)
                             .translated(standard->mapTo(m_form, QPoint()));
    const auto [panelColour, edge] = DrawnColours(shot, circle);
    QVERIFY2(brevasto::ContrastRatio(panelColour, edge) >= 3.0,
             qPrintable(u"the radio circle: %1 on %2"_s.arg(edge.name(), panelColour.name())));
    // The panels take the colour of a field's background, whose lightness follows the
    // theme, the window the button face.
    const QColor panel = palette.color(QPalette::Base);
    // Points 10,250 in Panel1 and 50,200 in Panel2, moved to window coordinates, lie on bare
    // background away from any control.
    QCOMPARE(shot.pixel(control("Panel1")->mapTo(m_form, QPoint(10, 250))), panel.rgb());
    QCOMPARE(shot.pixel(control("Panel2")->mapTo(m_form, QPoint(50, 200))), panel.rgb());
    if (designed) {
        // The standard scheme looks exactly as designed (a thin stroke of text may come
        // out a shade lighter than its colour).
        const auto near = [](const QColor &drawn, const QColor &colour) {
            // Each channel may be up to 8 off the colour.
            return qAbs(drawn.red() - colour.red()) <= 8 && qAbs(drawn.green() - colour.green()) <= 8
                   && qAbs(drawn.blue() - colour.blue()) <= 8;
        };
        for (const char *name : {"Label1", "GroupBox1"})
            QVERIFY2(near(DrawnColours(shot, TextArea(control(name))).second, QColor(128, 0, 0)), name);
        for (const char *name : {"Memo1", "RadioButton2", "Edit2"})
            QVERIFY2(near(DrawnColours(shot, TextArea(control(name))).second, Qt::black), name);
        // Beyond the panel the window's own face shows (where a window manager's frame
        // leaves the designed size; on a bare X server the panel fills the window).
        if (m_form->width() > 603 && m_form->height() > 451)
            QCOMPARE(shot.pixel(m_form->width() - 2, m_form->height() - 2),
                     palette.color(QPalette::Button).rgb());
    }
}

void tst_Unit1::classicBordersAndFrames()
{
    // A sunken border: dark along the top and left, light along the bottom and right.
    const QImage shot = m_form->grab().toImage();
    for (const char *name : {"Edit1", "Edit2", "Memo1"}) {
        QWidget *field = control(name);
        // The field's rectangle in window coordinates, to read the shot of the whole window.
        const QRect r = field->rect().translated(field->mapTo(m_form, QPoint()));
        const QPalette palette = field->palette();
        // The middle of each edge is sampled, away from the corners where the two colours meet.
        const int x = r.left() + r.width() / 2, y = r.top() + r.height() / 2;
        // Outermost row and column at the top and left are Dark, the second row from the top
        // Shadow; the last row and column at the bottom and right are Light.
        QCOMPARE(shot.pixel(x, r.top()), palette.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(r.left(), y), palette.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(x, r.top() + 1), palette.color(QPalette::Shadow).rgb());
        QCOMPARE(shot.pixel(x, r.bottom()), palette.color(QPalette::Light).rgb());
        QCOMPARE(shot.pixel(r.right(), y), palette.color(QPalette::Light).rgb());
        // More than 1.5:1 between the bevel's two colours, so the sunken look shows whatever the
        // palette.
        QVERIFY2(brevasto::ContrastRatio(palette.color(QPalette::Dark), palette.color(QPalette::Light)) > 1.5,
                 name);
    }
    // A frame's caption stands in its line: the line runs through the caption's height,
    // and the result area lies wholly inside the frame's line.
    for (const char *name : {"RadioGroup1", "GroupBox1"}) {
        auto *group = control<QGroupBox>(name);
        const QRect label = GroupBoxPart(group, QStyle::SC_GroupBoxLabel);
        const QRect frame = GroupBoxPart(group, QStyle::SC_GroupBoxFrame);
        // The frame's top lies strictly between the label's top and bottom, so the line runs
        // through the caption.
        QVERIFY2(frame.top() > label.top() && frame.top() < label.bottom(), name);
        const QPoint origin = group->mapTo(m_form, QPoint());
        // The pixel at the middle of the frame's top line must be the Dark colour.
        QCOMPARE(shot.pixel(origin + QPoint(group->width() / 2, frame.top())),
                 group->palette().color(QPalette::Dark).rgb());
        if (group->objectName() == "GroupBox1") {
            const QRect memo = control("Memo1")->geometry();
            // The memo starts more than one pixel below the frame's top line, so it never covers
            // the line, and stays within its other edges.
            QVERIFY(memo.top() > frame.top() + 1 && memo.left() >= frame.left()
                    && memo.right() <= frame.right() && memo.bottom() <= frame.bottom());
        }
    }
}

void tst_Unit1::mousePointers()
{
    // Links show a pointing hand, fields an I-beam.
    for (const char *name : {"Image1", "Label1", "Label2"})
        QVERIFY2(control(name)->cursor().shape() == Qt::PointingHandCursor, name);
    for (const char *name : {"Edit1", "Edit2"})
        QVERIFY2(control(name)->cursor().shape() == Qt::IBeamCursor, name);
    // QPlainTextEdit takes its cursor from its viewport, so that is where the I-beam is checked.
    QCOMPARE(control<QPlainTextEdit>("Memo1")->viewport()->cursor().shape(), Qt::IBeamCursor);
    // Every control that is neither link nor field keeps the arrow.
    for (const char *name : {"Client", "Panel1", "Panel2", "BitBtn1", "BitBtn2", "BitBtn3", "RadioGroup1",
                             "RadioButton1", "RadioButton2", "RadioButton3", "GroupBox1"})
        QVERIFY2(control(name)->cursor().shape() == Qt::ArrowCursor, name);
}

void tst_Unit1::panelsHaveADoubleBevel()
{
    // Raised outside (shadow on the bottom and right), lowered inside (shadow on the top
    // and left); the light lines are the button-highlight colour.
    for (const char *name : {"Panel1", "Panel2"}) {
        QWidget *panel = control(name);
        const QImage image = panel->grab().toImage();
        const QColor light = panel->palette().color(QPalette::Light);
        const QColor shadow = panel->palette().color(QPalette::Dark);
        QVERIFY(light != shadow);
        // x and y 40 sample the middle of the edges, away from the corners where the bevels meet.
        const int w = image.width(), h = image.height(), x = 40, y = 40;
        // The outer ring: light on the top and left, shadow on the bottom.
        QCOMPARE(image.pixel(x, 0), light.rgb());
        QCOMPARE(image.pixel(0, y), light.rgb());
        QCOMPARE(image.pixel(x, h - 1), shadow.rgb());
        // Panel2 lies over Panel1's right edge, so only Panel2 shows its own.
        if (panel->objectName() == "Panel2")
            QCOMPARE(image.pixel(w - 1, y), shadow.rgb());
        // The inner ring, one pixel in: shadow on the top and left, light on the bottom.
        QCOMPARE(image.pixel(x, 1), shadow.rgb());
        QCOMPARE(image.pixel(1, y), shadow.rgb());
        QCOMPARE(image.pixel(x, h - 2), light.rgb());
        if (panel->objectName() == "Panel2")
            QCOMPARE(image.pixel(w - 2, y), light.rgb());
        // 10,250 lies inside both panels (Panel2 is 111 x 327) and clear of their controls.
        QCOMPARE(image.pixel(10, 250), qRgb(255, 255, 255)); // the panel's own background
    }
}

void tst_Unit1::bannerIsDecoded()
{
    // The decoded image, 600 x 119, sampled near its left edge at the top and at the bottom.
    const QImage banner = control<brevasto::Image>("Image1")->image();
    QCOMPARE(banner.size(), QSize(600, 119));
    const QColor top = banner.pixelColor(4, 2);
    const QColor bottom = banner.pixelColor(4, 117);
    // Brown here means red exceeds blue by more than 40 and stays below 160.
    QVERIFY2(top.red() > top.blue() + 40 && top.red() < 160, qPrintable(top.name())); // brown
    // The bottom row sample must be near white, every channel above 230.
    QVERIFY2(bottom.red() > 230 && bottom.green() > 230 && bottom.blue() > 230, qPrintable(bottom.name()));
}

void tst_Unit1::bannerNeedsTheJpegKind()
{
    // The init window is deleted and the JPEG kind dropped before a new window is built, so
    // nothing can decode the banner; m_form then names the new window, which is never shown and
    // which cleanup deletes as usual.
    delete m_form;
    m_jpeg.reset();
    new TForm1(Form1);
    m_form = Form1;
    QVERIFY(control<brevasto::Image>("Image1")->image().isNull());
    // The control still names the resource even though no image came from it.
    QCOMPARE(control<brevasto::Image>("Image1")->picture(), QStringLiteral(":/resources/banner.jpg"));
}

void tst_Unit1::tabCycle_data()
{
    QTest::addColumn<QString>("check");
    QTest::newRow("php") << "RadioButton1";
    QTest::newRow("standard") << "RadioButton2";
    QTest::newRow("java") << "RadioButton3";
}

void tst_Unit1::tabCycle()
{
    QFETCH(QString, check);

    // The click checks the row's button before the focus is put on Help.
    auto *radio = m_form->findChild<QRadioButton *>(check);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    QVERIFY(radio->isChecked());
    control("BitBtn1")->setFocus();

    // Only the checked radio button is a tab stop, so `check` stands in its group's place; the
    // list begins and ends with BitBtn1, showing the cycle closes.
    const QStringList expected{"BitBtn1", "BitBtn2", "Edit1", "Edit2", check, "BitBtn3", "Memo1", "BitBtn1"};
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited += QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);

    QStringList back{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        // Backtab walks the same stops in reverse; reversing the visited list compares it with the
        // same expected list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back += QApplication::focusWidget()->objectName();
    }
    std::reverse(back.begin(), back.end());
    QCOMPARE(back, expected);
}

// Rows give the button checked at the start, the arrow pressed and the button that must end up
// checked and focused.
void tst_Unit1::arrowsMoveTheCheck_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");

    // Left and Up to the previous type, Right and Down to the next, round at the ends.
    QTest::newRow("Down from PHP") << "RadioButton1" << int(Qt::Key_Down) << "RadioButton2";
    QTest::newRow("Right from PHP") << "RadioButton1" << int(Qt::Key_Right) << "RadioButton2";
    QTest::newRow("Right from standard") << "RadioButton2" << int(Qt::Key_Right) << "RadioButton3";
    QTest::newRow("Left from standard") << "RadioButton2" << int(Qt::Key_Left) << "RadioButton1";
    QTest::newRow("Up from java") << "RadioButton3" << int(Qt::Key_Up) << "RadioButton2";
    QTest::newRow("Left from java") << "RadioButton3" << int(Qt::Key_Left) << "RadioButton2";
    QTest::newRow("Down from java") << "RadioButton3" << int(Qt::Key_Down) << "RadioButton1";
    QTest::newRow("Left from PHP") << "RadioButton1" << int(Qt::Key_Left) << "RadioButton3";
    QTest::newRow("Up from PHP") << "RadioButton1" << int(Qt::Key_Up) << "RadioButton3";
}

void tst_Unit1::arrowsMoveTheCheck()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);

    // A link is set first, so a page exists and changes when the type changes.
    edit2()->setText(u"http://b.example/"_s);
    auto *start = control<QRadioButton>(from.toLatin1().constData());
    // Checked and focused directly, so the arrow key goes to it.
    start->setChecked(true);
    start->setFocus();
    const QString before = result();

    // The int column is turned back into a key.
    QTest::keyClick(start, Qt::Key(key));
    auto *target = control<QRadioButton>(to.toLatin1().constData());
    QCOMPARE(QApplication::focusWidget(), target);
    QVERIFY(target->isChecked());
    QVERIFY(!start->isChecked());
    // The result follows the check at once, and the tab stop moves with it.
    QVERIFY(result() != before);
    // The tab stop moved with the check: the new one has StrongFocus, the one left only
    // ClickFocus.
    QCOMPARE(target->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(start->focusPolicy(), Qt::ClickFocus);
}

// Rows give an offset back from the bottom-right corner: RadioButton2, 193 x 17, with (30, 8) is
// clicked at (163, 9).
void tst_Unit1::radioTakesClicksOnItsWholeRectangle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("fromBottomRight");
    // Beside the caption, up to the rectangle's last pixel: all outside the circle and
    // caption that Qt's own radio button takes clicks on.
    QTest::newRow("standard, beside its caption") << "RadioButton2" << QPoint(30, 8);
    QTest::newRow("standard, last pixel") << "RadioButton2" << QPoint(1, 1);
    QTest::newRow("PHP, beside its caption") << "RadioButton1" << QPoint(10, 8);
}

void tst_Unit1::radioTakesClicksOnItsWholeRectangle()
{
    QFETCH(QString, name);
    QFETCH(QPoint, fromBottomRight);

    auto *radio = control<QRadioButton>(name.toLatin1().constData());
    // Another button is checked first, so the click must move the check; it is RadioButton1 only
    // for a row of RadioButton3, so never the same button.
    auto *other = control<QRadioButton>(name == "RadioButton3" ? "RadioButton1" : "RadioButton3");
    other->setChecked(true);
    const QPoint at = QPoint(radio->width(), radio->height()) - fromBottomRight;
    // The point must lie outside the style's click rectangle; otherwise the radio button's own
    // handling would take the click and the test would prove nothing.
    QVERIFY(!RadioButtonPart(radio, QStyle::SE_RadioButtonClickRect).contains(at));
    QTest::mouseClick(radio, Qt::LeftButton, {}, at);
    QVERIFY(radio->isChecked());
    QVERIFY(!other->isChecked());
    QCOMPARE(QApplication::focusWidget(), radio);
    QCOMPARE(radio->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(other->focusPolicy(), Qt::ClickFocus);

    // Outside the rectangle nothing is hit.
    QTest::mouseClick(control("Panel1"), Qt::LeftButton, {}, radio->geometry().topRight() + QPoint(2, 4));
    QVERIFY(radio->isChecked());
}

// Rows give the accessible role as int, the exact spoken name and a text the description must
// contain; the window's row has an empty text, which any description contains, so only its role
// and name are checked.
void tst_Unit1::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("description");

    // Converts an address using its size, so it does not depend on a terminating NUL after it.
    const auto opens = [](std::string_view address) {
        return QString::fromLatin1(address.data(), address.size());
    };
    QTest::newRow("Panel1") << "Panel1" << int(QAccessible::Pane) << "Redirect page"
                            << "page made for the link";
    QTest::newRow("Panel2") << "Panel2" << int(QAccessible::Pane) << "Help and Paste"
                            << "clipboard";
    // A link is named by what it opens, a field by the label before it.
    QTest::newRow("Image1") << "Image1" << int(QAccessible::Link) << "Example affiliate link (banner)"
                            << opens(brevasto::web::ExampleAffiliateLink);
    QTest::newRow("Label1") << "Label1" << int(QAccessible::Link) << "The maker's web site"
                            << opens(brevasto::web::MakerSite);
    QTest::newRow("Label2") << "Label2" << int(QAccessible::Link) << "Example affiliate link"
                            << opens(brevasto::web::ExampleAffiliateLink);
    QTest::newRow("Edit1") << "Edit1" << int(QAccessible::EditableText) << "Your Web Site"
                           << "web site";
    QTest::newRow("Edit2") << "Edit2" << int(QAccessible::EditableText) << "Affiliate Link"
                           << "visitors";
    QTest::newRow("RadioGroup1") << "RadioGroup1" << int(QAccessible::Grouping) << "Type Of Page"
                                 << "kind";
    QTest::newRow("RadioButton1") << "RadioButton1" << int(QAccessible::RadioButton)
                                  << "Php Redirect Page  (Recommended)"
                                  << "PHP";
    QTest::newRow("RadioButton2") << "RadioButton2" << int(QAccessible::RadioButton)
                                  << "Standard Redirect Page"
                                  << "meta refresh";
    QTest::newRow("RadioButton3") << "RadioButton3" << int(QAccessible::RadioButton) << "Java Redirect Page"
                                  << "script";
    QTest::newRow("BitBtn1") << "BitBtn1" << int(QAccessible::Button) << "Help"
                             << opens(brevasto::web::HelpPage);
    QTest::newRow("BitBtn2") << "BitBtn2" << int(QAccessible::Button) << "Paste"
                             << "clipboard";
    QTest::newRow("BitBtn3") << "BitBtn3" << int(QAccessible::Button) << "Save To File"
                             << "file";
    QTest::newRow("GroupBox1") << "GroupBox1" << int(QAccessible::Grouping) << "Results"
                               << "redirect page";
    QTest::newRow("Memo1") << "Memo1" << int(QAccessible::EditableText) << "Results"
                           << "source";
    QTest::newRow("the window") << "TForm1" << int(QAccessible::Window) << "Brevasto"
                                << "";
}

void tst_Unit1::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, spoken);
    QFETCH(QString, description);

    // "TForm1" stands for the window itself, which control() would not find, since findChild
    // searches only below the window.
    QWidget *widget = name == u"TForm1"_s ? m_form : control(name.toLatin1().constData());
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face && face->isValid());
    QCOMPARE(int(face->role()), role);
    QCOMPARE(face->text(QAccessible::Name), spoken);
    // On failure the message prints the whole description.
    QVERIFY2(face->text(QAccessible::Description).contains(description),
             qPrintable(face->text(QAccessible::Description)));
}

namespace {

// The tree below `face` as screen readers walk it, "parent > child" by object name; every
// child's parent is the node it was reached from.
void WalkAccessibleTree(QAccessibleInterface *face, QStringList &edges, QStringList &faults)
{
    // A node without a QObject is named "(none)".
    const QString name = face->object() ? face->object()->objectName() : u"(none)"_s;
    // Each child must be reachable, name this node as its parent, sit at the index it was reached
    // by, be visible and not be a filler of role Client; the walk recurses depth first, so edges
    // come in pre-order.
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        if (!child) {
            faults += name + u": no child "_s + QString::number(i);
            continue;
        }
        const QString childName = child->object() ? child->object()->objectName() : u"(none)"_s;
        edges += name + u" > "_s + childName;
        if (child->parent() != face)
            faults += childName + u": another parent"_s;
        if (face->indexOfChild(child) != i)
            faults += childName + u": another index"_s;
        if (child->state().invisible)
            faults += childName + u": hidden"_s;
        if (child->role() == QAccessible::Client)
            faults += childName + u": a filler"_s;
        WalkAccessibleTree(child, edges, faults);
    }
}

} // namespace

void tst_Unit1::accessibleTree()
{
    // What a screen reader's user meets: the window, a frame named by its title, holding
    // the controls as they are seen, each radio button inside the frame of its group, and
    // nothing that only places controls or is never shown (scroll bars).
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Brevasto"_s);
    QStringList edges, faults;
    // Faults are gathered rather than failing at the first, so one comparison shows all of them.
    WalkAccessibleTree(window, edges, faults);
    QCOMPARE(faults, QStringList());
    // Pre-order: each node's children follow it directly, in the order the controls are seen.
    QCOMPARE(edges, QStringList({
                        u"TForm1 > Image1"_s,
                        u"TForm1 > Panel1"_s,
                        u"Panel1 > Label1"_s,
                        u"Panel1 > Label2"_s,
                        u"Panel1 > Panel2"_s,
                        u"Panel2 > BitBtn1"_s,
                        u"Panel2 > BitBtn2"_s,
                        u"Panel1 > Edit1"_s,
                        u"Panel1 > Edit2"_s,
                        u"Panel1 > RadioGroup1"_s,
                        u"RadioGroup1 > RadioButton1"_s,
                        u"RadioGroup1 > RadioButton2"_s,
                        u"RadioGroup1 > RadioButton3"_s,
                        u"Panel1 > BitBtn3"_s,
                        u"Panel1 > GroupBox1"_s,
                        u"GroupBox1 > Memo1"_s,
                    }));
    // No link shares its name with a field.
    for (const char *link : {"Label1", "Label2", "Image1"})
        for (const char *field : {"Edit1", "Edit2"})
            QVERIFY(QAccessible::queryAccessibleInterface(control(link))->text(QAccessible::Name)
                    != QAccessible::queryAccessibleInterface(control(field))->text(QAccessible::Name));

    // Scroll bars that the window shows when it is made small are not there either: the
    // view follows the focus.
    m_form->resize(300, 200);
    QTRY_VERIFY(control<QScrollArea>("ClientArea")->verticalScrollBar()->isVisible());
    edges.clear();
    WalkAccessibleTree(window, edges, faults);
    QCOMPARE(faults, QStringList());
    // edges is cleared but faults is not, so it must still be empty after both walks; the same 16
    // edges mean no scroll bar became a node.
    QCOMPARE(edges.size(), 16);
}

void tst_Unit1::resultAreaReadsAsText()
{
    // The result area as a screen reader reads and edits it.
    edit2()->setText(u"http://b.example/"_s);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(memo1());
    QAccessibleTextInterface *text = face->textInterface();
    QVERIFY(text);
    // The page has CR LF line ends while the text interface reports single \n, so they are
    // replaced before comparing.
    const QString page = result().replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(text->characterCount(), int(page.size()));
    QCOMPARE(text->text(0, text->characterCount()), page);
    QCOMPARE(face->text(QAccessible::Value), page);
    QVERIFY(face->state().multiLine);
    QVERIFY(face->state().editable);
    QCOMPARE(face->childCount(), 0);

    // Selection 0 from offset 2 to 7, end exclusive, selects page.mid(2, 5): five characters.
    text->setSelection(0, 2, 7);
    QCOMPARE(memo1()->textCursor().selectedText(), page.mid(2, 5));
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(2, 7));
    text->setCursorPosition(4);
    QCOMPARE(text->cursorPosition(), 4);
    // The centre of character 4's rectangle maps back to offset 4, so geometry and offsets agree.
    QCOMPARE(text->offsetAtPoint(text->characterRect(4).center()), 4);
    // Inserting through the editable text interface edits the result area as typing does; the page
    // is not rebuilt.
    face->editableTextInterface()->insertText(0, u"<!-- x -->"_s);
    QVERIFY(result().startsWith(u"<!-- x --><?php"_s));
}

void tst_Unit1::accessibleGroupsAndPresses()
{
    // Each radio button is labelled by the frame it is drawn in, as a member of its group.
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(control("RadioGroup1"));
    for (const char *name : {"RadioButton1", "RadioButton2", "RadioButton3"}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control(name));
        const auto labels = face->relations(QAccessible::Label);
        // relations() gives pairs of interface and relation; some pair must name the group's
        // frame.
        QVERIFY2(
            std::any_of(labels.begin(), labels.end(), [frame](const auto &r) { return r.first == frame; }),
            name);
        QCOMPARE(face->state().checkable, true);
        // The reported state follows the widget's check.
        QCOMPARE(face->state().checked, control<QRadioButton>(name)->isChecked());
    }
    // A field's label labels it.
    const auto editLabels = QAccessible::queryAccessibleInterface(edit2())->relations(QAccessible::Label);
    // Exactly one label relation, Label2's.
    QCOMPARE(editLabels.size(), 1);
    QCOMPARE(editLabels.first().first->object(), control("Label2"));

    // Pressing a link through assistive technology does what a click does.
    for (const char *name : {"Label1", "Label2", "Image1"}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control(name));
        QVERIFY(face->actionInterface());
        QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QCOMPARE(m_opened, QStringList({QString::fromLatin1(brevasto::web::MakerSite),
                                    QString::fromLatin1(brevasto::web::ExampleAffiliateLink),
                                    QString::fromLatin1(brevasto::web::ExampleAffiliateLink)}));
    QAccessibleInterface *java = QAccessible::queryAccessibleInterface(control("RadioButton3"));
    // The press action on a radio button checks it as a click does.
    java->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(control<QRadioButton>("RadioButton3")->isChecked());
    QVERIFY(java->state().checked);
}

void tst_Unit1::keyboardEntrySelectsTheField()
{
    // Entering Edit1 by Tab from Paste must select its whole text, and Tab from Edit1 the whole of
    // Edit2's.
    control("BitBtn2")->setFocus();
    QTest::keyClick(control("BitBtn2"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("Edit1"));
    QCOMPARE(control<QLineEdit>("Edit1")->selectedText(), control<QLineEdit>("Edit1")->text());
    QTest::keyClick(control("Edit1"), Qt::Key_Tab);
    QCOMPARE(edit2()->selectedText(), edit2()->text());
}

void tst_Unit1::mouseEntryDoesNotSelect()
{
    // A click at 40,10 gives the focus without selecting.
    QTest::mouseClick(control("Edit2"), Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(QApplication::focusWidget(), control("Edit2"));
    QVERIFY(!edit2()->hasSelectedText());
}

void tst_Unit1::enterPressesTheFocusedButtonOnly()
{
    // Cleared, so the Paste presses below find nothing to paste and change no link.
    QApplication::clipboard()->clear();
    // Right after start the Help button has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_opened, QStringList{QString::fromLatin1(brevasto::web::HelpPage)});

    // Return and the keypad's Enter are both tried; neither may press Help or any other button
    // from these controls.
    for (const char *name : {"Edit1", "Edit2", "RadioButton1", "BitBtn2", "BitBtn3"}) {
        control(name)->setFocus();
        QTest::keyClick(control(name), Qt::Key_Return);
        QTest::keyClick(control(name), Qt::Key_Enter);
    }
    // Still only the one opening from the Help press.
    QCOMPARE(m_opened.size(), 1);
    // No press changed the link, so still no page.
    QCOMPARE(result(), QString());
    // Only the two presses of Save To File answered, each telling there is no page yet.
    QCOMPARE(m_boxes.size(), 2);
    // Only the first box's icon is checked.
    QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
}

// Rows give the focused control, modifiers, key and whether Help must be pressed; Alt+H works from
// any control, plain H only where the focused control takes no text.
void tst_Unit1::accessKey_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pressesHelp");

    QTest::newRow("Alt+H in the link field") << "Edit2" << int(Qt::AltModifier) << int(Qt::Key_H) << true;
    QTest::newRow("Alt+H in the result area") << "Memo1" << int(Qt::AltModifier) << int(Qt::Key_H) << true;
    QTest::newRow("Alt+H on Paste") << "BitBtn2" << int(Qt::AltModifier) << int(Qt::Key_H) << true;
    QTest::newRow("H on Paste") << "BitBtn2" << int(Qt::NoModifier) << int(Qt::Key_H) << true;
    QTest::newRow("H on Save To File") << "BitBtn3" << int(Qt::NoModifier) << int(Qt::Key_H) << true;
    QTest::newRow("H on a radio button") << "RadioButton1" << int(Qt::NoModifier) << int(Qt::Key_H) << true;
    QTest::newRow("H in the link field") << "Edit2" << int(Qt::NoModifier) << int(Qt::Key_H) << false;
    QTest::newRow("H in the web site field") << "Edit1" << int(Qt::NoModifier) << int(Qt::Key_H) << false;
    QTest::newRow("H in the result area") << "Memo1" << int(Qt::NoModifier) << int(Qt::Key_H) << false;
    QTest::newRow("another letter on Paste") << "BitBtn2" << int(Qt::NoModifier) << int(Qt::Key_P) << false;
}

void tst_Unit1::accessKey()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(bool, pressesHelp);

    QWidget *target = control(focus.toLatin1().constData());
    target->setFocus();
    // End first, so an h typed into the link field lands at its end.
    QTest::keyClick(target, Qt::Key_End);
    const QString link = edit2()->text();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // Alt+H animates the press before it clicks; nothing pending means nothing pressed.
    if (pressesHelp)
        QTRY_COMPARE(m_opened, QStringList{QString::fromLatin1(brevasto::web::HelpPage)});
    // After the animated press the button must be up again.
    QVERIFY(!control<QPushButton>("BitBtn1")->isDown());
    QCOMPARE(m_opened.size(), pressesHelp ? 1 : 0);
    if (focus == "Edit2") {
        // If Help was pressed no h was typed; otherwise the link gains 'h'. The result is empty
        // exactly when no character reached the field, since End alone builds no page.
        QCOMPARE(edit2()->text(), pressesHelp ? link : link + u'h');
        QCOMPARE(result().isEmpty(), pressesHelp);
    } else if (focus != "Memo1") {
        QCOMPARE(result(), QString());
    }
}

void tst_Unit1::webLinks_data()
{
    // The rows come from AddWebLinkRows and fill the name and address columns fetched below.
    AddWebLinkRows();
}

void tst_Unit1::webLinks()
{
    QFETCH(QString, name);
    QFETCH(QString, address);

    // The addresses are fixed, whatever the fields hold.
    control<QLineEdit>("Edit1")->setText(QStringLiteral("http://mine.example"));
    edit2()->setText(QStringLiteral("http://other.example/x"));
    const QString page = result();

    QWidget *target = control(name.toLatin1().constData());
    // Two clicks must open the address twice; no click is dropped.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(m_opened, QStringList({address, address}));
    // Clicking a link leaves the page and the link as they were.
    QCOMPARE(result(), page);
    QCOMPARE(edit2()->text(), QStringLiteral("http://other.example/x"));
}

void tst_Unit1::pasteReplacesTheLink()
{
    // The field keeps the surrounding space and tab, while the page is built from the trimmed
    // link.
    QApplication::clipboard()->setText(QStringLiteral(" http://clip.example/a?b=1\t"));
    // Exactly one textChanged: the paste replaces the link in one step, not by clearing then
    // inserting.
    QSignalSpy changes(edit2(), &brevasto::LinkEdit::textChanged);
    QTest::mouseClick(control("BitBtn2"), Qt::LeftButton);
    // The focus stays on the Paste button.
    QCOMPARE(QApplication::focusWidget(), control("BitBtn2"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(edit2()->text(), QStringLiteral(" http://clip.example/a?b=1\t"));
    QCOMPARE(result(), Page(QStringLiteral("http://clip.example/a?b=1")));
    // The clipboard is only read, never changed.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" http://clip.example/a?b=1\t"));

    // The link it replaced is not lost: Undo brings it back.
    edit2()->setFocus();
    // Undo in the field brings back the link the paste replaced.
    QTest::keySequence(edit2(), QKeySequence::Undo);
    QCOMPARE(edit2()->text(), QString::fromLatin1(brevasto::web::ExampleAffiliateLink));
}

void tst_Unit1::pasteWithEmptyClipboardChangesNothing()
{
    // An empty clipboard gives no signal, keeps the link and builds no page.
    QApplication::clipboard()->clear();
    QSignalSpy changes(edit2(), &brevasto::LinkEdit::textChanged);
    QTest::mouseClick(control("BitBtn2"), Qt::LeftButton);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(edit2()->text(), QString::fromLatin1(brevasto::web::ExampleAffiliateLink));
    QCOMPARE(result(), QString());
}

void tst_Unit1::pasteBadInput_data()
{
    QTest::addColumn<QByteArray>("clipboard"); // the bytes another program offers as text
    QTest::addColumn<QString>("field");        // what the link field then holds
    QTest::addColumn<QString>("placed");       // the link as the PHP page holds it

    // A _ba literal keeps embedded NUL bytes, as its length comes from the literal; the row
    // expects the inner NUL as %00 in the page and the trailing one absent from it.
    QTest::newRow("NUL bytes") << "http://a.example/a\0b\0"_ba << u"http://a.example/a\0b\0"_s
                               << u"http://a.example/a%00b"_s;
    // Another program's broken text: each bad byte reads as U+FFFD, which the page keeps.
    QTest::newRow("invalid UTF-8") << "http://a.example/\xFF\xFE?q=\xC3"_ba
                                   << u"http://a.example/\uFFFD\uFFFD?q=\uFFFD"_s
                                   << u"http://a.example/\uFFFD\uFFFD?q=\uFFFD"_s;
    QTest::newRow("right-to-left text")
        << "http://a.example/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D?q=\xD8\xA7\xE2\x80\xAEx"_ba
        << u"http://a.example/\u05E9\u05DC\u05D5\u05DD?q=\u0627\u202Ex"_s
        << u"http://a.example/\u05E9\u05DC\u05D5\u05DD?q=\u0627\u202Ex"_s;
    QTest::newRow("emoji") << "http://a.example/\xF0\x9F\x98\x80?e=\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"_ba
                           << u"http://a.example/\U0001F600?e=\U0001F44D\U0001F3FD"_s
                           << u"http://a.example/\U0001F600?e=\U0001F44D\U0001F3FD"_s;
    QTest::newRow("line separators") << "http://a.example/a\xE2\x80\xA8"
                                        "b\xE2\x80\xA9"
                                        "c"_ba
                                     << u"http://a.example/a\u2028b\u2029c"_s
                                     << u"http://a.example/a%E2%80%A8b%E2%80%A9c"_s;
    // 20 bytes of prefix plus 10 × 1024 × 1024 = 10,485,760 'a' bytes; all ASCII, so Latin-1 and
    // UTF-8 give the same text and the page holds it unchanged.
    const QByteArray huge = "http://a.example/?q=" + QByteArray(10 * 1024 * 1024, 'a');
    QTest::newRow("10 MB") << huge << QString::fromLatin1(huge) << QString::fromLatin1(huge);
}

void tst_Unit1::pasteBadInput()
{
    QFETCH(QByteArray, clipboard);
    QFETCH(QString, field);
    QFETCH(QString, placed);

    // The clipboard offers exactly these bytes as text/plain; setMimeData takes ownership of the
    // QMimeData, hence new without delete.
    auto *data = new QMimeData;
    data->setData(u"text/plain"_s, clipboard);
    QApplication::clipboard()->setMimeData(data);
    // The Paste button reads the clipboard into the link field.
    QTest::mouseClick(control("BitBtn2"), Qt::LeftButton);
    QCOMPARE(edit2()->text(), field);
    QCOMPARE(result(), Page(placed));

    // What leaves the result area is the page, exactly.
    memo1()->setFocus();
    QApplication::clipboard()->clear();
    QTest::keySequence(memo1(), QKeySequence::SelectAll);
    QTest::keySequence(memo1(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), Page(placed));
}

// Rows give the link, the start of the reason it must show (empty for none) and whether to run
// under a dark palette.
void tst_Unit1::linkProblemIsShown_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("problem"); // the start of the reason, or empty
    QTest::addColumn<bool>("dark");

    QTest::newRow("fine") << u"https://a.co/"_s << QString() << false;
    QTest::newRow("no scheme") << u"www.a.co/x"_s << u"The link has no scheme"_s << false;
    QTest::newRow("no scheme, dark theme") << u"www.a.co/x"_s << u"The link has no scheme"_s << true;
    QTest::newRow("javascript") << u"javascript:x()"_s << u"The link's scheme is javascript:"_s << false;
    QTest::newRow("empty") << QString() << u"The link is empty"_s << false;
}

void tst_Unit1::linkProblemIsShown()
{
    QFETCH(QString, link);
    QFETCH(QString, problem);
    QFETCH(bool, dark);

    const QPalette before = QApplication::palette();
    if (dark) {
        QPalette night = before;
        night.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        night.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(night);
        // QTRY waits until the application palette has reached the field.
        QTRY_COMPARE(edit2()->palette().color(QPalette::Base), QColor(0x1e, 0x1e, 0x1e));
    }
    // Restores the palette on every return, including the early one for a link without a problem
    // and any failure.
    const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
    // The description without any problem, to compare with later.
    const QString plainDescription = edit2()->accessibleDescription();
    edit2()->setText(link);
    // The page is made exactly all the same.
    QCOMPARE(result(), Page(link.trimmed()));

    const QColor base = edit2()->palette().color(QPalette::Base);
    // The reason as it stands below the field for a keyboard user.
    const auto reasonShown = [this] {
        auto *tip = edit2()->findChild<QLabel *>(u"ProblemReason"_s);
        return tip && tip->isVisible() ? tip->text() : QString();
    };
    if (problem.isEmpty()) {
        QCOMPARE(edit2()->toolTip(), QString());
        QCOMPARE(edit2()->problemSign(), nullptr);
        const QImage shown = edit2()->grab().toImage();
        // 6 pixels from the right at half height shows the field's base colour when no sign or
        // tint is drawn.
        QCOMPARE(shown.pixelColor(shown.width() - 6, shown.height() / 2), base); // the designed look
        return;
    }

    // A sign as well as a tint: a shape at the field's right end, the reason its tip.
    QWidget *sign = edit2()->problemSign();
    QVERIFY(sign && sign->isVisible());
    // The sign lies wholly inside the field and reaches within 4 pixels of its right edge.
    QVERIFY(edit2()->rect().contains(sign->geometry()));
    QVERIFY(sign->geometry().right() >= edit2()->width() - 4);
    // The tip is rich text starting with <p> and the escaped reason.
    QVERIFY(edit2()->toolTip().startsWith(u"<p>"_s + problem.toHtmlEscaped()));
    QCOMPARE(sign->toolTip(), edit2()->toolTip());
    QCOMPARE(sign->cursor().shape(), Qt::ArrowCursor);
    const QImage shown = edit2()->grab().toImage();
    // 3 pixels left of the sign at half height, past the end of a short link's text, so the pixel
    // shows the tint.
    const QColor tint = shown.pixelColor(sign->x() - 3, shown.height() / 2); // right of the short link
    QVERIFY(tint != base);
    // A reddish tint, and field text still readable on it at 4.5:1.
    QVERIFY(tint.red() > tint.green());
    QVERIFY(brevasto::ContrastRatio(edit2()->palette().color(QPalette::Text), tint) >= 4.5);
    // Counts the pixels in the sign's rectangle that differ from the tint by 3:1 or more; at least
    // 20 means a shape is drawn there, not just a colour.
    int strokes = 0; // of the sign, standing out from the tint behind it
    for (int y = sign->y(); y <= sign->geometry().bottom(); ++y)
        for (int x = sign->x(); x <= sign->geometry().right(); ++x)
            strokes += brevasto::ContrastRatio(shown.pixelColor(x, y), tint) >= 3.0 ? 1 : 0;
    QVERIFY2(strokes >= 20, qPrintable(QString::number(strokes)));
    // The text stops short of the sign.
    QVERIFY(edit2()->characterRect(0).left() < sign->x());

    // Screen readers hear the reason as a sentence of its own after the description.
    QString sentence = plainDescription;
    if (!sentence.endsWith(u'.'))
        sentence += u'.';
    QCOMPARE(edit2()->accessibleDescription(), sentence + u" Warning: "_s + edit2()->problem());
    QVERIFY(edit2()->problem().endsWith(u'.'));

    // A keyboard user entering the field is shown the reason below it, and it stays there
    // while they type.
    control("Edit1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(control("Edit1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit2());
    QCOMPARE(reasonShown(), edit2()->problem());
    auto *reason = edit2()->findChild<QLabel *>(u"ProblemReason"_s);
    // The label's top is at or below the field's bottom edge in global coordinates.
    QVERIFY(reason->geometry().top() >= edit2()->mapToGlobal(QPoint(0, edit2()->height())).y());
    // The reason's tooltip colours contrast at 4.5:1 or more.
    QVERIFY(brevasto::ContrastRatio(reason->palette().color(QPalette::ToolTipText),
                                    reason->palette().color(QPalette::ToolTipBase))
            >= 4.5);
    // A key in the field keeps the reason shown.
    QTest::keyClick(edit2(), Qt::Key_End);
    QCOMPARE(reasonShown(), edit2()->problem());

    // Mended, the reason and any tip go at once, and the field looks and reads as designed
    // again.
    QTest::keyClick(edit2(), Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(u"https://a.co/"_s);
    const QString oldTip = edit2()->toolTip();
    // A tip is shown as pointing would show it, then the paste comes without any key event that
    // would otherwise close it.
    QToolTip::showText(edit2()->mapToGlobal(QPoint()), oldTip, edit2()); // as when pointed at
    QTRY_VERIFY(QToolTip::isVisible());
    edit2()->paste(); // as the context menu does, with no key to close a tip
    QCOMPARE(edit2()->text(), u"https://a.co/"_s);
    QCOMPARE(reasonShown(), QString());
    // The old tip is either gone or replaced by another text.
    QVERIFY(!QToolTip::isVisible() || QToolTip::text() != oldTip);
    QCOMPARE(edit2()->toolTip(), QString());
    QCOMPARE(edit2()->problemSign(), nullptr);
    QCOMPARE(edit2()->accessibleDescription(), plainDescription);
    const QImage mended = edit2()->grab().toImage();
    // The field's right end shows the base colour again.
    QCOMPARE(mended.pixelColor(mended.width() - 6, mended.height() / 2), base);

    // Broken again while typing: the reason says the new one, never an old one.
    QTest::keyClick(edit2(), Qt::Key_A, Qt::ControlModifier);
    // Each broken link typed in turn must show its own reason.
    QTest::keyClicks(edit2(), u"www.b.co"_s);
    QVERIFY(reasonShown().contains(u"no scheme"_s));
    QTest::keyClick(edit2(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit2(), u"javascript:x"_s);
    QVERIFY(reasonShown().contains(u"javascript:"_s));
    // Leaving the field takes the reason away.
    QTest::keyClick(edit2(), Qt::Key_Tab);
    QCOMPARE(reasonShown(), QString());
}

namespace {

// Answers the save dialog with paths in turn (with the first filter, or `filter` when
// set), and keeps what it was asked.
struct SaveAnswers
{
    // Paths handed out in order, one per save; when none are left the answer is an empty path,
    // which the program takes as cancelled.
    QStringList paths;
    // An empty filter stands for the first one offered.
    QString filter;
    // Every save request the dialog hook received, in order.
    QList<brevasto::SaveFileRequest> asked;
    QList<brevasto::MessageBoxRequest> boxes;
    // The answer given to every message box; Yes replaces an existing file.
    QMessageBox::StandardButton boxAnswer = QMessageBox::Yes;

    // Installs both hooks, capturing this, so the object must stay where it is for as long as a
    // save can be pressed; init installs the default hooks again before the next test.
    SaveAnswers()
    {
        brevasto::SetSaveFileHook([this](const brevasto::SaveFileRequest &request) {
            asked += request;
            return brevasto::SaveFileAnswer(paths.isEmpty() ? QString() : paths.takeFirst(), filter);
        });
        brevasto::SetMessageBoxHook([this](const brevasto::MessageBoxRequest &request) {
            boxes += request;
            return boxAnswer;
        });
    }
};

// Reads a file whole; a file that cannot be opened gives a marker text, which no page compared
// with it equals.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

// Rows give the page type and the file name the dialog must propose for it: go.php for PHP,
// go.html for both HTML kinds.
void tst_Unit1::save_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("php") << "RadioButton1"
                         << "go.php";
    QTest::newRow("standard") << "RadioButton2"
                              << "go.html";
    QTest::newRow("java") << "RadioButton3"
                          << "go.html";
}

void tst_Unit1::save()
{
    QFETCH(QString, type);
    QFETCH(QString, name);

    // Two folders, so the second save's proposal can be told apart from the first; both are
    // removed with their files on return.
    QTemporaryDir first, second;
    SaveAnswers answers;
    answers.paths = {first.filePath(u"a.page"_s), second.filePath(u"b.page"_s)};

    auto *radio = m_form->findChild<QRadioButton *>(type);
    radio->setChecked(true);
    // No-break space, quotes and é, so the saved bytes must be the page in UTF-8.
    edit2()->setText(QStringLiteral("\u00A0http://b.example/?q=\"\u00E9\"&r=1"));
    const QString page = result();
    // The page ends in CR LF, so nothing is added or dropped at its end by saving.
    QVERIFY(page.endsWith(u"\r\n"_s));

    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    QCOMPARE(answers.asked.size(), 1);
    // The first proposal is in the home folder.
    QCOMPARE(answers.asked[0].proposedPath, QDir(QDir::homePath()).filePath(name));
    QCOMPARE(FileBytes(first.filePath(u"a.page"_s)), page.toUtf8());
    // No box: the file was new, so nothing was asked.
    QVERIFY(answers.boxes.isEmpty());

    // Text the user added to the result area is saved with it; the next dialog opens
    // in the folder used last.
    memo1()->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo1(), QStringLiteral("<!-- mine -->"));
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    QCOMPARE(answers.asked.size(), 2);
    // The second proposal is in the folder of the first save.
    QCOMPARE(answers.asked[1].proposedPath, QDir(first.path()).filePath(name));
    QCOMPARE(FileBytes(second.filePath(u"b.page"_s)), (page + u"<!-- mine -->"_s).toUtf8());
    // Saving leaves the result area as it was; it is not rebuilt from the link.
    QCOMPARE(result(), page + u"<!-- mine -->"_s);
}

void tst_Unit1::saveAsksBeforeReplacing_data()
{
    // Rows give the answer to the replace question and whether the old file must then be replaced.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void tst_Unit1::saveAsksBeforeReplacing()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"go.php"_s);
    // A file of the user's own already stands at the path the dialog returns.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("my own page\n");
    old.close();

    SaveAnswers answers;
    answers.paths = {path};
    answers.boxAnswer = QMessageBox::StandardButton(answer);
    edit2()->setText(u"http://b.example/"_s);
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);

    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].icon, QMessageBox::Question);
    QCOMPARE(answers.boxes[0].defaultButton, QMessageBox::No); // Enter keeps the old file
    // The question names the file.
    QVERIFY(answers.boxes[0].text.contains(path));
    QCOMPARE(FileBytes(path), replaced ? Page(u"http://b.example/"_s).toUtf8() : QByteArray("my own page\n"));
    // Only go.php is in the folder, whichever the answer: no other file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"go.php"_s});
}

void tst_Unit1::saveFailureIsReported()
{
    QTemporaryDir dir;
    // A plain file stands where the path needs a folder, so the page cannot be written there.
    QFile blocker(dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const QString path = dir.filePath(u"blocker/go.php"_s);

    SaveAnswers answers;
    answers.paths = {path};
    edit2()->setText(u"http://b.example/"_s);
    const QString page = result();
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);

    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(answers.boxes[0].text.startsWith(u"Could not save "_s + path + u":\n"_s),
             qPrintable(answers.boxes[0].text));
    // Longer than the prefix plus a single '.', so a reason follows the colon and line break.
    QVERIFY(answers.boxes[0].text.size() > (u"Could not save "_s + path + u":\n."_s).size()); // with a reason
    // The result is unchanged and no file besides the blocker was made.
    QCOMPARE(result(), page);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"blocker"_s});
}

void tst_Unit1::saveThroughALinkWritesItsFile()
{
    // A name the user chose that is a symbolic link (a page kept in a repository, say)
    // saves into the file it names and stays a link.
    QTemporaryDir dir;
    const QString real = dir.filePath(u"real.php"_s);
    QFile old(real);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old\n");
    old.close();
    const QString link = dir.filePath(u"go.php"_s);
    // go.php is made a symbolic link to real.php.
    QVERIFY(QFile::link(real, link));

    SaveAnswers answers;
    answers.paths = {link};
    edit2()->setText(u"http://b.example/"_s);
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);

    // One box, the replace question, since go.php exists; the default answer is Yes.
    QCOMPARE(answers.boxes.size(), 1); // replace it? yes
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(FileBytes(real), Page(u"http://b.example/"_s).toUtf8());
    // Hidden files are listed too, so any left beside the two would show; only the link and its
    // file remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({u"go.php"_s, u"real.php"_s}));
}

void tst_Unit1::saveCancelledOrNothingToSave()
{
    SaveAnswers answers;
    // Nothing generated yet: the user is told so, and no dialog opens.
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].icon, QMessageBox::Information);
    QVERIFY(answers.asked.isEmpty());

    // Cancelled: nothing written, nothing said.
    edit2()->setText(u"http://b.example/"_s);
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.boxes.size(), 1);
}

void tst_Unit1::saveAddsTheFiltersExtension_data()
{
    // Rows give the page type, the filter chosen, the name typed and the name the file must get.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("filter"); // chosen in the dialog; empty: the one offered first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");

    // With the first filter, a bare name or one ending in a dot gets the filter's extension; a
    // name already ending in one of its extensions, or with another extension of the user's, is
    // kept.
    QTest::newRow("php, no extension") << "RadioButton1"
                                       << ""
                                       << "mypage"
                                       << "mypage.php";
    QTest::newRow("standard, no extension") << "RadioButton2"
                                            << ""
                                            << "mypage"
                                            << "mypage.html";
    QTest::newRow("java, no extension") << "RadioButton3"
                                        << ""
                                        << "mypage"
                                        << "mypage.html";
    QTest::newRow("a trailing dot") << "RadioButton1"
                                    << ""
                                    << "mypage."
                                    << "mypage.php";
    QTest::newRow("the filter's extension") << "RadioButton1"
                                            << ""
                                            << "mypage.php"
                                            << "mypage.php";
    QTest::newRow("the filter's other extension") << "RadioButton2"
                                                  << ""
                                                  << "mypage.htm"
                                                  << "mypage.htm";
    QTest::newRow("an extension of the user's") << "RadioButton1"
                                                << ""
                                                << "go.v2"
                                                << "go.v2";
    // All files adds nothing, and choosing the HTML filter for a PHP page gives .html.
    QTest::newRow("all files chosen") << "RadioButton1"
                                      << "All files (*)"
                                      << "mypage"
                                      << "mypage";
    QTest::newRow("HTML chosen for a PHP page") << "RadioButton1"
                                                << "HTML pages (*.html *.htm)"
                                                << "mypage"
                                                << "mypage.html";
}

void tst_Unit1::saveAddsTheFiltersExtension()
{
    QFETCH(QString, type);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    QTemporaryDir dir;
    SaveAnswers answers;
    // The same answer twice, so the second save meets the file the first made.
    answers.paths = {dir.filePath(typed), dir.filePath(typed)};
    answers.filter = filter;
    m_form->findChild<QRadioButton *>(type)->setChecked(true);
    edit2()->setText(u"http://b.example/"_s);
    const QString page = result();

    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    // Only the saved name is in the folder, so no file with the typed name exists beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
    QCOMPARE(FileBytes(dir.filePath(saved)), page.toUtf8());
    QVERIFY(answers.boxes.isEmpty());

    // The name with its extension is the one asked about before it is replaced.
    answers.boxAnswer = QMessageBox::No;
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes[0].text.startsWith(dir.filePath(saved) + u" already exists."_s),
             qPrintable(answers.boxes[0].text));
}

void tst_Unit1::saveDialogAddsTheExtension()
{
    QTemporaryDir dir;
    edit2()->setText(u"http://b.example/"_s);
    const QString page = result();
    {
        // A first save into the folder, so that the dialog opens there.
        SaveAnswers answers;
        answers.paths = {dir.filePath(u"first.php"_s)};
        QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    }

    // Qt's own save dialog, as a user fills it in: a bare name typed over the one
    // offered, then Enter.
    brevasto::SetSaveFileHook({});
    QString offered;
    // The click blocks inside the dialog's modal loop, so a timer firing every 10 ms fills in the
    // dialog; it stops after 500 looks, about five seconds.
    QTimer watch;
    int looks = 0;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // fileNameEdit is the object name of the name field in Qt's own widget-based file dialog.
        auto *name = dialog ? dialog->findChild<QLineEdit *>(u"fileNameEdit"_s) : nullptr;
        if ((!name || !name->isVisible()) && ++looks < 500)
            return;
        watch.stop();
        if (!name)
            return;
        offered = name->text();
        // Select all, so the typed name replaces the one offered.
        name->selectAll();
        QTest::keyClicks(name, u"mypage"_s);
        QTest::keyClick(name, Qt::Key_Return);
    });
    watch.start(10);
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton);
    watch.stop();

    // The PHP type is checked, so the offered name is go.php.
    QCOMPARE(offered, u"go.php"_s);
    // The dialog opened in the folder of the first save and the bare name got .php.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({u"first.php"_s, u"mypage.php"_s}));
    QCOMPARE(FileBytes(dir.filePath(u"mypage.php"_s)), page.toUtf8());
}

void tst_Unit1::boxesOpenOverTheWindow()
{
    // A real box, not answered by a hook: it opens over the window, modal to it.
    brevasto::SetMessageBoxHook({});
    bool seen = false;
    QWidget *seenParent = nullptr;
    QRect seenGeometry;
    Qt::WindowModality seenModality = Qt::NonModal;
    QTimer watch;
    int looks = 0;
    // Polls for the box the same way as the file dialog above.
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if ((!box || !box->isVisible()) && ++looks < 500)
            return;
        watch.stop();
        if (!box)
            return;
        seen = true;
        seenParent = box->parentWidget();
        seenGeometry = box->frameGeometry();
        seenModality = box->windowModality();
        // Clicking Ok ends the box's modal loop, so the mouseClick below returns.
        box->button(QMessageBox::Ok)->click();
    });
    watch.start(10);
    QTest::mouseClick(control("BitBtn3"), Qt::LeftButton); // nothing to save yet: a box says so
    watch.stop();

    QVERIFY2(seen, "no box was shown");
    // The box's parent is the window, modal to the window alone, and centred within its frame.
    QCOMPARE(seenParent, m_form);
    QCOMPARE(seenModality, Qt::WindowModal);
    QVERIFY2(m_form->frameGeometry().contains(seenGeometry.center()),
             qPrintable(u"box at %1,%2 %3x%4"_s.arg(seenGeometry.x())
                            .arg(seenGeometry.y())
                            .arg(seenGeometry.width())
                            .arg(seenGeometry.height())));
}

void tst_Unit1::scrollBarsFollowTheClientArea_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");

    // Rows give the size to resize to and which scroll bars must show; 601 x 449 fits exactly, one
    // pixel less across or down shows that bar.
    QTest::newRow("designed") << QSize(610, 485) << false << false;
    QTest::newRow("exactly the controls") << QSize(601, 449) << false << false;
    QTest::newRow("larger") << QSize(900, 700) << false << false;
    QTest::newRow("one pixel narrower") << QSize(600, 485) << true << false;
    QTest::newRow("one pixel lower") << QSize(700, 448) << false << true;
    QTest::newRow("smaller both ways") << QSize(400, 300) << true << true;
}

void tst_Unit1::scrollBarsFollowTheClientArea()
{
    QFETCH(QSize, client);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);

    auto *area = control<QScrollArea>("ClientArea");
    // resize sets the size without the frame.
    m_form->resize(client);
    QTRY_COMPARE(m_form->size(), client);
    QTRY_COMPARE(area->horizontalScrollBar()->isVisible(), horizontal);
    QTRY_COMPARE(area->verticalScrollBar()->isVisible(), vertical);

    // Resizing moves no control; scrolling moves all of them together.
    QCOMPARE(control("Panel1")->geometry(), QRect(0, 120, 601, 329));
    const QPoint banner = control("Image1")->mapTo(m_form, QPoint());
    const QPoint memo = control("Memo1")->mapTo(m_form, QPoint());
    // Scrolling both bars to their maximum moves every control by the same shift.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QPoint shift(-area->horizontalScrollBar()->value(), -area->verticalScrollBar()->value());
    // The shift is zero exactly when no bar is shown.
    QCOMPARE(shift.isNull(), !horizontal && !vertical);
    QCOMPARE(control("Image1")->mapTo(m_form, QPoint()), banner + shift);
    QCOMPARE(control("Memo1")->mapTo(m_form, QPoint()), memo + shift);
}

int main(int argc, char *argv[])
{
    // Offscreen by default; with BREVASTO_ON_X11 set, on an X server of its own, as users
    // see the window.
    OwnXServerIfAsked x11;
    // If the server cannot be started the run ends with exit code 1, before QApplication exists.
    if (!x11.start())
        return 1;
    QApplication app(argc, argv);
    // 8 points at 96 dpi is 8 × 96 / 72 = 10.67, drawn as 11 pixels.
    app.setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN does: 8 points are 11 pixels
    // The test object lives on main's stack until qExec returns, so the hooks that capture it stay
    // valid for the whole run.
    tst_Unit1 test;
    // Records the source folder, so Qt Test can find test data relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1.moc"
