// The web links and the page-type choice as a user meets them: the real window on its own
// X server, clicked and typed at through X by xdotool, handing addresses to a browser that
// $BROWSER names, here a script that writes down what it is given.

#include "Application.h"
#include "JpegPicture.h"
#include "Unit1.h"
#include "VirtualDisplay.h"
#include "WebAddresses.h"
#include "WebLinkRows.h"

#include <QClipboard>
#include <QtTest>

namespace {

constexpr int WaitMs = 10000;

QTemporaryDir *workDir = nullptr;

QString OpenedLog()
{
    return workDir->filePath(QStringLiteral("opened.log"));
}

QStringList Opened()
{
    QFile log(OpenedLog());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_WebLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enterRightAfterStart();
    void altHFromTheLinkField();
    void clicks_data();
    void clicks();
    void radioBesideItsCaption();
    void linkFieldWithRealKeysAndSelection();

private:
    void clickAt(QWidget *widget, QPoint at);
    void clickAt(QWidget *widget) { clickAt(widget, QPoint(6, widget->height() / 2)); }
    // A web link touches neither the result area nor the link field.
    void linkLeftTheWindowAlone();

    brevasto::JpegPictureKind m_jpeg;
    QString m_link;
};

void tst_WebLinks::init()
{
    QFile::remove(OpenedLog());
    auto *app = static_cast<brevasto::Application *>(QCoreApplication::instance());
    app->CreateForm(Form1);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    m_link = Form1->Edit2->text();
}

void tst_WebLinks::linkLeftTheWindowAlone()
{
    QCOMPARE(Form1->Memo1->document()->characterCount(), 1);
    QCOMPARE(Form1->Edit2->text(), m_link);
}

void tst_WebLinks::cleanup()
{
    static_cast<brevasto::Application *>(QCoreApplication::instance())->DestroyForms();
    QCOMPARE(Form1, nullptr);
}

void tst_WebLinks::clickAt(QWidget *widget, QPoint local)
{
    const QPoint at = widget->mapToGlobal(local);
    QVERIFY(Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
}

void tst_WebLinks::enterRightAfterStart()
{
    QCOMPARE(QApplication::focusWidget(), Form1->BitBtn1);
    QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(Opened(), QStringList{QString::fromLatin1(brevasto::web::HelpPage)}, WaitMs);
    linkLeftTheWindowAlone();
}

void tst_WebLinks::altHFromTheLinkField()
{
    clickAt(Form1->Edit2);
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Edit2);
    QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("alt+h")}));
    QTRY_COMPARE_WITH_TIMEOUT(Opened(), QStringList{QString::fromLatin1(brevasto::web::HelpPage)}, WaitMs);
    linkLeftTheWindowAlone();
}

void tst_WebLinks::clicks_data()
{
    AddWebLinkRows();
}

void tst_WebLinks::clicks()
{
    QFETCH(QString, name);
    QFETCH(QString, address);

    auto *target = Form1->findChild<QWidget *>(name);
    QVERIFY(target);
    clickAt(target);
    QTRY_COMPARE_WITH_TIMEOUT(Opened(), QStringList{address}, WaitMs);
    clickAt(target);
    QTRY_COMPARE_WITH_TIMEOUT(Opened(), QStringList({address, address}), WaitMs);
    linkLeftTheWindowAlone();
}

void tst_WebLinks::radioBesideItsCaption()
{
    // A real click in the blank right of "Standard Redirect Page", inside the button's
    // rectangle, chooses it; then the arrows walk on through the group and round.
    QRadioButton *standard = Form1->RadioButton2;
    clickAt(standard, QPoint(standard->width() - 10, standard->height() / 2));
    QTRY_VERIFY(standard->isChecked());
    QCOMPARE(QApplication::focusWidget(), standard);
    QVERIFY(Form1->Memo1->toPlainText().startsWith(QStringLiteral("<HTML>")));
    QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Right")}));
    QTRY_VERIFY(Form1->RadioButton3->isChecked());
    QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Right")}));
    QTRY_VERIFY(Form1->RadioButton1->isChecked());
    QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Left")}));
    QTRY_VERIFY(Form1->RadioButton3->isChecked());
    QCOMPARE(QApplication::focusWidget(), Form1->RadioButton3);
    QVERIFY(Opened().isEmpty());
}

void tst_WebLinks::linkFieldWithRealKeysAndSelection()
{
    // Typed by X's keyboard; selected by keys and by a double click
    // into X's primary selection; a middle click puts that selection in.
    clickAt(Form1->Edit2);
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Edit2);
    QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), m_link);
    QVERIFY(Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                     QStringLiteral("http://b.example/cafe?x=1")}));
    QTRY_COMPARE(Form1->Edit2->text(), QStringLiteral("http://b.example/cafe?x=1"));
    QVERIFY(Form1->Memo1->lines().text().contains(QStringLiteral("http://b.example/cafe?x=1")));

    Form1->Edit2->setCursorPosition(12);
    Form1->Edit2->repaint(); // it scrolls to the cursor as it paints, as QLineEdit does
    const QPoint word(Form1->Edit2->cursorRect().center());
    const QPoint at = Form1->Edit2->mapToGlobal(word);
    QVERIFY(Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                     QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("1")}));
    QTRY_COMPARE(Form1->Edit2->selectedText(), QStringLiteral("example"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("example"));

    QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("End")}));
    QTRY_COMPARE(Form1->Edit2->cursorPosition(), int(Form1->Edit2->text().size()));
    Form1->Edit2->repaint();
    const QPoint end = Form1->Edit2->mapToGlobal(Form1->Edit2->cursorRect().center() + QPoint(3, 0));
    QVERIFY(Xdotool({QStringLiteral("mousemove"), QString::number(end.x()), QString::number(end.y()),
                     QStringLiteral("click"), QStringLiteral("2")}));
    QTRY_COMPARE(Form1->Edit2->text(), QStringLiteral("http://b.example/cafe?x=1example"));
}

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    workDir = &dir;
    for (const char *tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed (Debian packages xvfb and xdotool)\n", tool);
            return 1;
        }
    }
    QProcess xvfb;
    QString display;
    if (!dir.isValid() || !StartVirtualDisplay(xvfb, display)) {
        std::fprintf(stderr, "could not start a virtual X server: %s\n", xvfb.readAll().constData());
        return 1;
    }

    const QString browser = dir.filePath(QStringLiteral("browser"));
    QFile script(browser);
    if (!script.open(QIODevice::WriteOnly))
        return 1;
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + OpenedLog().toUtf8() + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("BROWSER", browser.toUtf8());

    brevasto::Application app(argc, argv);
    tst_WebLinks test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int failed = QTest::qExec(&test, argc, argv);
    xvfb.terminate();
    xvfb.waitForFinished(WaitMs);
    return failed;
}

#include "tst_weblinks.moc"
