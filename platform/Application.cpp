#include "Application.h"

#include "AccessibleFactory.h"
#include "MessageBox.h"

#include <QEvent>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <thread>

namespace brevasto {

namespace {

QtMessageHandler previousHandler = nullptr;
bool choseThePlatform = false;

// Qt ends the process with abort() when no display can be opened: a crash report for
// what is a plain start-up failure. Said in a sentence instead, with start-up's exit code.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    previousHandler(type, context, message); // Qt hands back its own when none was installed
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "brevasto: no display could be opened, neither X11 (DISPLAY) nor Wayland "
                             "(WAYLAND_DISPLAY); without one, --print and --batch make pages\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
}

bool HasPlatformArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            return true;
    }
    return false;
}

// Reading the system's font configuration is the largest single part of a window's
// start-up, and Qt does it at the first text it lays out. Done on a thread of its own
// while Qt connects to the display, it is ready by then. (fontconfig allows it: its first
// initialisation is atomic, and a second one finds the first.)
std::thread &FontConfigurationReader()
{
    static std::thread reader;
    return reader;
}

// Runs before Qt chooses its platform. A Wayland session without an X server must not be
// sent to X11 first; where the user named a platform, that choice stands.
int &PrepareDisplay(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasPlatformArgument(argc, argv)
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
        choseThePlatform = true;
    }
    previousHandler = qInstallMessageHandler(NoDisplayHandler);
    if (!FontConfigurationReader().joinable())
        FontConfigurationReader() = std::thread([] { FcInit(); });
    return argc;
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(PrepareDisplay(argc, argv), argv)
{
    qInstallMessageHandler(previousHandler);
    FontConfigurationReader().join();
    // Ours, not the user's: the browsers this program starts choose for themselves.
    if (choseThePlatform)
        qunsetenv("QT_QPA_PLATFORM");
    // Qt's own rule ends the loop once the window has really closed, so a window that
    // refuses to close keeps the program running; only the main window takes part in it.
    setQuitOnLastWindowClosed(true);
    InstallAccessibleFactory();
}

Application::~Application()
{
    DestroyForms();
}

QString Application::title() const
{
    return QFileInfo(applicationFilePath()).completeBaseName();
}

void Application::adoptForm(QWidget *form)
{
    m_forms.emplace_back(form);
    form->setAttribute(Qt::WA_QuitOnClose, !m_mainForm);
    if (!m_mainForm)
        m_mainForm = form;
}

void Application::Run()
{
    if (m_mainForm)
        m_mainForm->show();
    exec();
}

void Application::DestroyForms()
{
    while (!m_forms.empty()) {
        delete m_forms.back().data();
        m_forms.pop_back();
    }
}

QString Application::BoxText(const QString &message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

QString ExceptionMessage(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Mémoire insuffisante");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception inconnue");
    }
}

void Application::HandleException(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const EAbort &) {
        return;
    } catch (...) {
    }
    // Over the window the user was working in, else over the main window.
    QWidget *over = activeWindow();
    if (!over && m_mainForm && m_mainForm->isVisible())
        over = m_mainForm;
    ShowMessageBox(
        {over, title(), BoxText(ExceptionMessage(exception)), QMessageBox::Critical, QMessageBox::Ok});
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

} // namespace brevasto
