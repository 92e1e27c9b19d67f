// The windowed app and the MCP mode given a playlist file far over the bound (a sparse 1 GiB
// file), beside a one-track playlist in the same run:
//  - the app (offscreen, muted, a fresh home), through its control socket: the time to answer
//    "open" of the file and then "status", and how far its peak resident size rose meanwhile;
//  - the MCP mode, against that app: open_playlist of the file, then read_playlist while the app
//    holds it open: the time of each call and the MCP process's peak resident size.
// Goals for the 1 GiB file: each answer within a second, the app's peak grown by under 100 MB,
// the MCP process's peak under 200 MB. With another dorvale-player named (an older build), the
// same figures follow for it.
//
//   build/bench/huge_playlist_bench [another dorvale-player]
#include "ProcessFigures.h"
#include "support/McpProcess.h"
#include "support/RunningApp.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using ProcessFigures::statusField;

namespace {

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What came back, in a few words: "ok", or the refusal's sentence.
std::string gist(const std::optional<Json>& reply)
{
    if (!reply || !reply->is_object())
        return "no answer";
    if (reply->value("ok", false))
        return "ok";
    return reply->value("error", std::string("refused")).substr(0, 60);
}

// Has the running app open `playlist` through its control socket, then asks its status.
void openInApp(const RunningApp& app, const std::string& playlist, const char* name)
{
    const long peakBefore = statusField(app.pid(), "VmHWM");
    const auto asked = Clock::now();
    const auto opened = app.ask({{"command", "open"}, {"path", playlist}});
    const double openMs = millisecondsSince(asked);
    const auto statusAsked = Clock::now();
    const auto status = app.ask({{"command", "status"}});
    const double statusMs = millisecondsSince(statusAsked);
    const long peakAfter = statusField(app.pid(), "VmHWM");
    std::printf("  %-9s app: open           %8.1f ms  %s\n", name, openMs, gist(opened).c_str());
    std::printf("  %-9s app: then status    %8.1f ms  %s; peak %.1f MB, grown by %.1f MB\n", name, statusMs,
                gist(status).c_str(), peakAfter / 1024.0, (peakAfter - peakBefore) / 1024.0);
}

// One tool call through the MCP process: its time and what it said, in a few words.
std::pair<double, std::string> call(McpProcess& mcp, const std::string& tool, const Json& arguments)
{
    const Json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}};
    const auto asked = Clock::now();
    mcp.send(request.dump());
    const std::optional<std::string> line = mcp.readLine(std::chrono::seconds(60));
    const double ms = millisecondsSince(asked);
    const Json response = line ? Json::parse(*line, nullptr, false) : Json();
    if (!response.is_object() || !response.contains("result"))
        return {ms, "no result"};
    const Json& result = response["result"];
    const std::string text = result["content"][0].value("text", std::string());
    return {ms, result.value("isError", false) ? text.substr(0, 60) : "ok"};
}

// open_playlist of `playlist`, then read_playlist of the one the app holds open, in one MCP
// process talking to the app of `home`.
void mcpCalls(const std::string& program, const std::string& home, const std::string& playlist, const char* name)
{
    McpProcess mcp({{"DORVALE_PLAYER_HOME", home}, {"DORVALE_PLAYER_MUTED", "1"}}, program);
    const auto [openMs, opened] = call(mcp, "open_playlist", {{"path", playlist}});
    const auto [readMs, read] = call(mcp, "read_playlist", Json::object());
    const long peak = statusField(mcp.pid(), "VmHWM");
    mcp.closeInput();
    mcp.exitStatus();
    std::printf("  %-9s mcp: open_playlist  %8.1f ms  %s\n", name, openMs, opened.c_str());
    std::printf("  %-9s mcp: read_playlist  %8.1f ms  %s; the MCP process's peak %.1f MB\n", name, readMs,
                read.c_str(), peak / 1024.0);
}

void measure(const std::string& name, const std::string& program)
{
    const std::string home = RunningApp::temporaryHome();
    const std::string start = home + "/start.yaml";
    const std::string tiny = home + "/tiny.yaml";
    const std::string huge = home + "/huge.yaml";
    for (const std::string& path : {start, tiny, huge})
        std::ofstream(path) << "- a.m4a\n";
    fs::resize_file(huge, std::uintmax_t(1) << 30);  // sparse: takes no room

    std::printf("%s (%s):\n", name.c_str(), program.c_str());
    RunningApp app({home, {start}, {}, false, program});
    if (!app.waitFor([](const Json& s) { return s["playlist"].value("track_count", 0) > 0; }, std::chrono::seconds(60))) {
        std::printf("  the app did not open its first playlist\n%s", app.log().c_str());
        fs::remove_all(home);
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the page built, the start settled
    std::printf("  the app after its start: resident %.1f MB, peak %.1f MB\n", statusField(app.pid(), "VmRSS") / 1024.0,
                statusField(app.pid(), "VmHWM") / 1024.0);
    openInApp(app, tiny, "one track");
    mcpCalls(program, home, tiny, "one track");
    openInApp(app, huge, "1 GiB");
    mcpCalls(program, home, huge, "1 GiB");
    app.signal(SIGTERM);
    app.waitForExit();
    fs::remove_all(home);
}

}

int main(int argc, char** argv)
{
    std::printf("a sparse 1 GiB playlist file beside a one-track one (goals: answers within 1 s, the app's peak grown\n"
                "by under 100 MB, the MCP process's peak under 200 MB)\n");
    std::vector<std::pair<std::string, std::string>> programs{{"this build", RunningApp::program()}};
    if (argc > 1)
        programs.emplace_back("the other build", argv[1]);
    for (const auto& [name, program] : programs)
        measure(name, program);
    return 0;
}
