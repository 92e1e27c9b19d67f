// The agent's whole road: the MCP mode, with no app running, starts the app, which opens a
// playlist of silent recordings and plays it; the app outlives the MCP process.
#include "platform/SilentRecording.h"
#include "support/McpProcess.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

// Each test gets its own temporary home, which holds the app's control socket. TearDown ends
// whatever apps were started for that home.
class AgentRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = RunningApp::temporaryHome();
        ASSERT_FALSE(home.empty());
    }
    void TearDown() override
    {
        // The app is meant to outlive the MCP process, so it has to be ended here, before its home
        // (and socket) is removed.
        McpProcess::endAppsStartedFor(home);
        // Uses the error_code overload, so a failed removal does not throw during teardown.
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    std::string home;
};

// One tools/call, its result; fails the test when no response comes.
Json call(McpProcess& mcp, int id, const std::string& tool, const Json& arguments = Json::object())
{
    // Sends a JSON-RPC tools/call request. dump() with no indent keeps it on one line.
    mcp.send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}}.dump());
    // Takes the next line as this request's reply; the id check below catches a reply to something
    // else.
    const auto line = mcp.readLine(60s);
    EXPECT_TRUE(line) << "no response to " << tool;
    if (!line)
        return Json();
    const Json response = Json::parse(*line, nullptr, false);
    EXPECT_EQ(response.value("id", -1), id) << *line;
    return response.value("result", Json());
}

// The status text of a tool result, read as JSON.
Json statusOf(const Json& result)
{
    // A missing isError counts as an error, because the default is true.
    if (!result.is_object() || result.value("isError", true))
        return Json();
    // The status is the first content entry's text, parsed without exceptions.
    return Json::parse(result["content"][0].value("text", ""), nullptr, false);
}

TEST_F(AgentRoad, theMcpModeStartsTheAppThatPlaysAndOutlivesIt)
{
    const fs::path folder = fs::path(home) / "music";
    fs::create_directories(folder);
    for (const char* name : {"one.wav", "two.wav"}) {
        ASSERT_TRUE(SilentRecording::write((folder / name).string(), 60));
        const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
        ::utimes((folder / name).c_str(), past);
    }
    const fs::path playlist = folder / "agent.yaml";
    std::ofstream(playlist) << "- one.wav\n- two.wav\n";

    const std::string socket = home + "/control.sock";
    // The socket must not exist yet, so the one found after open_playlist can only come from the
    // app that the MCP mode started.
    ASSERT_FALSE(fs::exists(socket));
    McpProcess mcp({{"DORVALE_PLAYER_HOME", home}, {"DORVALE_PLAYER_MUTED", "1"}, {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(mcp.started());
    // Tool calls come only after initialize is answered. The initialized notification has no id
    // and gets no reply, so nothing is read after it.
    mcp.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})");
    ASSERT_TRUE(mcp.readLine(30s));
    mcp.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");

    const Json opened = call(mcp, 2, "open_playlist", {{"path", playlist.string()}});
    ASSERT_FALSE(opened.value("isError", true)) << opened.dump();
    EXPECT_TRUE(fs::exists(socket));

    const Json played = call(mcp, 3, "play");
    ASSERT_FALSE(played.value("isError", true)) << played.dump();

    // The position grows while it plays.
    double first = -1;
    double later = -1;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Ids start above the earlier requests; the pre-increment makes the first status request 11.
    int id = 10;
    while (std::chrono::steady_clock::now() < deadline) {
        const Json status = statusOf(call(mcp, ++id, "get_status", {{"include_tracks", false}}));
        const Json playback = status.is_object() ? status.value("playback", Json::object()) : Json::object();
        // The first position seen while playing is kept. The loop ends only when a later sample is
        // larger, since one sample cannot show growth.
        if (playback.value("state", "") == "playing" && playback.contains("position")) {
            const double position = playback["position"].get<double>();
            if (first < 0)
                first = position;
            else if (position > first) {
                later = position;
                break;
            }
        }
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GE(first, 0) << "never reported playing";
    EXPECT_GT(later, first);

    // Nothing but protocol lines came on the MCP's standard output, and the app stays when it ends.
    mcp.closeInput();
    bool closed = false;
    // Once input is closed, the MCP process must send nothing more and reach end of output within
    // 30 s.
    EXPECT_EQ(mcp.readToEnd(30s, &closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(mcp.exitStatus(), 0);
    // Asks the app directly over its socket after the MCP process has exited, which shows it is
    // still running and still playing.
    const auto reply = ControlLine::ask(socket, R"({"command":"status"})", 20s);
    ASSERT_TRUE(reply);
    const auto status = JsonText::read(*reply);
    ASSERT_TRUE(status && status->is_object());
    EXPECT_EQ((*status)["status"]["playback"]["state"], "playing");
}

// A length far too large to round still gives the agent a status, with the number as it is.
TEST_F(AgentRoad, aHugeLengthStillGivesAStatus)
{
    const fs::path playlist = fs::path(home) / "huge.yaml";
    // 1e308 is close to the largest double, far beyond any length the playlist could round.
    std::ofstream(playlist) << "tracks:\n  - file: not-yet.wav\n    seconds: 1e308\n";
    McpProcess mcp({{"DORVALE_PLAYER_HOME", home}, {"DORVALE_PLAYER_MUTED", "1"}, {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(mcp.started());
    const Json opened = call(mcp, 1, "open_playlist", {{"path", playlist.string()}});
    ASSERT_FALSE(opened.value("isError", true)) << opened.dump();
    const Json result = call(mcp, 2, "get_status");
    ASSERT_FALSE(result.value("isError", true)) << result.dump();
    const Json status = statusOf(result);
    ASSERT_TRUE(status.is_object()) << result.dump();
    EXPECT_EQ(status["tracks"][0]["seconds"], 1e308);
    mcp.closeInput();
}

}
