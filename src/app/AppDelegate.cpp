#include "app/AppDelegate.h"

#include "control/ControlServer.h"
#include "platform/QuitSignal.h"
#include "platform/StartLock.h"
#include "playback/Home.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
    // The lock sits beside the socket. The home folder is made here when missing, as the
    // control server would make it (mode 0700): the socket's fallback folder exists already.
    const std::filesystem::path home = Home::folder();
    std::error_code ignored;
    if (!std::filesystem::exists(home, ignored)) {
        std::filesystem::create_directories(home.parent_path(), ignored);
        ::mkdir(home.c_str(), 0700);
    }
    startLock() = std::make_unique<StartLock>(socket + ".lock", std::chrono::seconds(15));
    if (!ControlServer::isAnswering(socket))
        return false;
    startLock().reset();
    // A refusal (a playlist that cannot be read) is shown by the running app itself.
    if (playlist)
        ControlServer::handOver(socket, *playlist);
    return true;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (!quitWatch) {
        quitWatch = std::make_unique<QuitSignal>();
        // The same path as closing the window or File › Quit: aboutToQuit runs the quit steps.
        connect(quitWatch.get(), &QuitSignal::received, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // Without a socket the app still runs, only without agent control.
    isServing = ControlServer::start();
    startLock().reset();
    Session::shared().openAtLaunch();
}

void AppDelegate::applicationWillTerminate()
{
    Session::shared().player().keepPlace();
    // Only the socket this app serves: when another instance won the socket, the file is its.
    if (isServing)
        ::unlink(Home::socketPath().c_str());
}
