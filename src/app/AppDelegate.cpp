#include "app/AppDelegate.h"

#include "control/ControlServer.h"
#include "control/ControlSocket.h"
#include "platform/QuitSignal.h"
#include "platform/StartLock.h"
#include "playback/Home.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QCoreApplication>

#include <unistd.h>

namespace {

// Held from the single-instance check until this app serves the control socket.
std::unique_ptr<StartLock>& startLock()
{
    static std::unique_ptr<StartLock> lock;
    return lock;
}

}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

bool AppDelegate::handOverToRunningApp(const std::optional<std::string>& playlist)
{
    const std::string socket = Home::socketPath();
    // The lock sits beside the socket, so the socket's folders are made first, as the control
    // server would make them. What stands in the way is said once the server tries.
    (void)ControlSocket::prepare(socket, Home::folder());
    startLock() = std::make_unique<StartLock>(socket + ".lock", std::chrono::seconds(15));
    if (!ControlServer::isAnswering(socket))
        return false;
    startLock().reset();
    // A refusal (a playlist that cannot be read) is shown by the running app itself.
    if (playlist)
        (void)ControlServer::handOver(socket, *playlist);
    return true;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (!m_quitWatch) {
        m_quitWatch = std::make_unique<QuitSignal>();
        // The same path as closing the window or File › Quit: aboutToQuit runs the quit steps.
        connect(m_quitWatch.get(), &QuitSignal::received, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // Without a socket the app still runs, only without agent control (the server says why).
    if (ControlServer::start())
        m_servedSocket = ControlServer::servedPath();
    startLock().reset();
    Session::shared().openAtLaunch();
}

void AppDelegate::applicationWillTerminate()
{
    Session::shared().player().keepPlace();
    // The last chance for a setting that its lock kept out of the file: the process ends with
    // _exit once the event loop is over.
    (void)Home::keepPending();
    // Only the socket this app serves, and exactly the file it bound: when another instance won
    // the socket, the file is its.
    if (!m_servedSocket.empty())
        ::unlink(m_servedSocket.c_str());
    // The start lock goes too, unless a start holds it right now.
    StartLock::removeUnused(Home::socketPath() + ".lock");
}
