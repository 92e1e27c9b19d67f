#include "control/MCPRelay.h"

#include "control/ControlLine.h"
#include "control/ControlSocket.h"
#include "control/MCPServer.h"
#include "platform/AppStarter.h"
#include "platform/JsonText.h"
#include "playback/Home.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// After starting the app: 80 tries, 150 ms apart, 12 s in all.
constexpr int triesAfterStart = 80;
constexpr auto pauseBeforeTry = 150ms;

ControlLine::Connection connect(ControlLine::Deadline deadline)
{
    return ControlLine::connect(Home::socketPath(), deadline);
}

// The app this process started last, while it may still come to answer: one start per MCP
// process is enough, and more would pile up apps that cannot serve.
pid_t& startedApp()
{
    static pid_t app = 0;
    return app;
}

// Nobody answers: starts the app, unless it could not serve here anyway (the agent is told why)
// or the one started before still runs; then tries for 12 s, each try within `bound`.
ControlLine::Connection startAndConnect(std::chrono::milliseconds bound)
{
    const std::string socket = Home::socketPath();
    if (const auto obstacle = ControlSocket::prepare(socket, Home::folder()))
        throw MCPServer::Refusal{"Dorvale Player cannot be reached: " + *obstacle};
    const bool stillStarting = AppStarter::isRunning(startedApp());
    if (!stillStarting)
        startedApp() = AppStarter::start();
    ControlLine::Connection connection;
    for (int attempt = 0; attempt < triesAfterStart; ++attempt) {
        std::this_thread::sleep_for(pauseBeforeTry);
        connection = connect(std::chrono::steady_clock::now() + bound);
        if (connection.outcome() != ControlLine::Connection::Outcome::nobody)
            return connection;
    }
    if (AppStarter::isRunning(startedApp()))
        throw MCPServer::Refusal{"Dorvale Player is running but does not answer on " + socket + "."};
    throw MCPServer::Refusal{"Dorvale Player did not start."};
}

}

namespace MCPServer {

nlohmann::json ask(const nlohmann::json& request, std::chrono::milliseconds bound)
{
    const std::string line = JsonText::compact(request);

    ControlLine::Deadline deadline = std::chrono::steady_clock::now() + bound;
    ControlLine::Connection connection = connect(deadline);
    if (connection.outcome() == ControlLine::Connection::Outcome::nobody) {
        connection = startAndConnect(bound);
        deadline = std::chrono::steady_clock::now() + bound;
    }
    // Another user's process at our socket path is never told anything; an app whose backlog
    // stays full is not there for us, and starting another would not help.
    if (!connection.isConnected())
        throw Refusal{"Dorvale Player did not answer."};

    const ControlLine::LimitedLine replyLine = ControlLine::exchange(connection.descriptor(), line, deadline);
    if (replyLine.isTooLong)
        throw Refusal{"Dorvale Player's reply was longer than 64 MiB, more than any status; it was not read."};
    if (!replyLine.line)
        throw Refusal{"Dorvale Player did not answer."};

    std::optional<nlohmann::json> reply = JsonText::read(*replyLine.line);
    if (!reply)
        throw std::runtime_error("the reply of Dorvale Player could not be read as JSON.");
    if (!reply->is_object())
        throw Refusal{"Dorvale Player did not answer."};

    const auto ok = reply->find("ok");
    const auto status = reply->find("status");
    if (ok != reply->end() && ok->is_boolean() && ok->get<bool>() && status != reply->end() && status->is_object())
        return std::move(*status);
    const auto error = reply->find("error");
    if (error != reply->end() && error->is_string())
        throw Refusal{error->get<std::string>()};
    throw Refusal{"Dorvale Player refused that."};
}

}
