// The MCP mode's relay to the app, in this process, with a short bound: whatever holds an
// exchange up, the tool call ends within the bound with "Dorvale Player did not answer." and no
// app is started.

#include "control/MCPRelay.h"
#include "control/MCPServer.h"
#include "control/SilentApp.h"
#include "playback/Home.h"
#include "support/ScratchFolder.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

using namespace std::chrono_literals;

namespace {

// Were the relay ever to start "the app" here, it would start this very program, which would run
// these tests again: a copy started from here ends at once.
const bool startedFromATest = [] {
    if (std::getenv("DORVALE_RELAY_TEST_RUNNING"))
        std::_Exit(0);
    ::setenv("DORVALE_RELAY_TEST_RUNNING", "1", 1);
    return false;
}();

// The relay finds the socket through the home folder, which a process reads once: this one's.
const std::string& socketPath()
{
    static ScratchFolder home;
    static const std::string path = [] {
        ::setenv("DORVALE_PLAYER_HOME", home.path().c_str(), 1);
        return Home::socketPath();
    }();
    return path;
}

std::string said(const nlohmann::json& request, std::chrono::milliseconds bound)
{
    try {
        MCPServer::ask(request, bound);
        return "(an answer)";
    } catch (const MCPServer::Refusal& refusal) {
        return refusal.message;
    } catch (const std::exception& error) {
        return error.what();
    }
}

}

TEST(MCPRelay, EveryStepOfAnExchangeEndsWithinTheBound)
{
    struct Case {
        const char* step;
        SilentApp::Backlog backlog;
        std::size_t trackBytes;
        SilentApp::Reply reply = SilentApp::Reply::none;
    };
    const Case cases[] = {
        // An app serving all it may, with its backlog full: the connect waits.
        {"connect", SilentApp::Backlog::filled, 1},
        // A request larger than the socket's buffers, never read: the write waits.
        {"write", SilentApp::Backlog::room, std::size_t(8) << 20},
        // A request taken, never answered: the read waits.
        {"read", SilentApp::Backlog::room, 1},
        // A reply still arriving at the bound: what came of it is no reply.
        {"reply", SilentApp::Backlog::room, 1, SilentApp::Reply::begun},
    };
    constexpr auto bound = 300ms;
    for (const Case& c : cases) {
        const nlohmann::json request{{"command", "change_track"}, {"track", std::string(c.trackBytes, 'x')}};
        // Declared before the stand-in, so that a call still waiting when an assertion fails is
        // freed by the stand-in's end before the future waits for it.
        std::future<std::string> answer;
        SilentApp app(socketPath(), c.backlog, c.reply);
        ASSERT_TRUE(app.ready()) << c.step;
        const auto start = std::chrono::steady_clock::now();
        answer = std::async(std::launch::async, [&] { return said(request, bound); });
        ASSERT_EQ(answer.wait_for(TestTime::scaled(10s)), std::future_status::ready) << c.step << " was not bounded";
        EXPECT_EQ(answer.get(), "Dorvale Player did not answer.") << c.step;
        EXPECT_GE(std::chrono::steady_clock::now() - start, bound) << c.step;
    }
}
