// The window on Wayland alone, as on a desktop without an X server: a headless Weston
// compositor of its own, and no DISPLAY at all.

#include "Application.h"
#include "BatchWindow.h"
#include "Files.h"
#include "JpegPicture.h"
#include "Unit1.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int WaitMs = 10000;

// Starts Weston's headless back end on a socket of its own in `runtime`.
bool StartCompositor(QProcess &weston, const QString &runtime, const QString &socket)
{
    weston.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    weston.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    weston.setProcessEnvironment(environment);
    weston.start(QStringLiteral("weston"),
                 {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket,
                  QStringLiteral("--width=1280"), QStringLiteral("--height=1024"),
                  QStringLiteral("--idle-time=0")});
    if (!weston.waitForStarted(WaitMs))
        return false;
    QDeadlineTimer deadline(WaitMs);
    const QString path = runtime + u'/' + socket;
    while (!deadline.hasExpired() && weston.state() == QProcess::Running && !QFile::exists(path))
        weston.waitForFinished(50);
    return weston.state() == QProcess::Running && QFile::exists(path);
}

} // namespace

class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void windowOpensOnWayland();
    void batchWindowOpensOnWayland();

private:
    brevasto::JpegPictureKind m_jpeg;
};

void tst_Wayland::windowOpensOnWayland()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    // The platform was chosen for this process only, not for the browsers it starts.
    QVERIFY(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));

    auto *app = static_cast<brevasto::Application *>(QCoreApplication::instance());
    app->CreateForm(Form1);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Brevasto"));

    // The compositor draws no frame the program can measure, so the client area is the
    // designed one: every control in view, and no strip of empty window below the panels.
    QTRY_VERIFY(Form1->width() >= 601 && Form1->height() >= 449);
    QVERIFY2(Form1->width() < 601 + 10 && Form1->height() < 449 + 10,
             qPrintable(QStringLiteral("%1x%2").arg(Form1->width()).arg(Form1->height())));
    auto *area = Form1->findChild<QScrollArea *>(QStringLiteral("ClientArea"));
    QVERIFY(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible());

    Form1->Edit2->setText(QStringLiteral("http://b.example/"));
    QVERIFY(Form1->Memo1->toPlainText().startsWith(QStringLiteral("<?php")));
    app->DestroyForms();
}

void tst_Wayland::batchWindowOpensOnWayland()
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("links.csv"));
    WriteFile(csv, "name,link\nshoes,https://shop.example/shoes\nshoes,https://shop.example/again\n");
    BatchWindow *window = BatchWindow::open(csv);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("links.csv - Brevasto"));
    QTRY_VERIFY(window->settled());
    QCOMPARE(window->rows()->rows(), 2);
    QCOMPARE(window->rows()->count(brevasto::BatchTable::Verdict::Refused), 1);
    // Within the output the compositor gives it.
    const QRect available = window->screen()->availableGeometry();
    QVERIFY(window->width() <= available.width() && window->height() <= available.height());
    delete window;
}

int main(int argc, char *argv[])
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
        std::fprintf(stderr, "weston is not installed (Debian package weston)\n");
        return 1;
    }
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = QStringLiteral("brevasto-test");
    QProcess weston;
    if (!runtime.isValid() || !StartCompositor(weston, runtime.path(), socket)) {
        std::fprintf(stderr, "could not start Weston: %s\n", weston.readAll().constData());
        return 1;
    }

    // Wayland alone, and no platform named: the program's own choice is under test.
    qunsetenv("DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("WAYLAND_DISPLAY", socket.toUtf8());

    int failed = 1;
    {
        brevasto::Application app(argc, argv);
        tst_Wayland test;
        QTEST_SET_MAIN_SOURCE_PATH
        failed = QTest::qExec(&test, argc, argv);
    }
    weston.terminate();
    weston.waitForFinished(WaitMs);
    return failed;
}

#include "tst_wayland.moc"
