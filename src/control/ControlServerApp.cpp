#include "control/ControlServer.h"

#include "control/Control.h"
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
    if (appServer())
        return true;
    appServer() = listen(Home::socketPath(), Home::folder(), [](std::string_view request) { return Control::answer(request); });
    return appServer() != nullptr;
}

void ControlServer::stop()
{
    appServer().reset();
}

