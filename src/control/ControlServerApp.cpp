/*
 * Keeps the app's single control server in a function-local static: start makes it once, at the
 * home socket path and answering each request with the shared session; servedPath reads it; stop
 * destroys it, which waits for its threads.
 */
#include "control/ControlServer.h"

#include "control/Control.h"
#include "control/ControlLog.h"
#include "playback/Home.h"

// The app's one server, answering with the shared session.
namespace {

std::unique_ptr<ControlServer>& appServer()
{
    static std::unique_ptr<ControlServer> server;
    return server;
}

}

bool ControlServer::start()
{
    // A second call keeps the running server and succeeds.
    if (appServer())
        return true;
    std::string failure;
    appServer() = listen(Home::socketPath(), Home::folder(), [](std::string_view request) { return Control::answer(request); },
                         &failure);
    if (!appServer())
        qCWarning(controlLog).noquote() << "Agents cannot reach this app:" << QString::fromStdString(failure);
    return appServer() != nullptr;
}

std::string ControlServer::servedPath()
{
    return appServer() ? appServer()->path() : std::string();
}

void ControlServer::stop()
{
    appServer().reset();
}
