#include "app/DorvaleAudioApp.h"

#include "control/Control.h"
#include "interface/PlayerCommands.h"
#include "platform/MpvLibrary.h"
#include "platform/QtArguments.h"
#include "platform/StartupNotice.h"
#include "interface/app/AppWindow.h"
#include "interface/app/PlayerWindow.h"
#include "interface/screen/PlayerScreen.h"
#include "app/Launch.h"
#include "playback/Session.h"

#include <QApplication>
#include <QTimer>

#include <fcntl.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Agents' hosts often start the app without a display. Rather than fail, it then runs on Qt's
// offscreen platform: no window to see, but it plays and answers on the control socket.
void chooseOffscreenWithoutDisplay()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Whether the app was started in the background, as the --mcp mode starts it for an agent:
// detached from any terminal and not launched by the desktop (which hands every app it starts
// an activation token). Such a start must not take the focus from what the person is doing.
bool isStartedInBackground()
{
    for (const char* token : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = std::getenv(token);
        if (value && *value)
            return false;
    }
    const int terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) {
        ::close(terminal);
        return false;
    }
    return true;
}

}

DorvaleAudioApp::DorvaleAudioApp()
    : m_session(Session::shared())
    , m_window(std::make_unique<PlayerWindow>())
{
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    m_window->setContent(new PlayerScreen(m_session));
    m_commands = new PlayerCommands(m_session, m_session.player(), *m_window->menuBar());
    // The control server's "open" brings this window forward.
    Control::setShowWithoutTakingFocus(&AppWindow::showWithoutTakingFocus);
    m_window->resizeToDefault();
}

DorvaleAudioApp::~DorvaleAudioApp() = default;

int DorvaleAudioApp::main(int argc, char** argv)
{
    QtArguments qtArguments(argc, argv);

    // A write to a control client that has gone must fail, not end the app.
    std::signal(SIGPIPE, SIG_IGN);

    // One app per home folder: a running one takes the playlist over, before this process has
    // paid for a display connection or a window.
    if (AppDelegate::handOverToRunningApp(Launch::playlistArgument())) {
        // No window of this start will appear: the launcher's busy pointer is ended here.
        if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id && std::getenv("DISPLAY"))
            StartupNotice::finish(id);
        return 0;
    }
    chooseOffscreenWithoutDisplay();
    // Asked before the application object exists: Qt's X11 connection takes the desktop's
    // start-up token out of the environment as it opens.
    const bool inBackground = isStartedInBackground();

    QApplication application(qtArguments.count(), qtArguments.values());
    // libmpv refuses to start unless numbers are read and written the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("dorvale-player"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvale Player"));
    QApplication::setDesktopFileName(QStringLiteral("dorvale-player"));

    DorvaleAudioApp app;
    AppDelegate& delegate = app.delegate();
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    if (inBackground)
        app.window().setAttribute(Qt::WA_ShowWithoutActivating);
    app.window().show();
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    // A second after start-up, libmpv is mapped in the background, so that the first Play does
    // not wait for it. Not sooner: while a thread maps it, the loader's lock makes every library
    // the main thread opens (Qt's plugins, the window's first paint) wait too.
    QTimer::singleShot(std::chrono::seconds(1), &application, &MpvLibrary::openInBackground);

    const int status = application.exec();

    // The control server's accept thread, the engine's threads and the length probes still run
    // and hold on to objects that an ordinary exit would destroy under them. Everything worth
    // keeping is on disk by now (places and settings are written as they change, and settings
    // still pending in the quit steps), so the process ends here without running destructors.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
