// The program's whole life, lived in this process: start-up, the loop, shutdown, and a
// start-up that fails.

#include "Application.h"
#include "LineBuffer.h"
#include "MessageBox.h"
#include "Picture.h"
#include "Program.h"
#include "Unit1.h"

#include <QtTest>

#include <stdexcept>

// Each test records the message boxes that were asked for and a trail of events, so it can check
// what was shown and in which order against the shutdown steps.
class tst_Program : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void normalLifeAndShutdownOrder();
    void exceptionInAHandlerIsReportedAndTheProgramGoesOn();
    void startupFailure();

private:
    int run(const brevasto::ProgramHooks &hooks);

    QList<brevasto::MessageBoxRequest> m_boxes;
    QStringList m_events;
};

// name and argv are static, so the pointers given to RunProgram stay valid after run returns.
// "tst_program" is also the text the tests expect as caption and module name.
int tst_Program::run(const brevasto::ProgramHooks &hooks)
{
    static char name[] = "tst_program";
    static char *argv[] = {name, nullptr};
    int argc = 1;
    return brevasto::RunProgram(argc, argv, hooks);
}

void tst_Program::init()
{
    m_boxes.clear();
    m_events.clear();
    // The hook shows nothing and answers Ok every time. It records the request and logs "box over
    // a window" if any top-level widget is visible at that moment, and "box" if none is.
    brevasto::SetMessageBoxHook([this](const brevasto::MessageBoxRequest &request) {
        bool windowShown = false;
        for (QWidget *widget : QApplication::topLevelWidgets())
            windowShown = windowShown || widget->isVisible();
        m_events += windowShown ? QStringLiteral("box over a window") : QStringLiteral("box");
        m_boxes += request;
        return QMessageBox::Ok;
    });
}

void tst_Program::cleanup()
{
    // An empty function uninstalls the hook, which captures this fixture's lists, once the test
    // ends.
    brevasto::SetMessageBoxHook({});
}

void tst_Program::normalLifeAndShutdownOrder()
{
    bool sawBanner = false;
    brevasto::ProgramHooks hooks;
    hooks.whenRunning = [&](brevasto::Application &app) {
        QVERIFY(Form1);
        QCOMPARE(app.mainForm(), Form1);
        QVERIFY(Form1->isVisible());
        // The result goes into a flag and is checked after run returns, because a QVERIFY failing
        // inside this lambda only returns from the lambda.
        sawBanner = Form1->Image1->image().size() == QSize(600, 119);
        QVERIFY(Form1->Memo1->toPlainText().isEmpty()); // nothing generated at start
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        // Converted to ARGB32 so pixel() gives full colour values. The 32x32 = 1024 pixels may use
        // at most 16 distinct colours.
        QImage picture = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                colours.insert(picture.pixel(x, y));
        QVERIFY(colours.size() <= 16);
        QCOMPARE(Form1->windowIcon().cacheKey(), icon.cacheKey()); // no icon of its own
        QCOMPARE(QGuiApplication::desktopFileName(),
                 QStringLiteral("io.github.brevasto.brevasto")); // its entry
        // Setting Edit2's text must fill LineBuffer slot 1 at once, without any further action.
        Form1->Edit2->setText(QStringLiteral("http://shop.example/x"));
        QVERIFY(!brevasto::LineBuffer[1].empty());

        // Connected before close so the order in which the objects are destroyed gets logged.
        connect(Form1->Image1, &QObject::destroyed, this,
                [this] { m_events += QStringLiteral("banner gone"); });
        connect(Form1, &QObject::destroyed, this, [this] { m_events += QStringLiteral("Form1 gone"); });
        Form1->close();
    };
    hooks.shutdownStep = [this](const std::string &step) {
        m_events += QString::fromStdString(step);
        // By the "windows" step Form1 must already be null.
        if (step == "windows")
            QCOMPARE(Form1, nullptr);
        if (step == "LineBuffer") {
            // Slots 1 to 15000 must be empty and have a capacity of at most 15, so a string that
            // was only cleared but kept a large buffer fails.
            for (int slot = 1; slot <= 15000; ++slot)
                QVERIFY(brevasto::LineBuffer[slot].empty() && brevasto::LineBuffer[slot].capacity() <= 15);
            // JPEG is still registered at the "LineBuffer" step and gone by the "jpeg" step.
            QVERIFY(brevasto::PictureKinds::IsRegistered(QStringLiteral("jpg")));
        }
        if (step == "jpeg") {
            QVERIFY(!brevasto::PictureKinds::IsRegistered(QStringLiteral("jpg")));
            QVERIFY(!brevasto::PictureKinds::IsRegistered(QStringLiteral("jpeg")));
        }
    };

    QCOMPARE(run(hooks), 0);
    QVERIFY(sawBanner);
    // The window goes with its banner (Qt tells of the window first), then the buffer's
    // texts, then the JPEG kind.
    QCOMPARE(m_events, QStringList({"Form1 gone", "banner gone", "windows", "LineBuffer", "jpeg"}));
    QVERIFY(m_boxes.isEmpty());
}

void tst_Program::exceptionInAHandlerIsReportedAndTheProgramGoesOn()
{
    brevasto::ProgramHooks hooks;
    hooks.whenRunning = [](brevasto::Application &) {
        // The exception is thrown from a handler at 0 ms. The 10 ms timer then shows that the loop
        // keeps running after the error box and can still close normally.
        QTimer::singleShot(0, Form1, [] { throw std::runtime_error("Generation failed"); });
        QTimer::singleShot(10, Form1, [] {
            Form1->Edit2->setText(QStringLiteral("http://shop.example/after"));
            Form1->close();
        });
    };
    QString result;
    hooks.shutdownStep = [&result](const std::string &step) {
        // Slot 1 is read at the "windows" step, before the "LineBuffer" step empties the buffer.
        if (step == "windows")
            result = QString::fromStdString(brevasto::LineBuffer[1]);
    };

    QCOMPARE(run(hooks), 0);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("tst_program"));
    // The box adds a final period to the exception's message.
    QCOMPARE(m_boxes[0].text, QStringLiteral("Generation failed."));
    QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(m_events.first(), QStringLiteral("box over a window"));
    // Slot 1 holds the PHP assignment built from the Edit2 text set after the error.
    QCOMPARE(result, QStringLiteral("<?php $URL=\"http://shop.example/after\";"));
}

void tst_Program::startupFailure()
{
    brevasto::ProgramHooks hooks;
    // Throwing before the main window exists: whenRunning never runs and run returns 1, yet all
    // three shutdown steps still follow the box.
    hooks.beforeMainWindow = [] { throw std::runtime_error("Resources missing"); };
    bool ran = false;
    hooks.whenRunning = [&ran](brevasto::Application &) { ran = true; };
    hooks.shutdownStep = [this](const std::string &step) { m_events += QString::fromStdString(step); };

    QCOMPARE(run(hooks), 1);
    QVERIFY(!ran);
    QCOMPARE(Form1, nullptr);
    QCOMPARE(m_events, QStringList({"box", "windows", "LineBuffer", "jpeg"}));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Erreur d'application"));
    QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(m_boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The text must give the exception's type, the module name, a hex address and then the message
    // with a period.
    const QRegularExpression text(QStringLiteral(
        "^Exception std::runtime_error dans le module tst_program à 0x[0-9a-f]+\\.\\nResources missing\\.$"));
    QVERIFY2(text.match(m_boxes[0].text).hasMatch(), qPrintable(m_boxes[0].text));
}

QTEST_APPLESS_MAIN(tst_Program)
#include "tst_program.moc"
