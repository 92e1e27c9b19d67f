// Figures of the MCP mode as an agent host meets them:
//  - start-up: from starting `dorvale-player --mcp` to its reply to `initialize`;
//  - a tools/call get_status round trip through --mcp to a running control server (a stand-in
//    for the app, answering with the status object of a 40- and a 1000-track playlist), with
//    the track list and, as its yardstick, without. What the app itself spends on the status
//    is measured by control_round_trip_bench;
//  - the time to answer a line holding an object of half a million members, beside lists of as
//    many numbers and of as many texts as the yardsticks;
//  - the server's peak memory (VmHWM) after one request line at its bounds (the longest line,
//    the most values, a line one byte too long, update_playlist with the largest playlist),
//    after the worst malformed lines (a fault after or at the end of a text or number as long as
//    the line) and after lines whose answer would quote a long text, beside the peaks after a
//    small request and after update_playlist with the largest playlist as the yardsticks, and as
//    a share of the longest line.
//
//   bench/mcp_bench [path/to/dorvale-player] [round trips]

#include "ProcessFigures.h"
#include "control/ControlLine.h"
#include "control/MCPServer.h"
#include "platform/JsonText.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string buffer;

    bool readLine(std::string& line)
    {
        for (;;) {
            const size_t newline = buffer.find('\n');
            if (newline != std::string::npos) {
                line = buffer.substr(0, newline);
                buffer.erase(0, newline + 1);
                return true;
            }
            char chunk[65536];
            const ssize_t count = ::read(output, chunk, sizeof chunk);
            if (count <= 0)
                return false;
            buffer.append(chunk, static_cast<size_t>(count));
        }
    }

    void send(const std::string& line)
    {
        const std::string bytes = line + "\n";
        (void)!::write(input, bytes.data(), bytes.size());
    }

    void finish()
    {
        ::close(input);
        ::waitpid(pid, nullptr, 0);
        ::close(output);
    }
};

Child start(const std::string& program)
{
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        std::exit(1);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        const char* arguments[] = {program.c_str(), "--mcp", nullptr};
        ::execve(program.c_str(), const_cast<char* const*>(arguments), environ);
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    child.input = input[1];
    child.output = output[0];
    return child;
}

enum class Listing { withTracks, plain };

nlohmann::json statusOfAPlaylist(int count, Listing listing)
{
    nlohmann::json tracks = nlohmann::json::array();
    for (int i = 1; i <= count; ++i)
        tracks.push_back({{"title", "Track " + std::to_string(i)}, {"file", "/home/someone/Music/series/track-" + std::to_string(i) + ".m4a"},
                          {"ready", true}, {"heard", i < 12}, {"number", i}, {"section", "Part one"}, {"seconds", 1834.2}});
    nlohmann::json status = {
        {"playlist", {{"open", true}, {"path", "/home/someone/Music/series.yaml"}, {"title", "The series"}, {"track_count", count},
                      {"warnings", nlohmann::json::array()}, {"tracks_not_ready", nlohmann::json::array()}, {"plays_next_track", true}}},
        {"playback", {{"speed", 1.25}, {"state", "playing"}, {"position", 612.3}, {"track", tracks[11]}}}};
    if (listing == Listing::withTracks)
        status["tracks"] = tracks;
    return status;
}

// A stand-in for the app's control server, answering a request for the track list with the
// status of a playlist of `count` tracks and every other request with that status without them.
class Server {
public:
    Server(const std::string& path, int count)
    {
        m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un record = ControlLine::address(path);
        if (::bind(m_listening, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0 || ::listen(m_listening, 16) != 0)
            std::exit(1);
        m_withTracks =
            JsonText::controlReply({{"ok", true}, {"status", statusOfAPlaylist(count, Listing::withTracks)}});
        m_plain = JsonText::controlReply({{"ok", true}, {"status", statusOfAPlaylist(count, Listing::plain)}});
        m_thread = std::thread([this] {
            for (;;) {
                const int connection = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    return;
                if (const auto request = ControlLine::readLine(connection))
                    ControlLine::writeLine(request->find(R"("tracks":true)") != std::string::npos ? m_withTracks : m_plain, connection);
                ::close(connection);
            }
        });
    }
    ~Server()
    {
        ::shutdown(m_listening, SHUT_RDWR);
        m_thread.join();
        ::close(m_listening);
    }

private:
    int m_listening = -1;
    std::string m_withTracks;
    std::string m_plain;
    std::thread m_thread;
};

void report(const char* what, std::vector<double> microseconds)
{
    std::sort(microseconds.begin(), microseconds.end());
    auto at = [&](double share) { return microseconds[std::min(microseconds.size() - 1, static_cast<size_t>(share * microseconds.size()))]; };
    std::printf("%-44s n=%-5zu p50 %8.1f us   p99 %8.1f us   min %8.1f us   max %8.1f us\n", what, microseconds.size(), at(0.5),
                at(0.99), microseconds.front(), microseconds.back());
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// One request line for the memory figures, made when it is sent, and what its answer should
// begin with.
struct Request {
    const char* what;
    std::function<std::string()> line;
    const char* answer;
};

// `head`, then `filler` repeated up to a line of `size` bytes, then `tail`.
std::string padded(const std::string& head, const std::string& filler, const std::string& tail, std::size_t size)
{
    std::string line = head;
    line.reserve(size);
    while (line.size() + filler.size() + tail.size() <= size)
        line += filler;
    return line + tail;
}

// The requests at the bounds, each within the longest line (`update_playlist`'s text is the
// largest playlist the tools take, all two-byte characters, written as \u escapes), the
// malformed lines whose parse error would name a long text or number, each cut where the fault
// is met, and the lines whose answer would quote a long text, cut at the bound on a text. The
// long texts of the malformed lines are a playlist's text, the one text that may be long.
std::vector<Request> requestsAtTheBounds(const std::string& home)
{
    const std::size_t longest = MCPServer::longestLine;
    const std::string ping = R"({"jsonrpc":"2.0","method":"ping","id":")";
    const std::string playlistText = R"({"jsonrpc":"2.0","method":"ping","id":1,"params":{"yaml":")";
    const char* refused = R"({"jsonrpc":"2.0","id":null,"error")";
    const char* answered = R"({"jsonrpc":"2.0","id":1,"result")";
    // A line of `longest` bytes: `head`, `filler` over and over, `tail`.
    const auto line = [longest](std::string head, std::string filler, std::string tail) {
        return [=] { return padded(head, filler, tail, longest); };
    };
    std::vector<Request> requests;
    requests.push_back({"a small request (the yardstick)", [] { return std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"); },
                        answered});
    requests.push_back({"a line one byte too long, skipped", [longest] { return std::string(longest + 1, 'x'); }, refused});
    requests.push_back({"a line one byte too long, one playlist text",
                        [=] { return padded(playlistText, "x", R"("}})", longest + 1); }, refused});
    requests.push_back({"the longest line, a playlist text never closed", line(playlistText, "x", ""), refused});
    requests.push_back({"the longest line, a playlist text, a bad escape at its end", line(playlistText, "x", R"(\q"}})"), refused});
    requests.push_back({"the longest line, a playlist text, bad UTF-8 at its end", line(playlistText, "x", "\xC3x\"}}"), refused});
    requests.push_back({"the longest line, a playlist text, a lone surrogate at its end",
                        line(playlistText, "x", R"(\ud800x"}})"), refused});
    requests.push_back({"the longest line, a missing comma before one text",
                        line(R"({"jsonrpc":"2.0","method":"ping","id":1 ")", "x", R"("})"), refused});
    requests.push_back({"the longest line, a playlist text, then a wrong bracket", line(playlistText, "x", R"("]})"), refused});
    requests.push_back({"the longest line, a playlist text, then text after the end", line(playlistText, "x", R"("}} x)"), refused});
    requests.push_back({"the longest line, blanks, then a stray byte", line(R"({"jsonrpc":"2.0","id":1)", " ", "x}"), refused});
    requests.push_back({"the longest line, one number, then x", line(R"({"jsonrpc":"2.0","id":1)", "1", "x}"), refused});
    requests.push_back({"the longest line, one number after a value", line(R"({"jsonrpc":"2.0","id":1 1)", "1", "}"), refused});
    requests.push_back({"the longest line of [0,0,...], too many values", line("[0", ",0", "]"), refused});
    requests.push_back({"the longest line of [[],[],...], too many values", line("[[]", ",[]", "]"), refused});
    requests.push_back({"the most values, as zeros",
                        [] { return padded(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":[0)", ",0", "]}}", 2 * MCPServer::mostValues + 40); },
                        answered});
    requests.push_back({"the longest line, one text as the id, too long a text", line(ping, "x", R"("})"), refused});
    requests.push_back({"the longest line, one text as a member's name, too long",
                        line(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{")", "x", R"(":1}})"), refused});
    requests.push_back({"the longest line, an unknown method, too long a text",
                        line(R"({"jsonrpc":"2.0","id":1,"method":")", "x", R"("})"), refused});
    requests.push_back({"the longest line, an unknown tool, too long a text",
                        line(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")", "x", R"("}})"), refused});
    requests.push_back({"the longest line, an open_playlist path, too long a text",
                        line(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"open_playlist","arguments":{"path":"/)", "x",
                             R"("}}})"),
                        refused});
    requests.push_back({"the longest line, a playlist text in the id, echoed",
                        line(R"({"jsonrpc":"2.0","method":"ping","id":{"yaml":")", "x", R"("}})"), R"({"jsonrpc":"2.0","id":{"yaml":")"});
    requests.push_back({"the longest line, member names of the longest text each",
                        [longest] {
                            const std::string name(MCPServer::longestText - 8, 'x');
                            std::string text = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"0)" + name + R"(":0)";
                            for (int member = 1; text.size() + name.size() + 20 <= longest; ++member)
                                text += ",\"" + std::to_string(member) + name + "\":0";
                            return text + "}}";
                        },
                        answered});
    requests.push_back({"update_playlist with the largest playlist (the yardstick)",
                        [home] {
                            const std::string yaml = padded(R"(title: Largest\ntracks:\n  - a.m4a\n# )", R"(\u00e9)", R"(\n)",
                                                            3 * PlaylistReader::largestFile - 2 * std::size_t(1024));
                            return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"update_playlist","arguments":{"path":")" +
                                   home + R"(/largest.yaml","yaml":")" + yaml + R"("}}})";
                        },
                        R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"{\n  \"playback)"});
    return requests;
}

// The time from sending a line of many values to its answer, the best of a few: an object of
// half a million members, beside lists of as many numbers and of the same names as texts.
void reportObjectBuilding(const std::string& program)
{
    constexpr int count = 500000;
    const auto ping = [](const std::string& open, const std::function<std::string(int)>& element, const std::string& close) {
        std::string line = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":)" + open;
        for (int i = 0; i < count; ++i)
            line += (i ? "," : "") + element(i);
        return line + close + "}}";
    };
    const struct {
        const char* what;
        std::string line;
    } lines[] = {
        {"an object of 500,000 members", ping("{", [](int i) { return "\"m" + std::to_string(i) + "\":0"; }, "}")},
        {"a list of 500,000 numbers (a yardstick)", ping("[", [](int) { return std::string("0"); }, "]")},
        {"a list of its 500,000 names as texts (a yardstick)", ping("[", [](int i) { return "\"m" + std::to_string(i) + "\""; }, "]")},
    };
    std::printf("time from a line of many values to its answer through --mcp, the best of 5\n");
    for (const auto& request : lines) {
        Child child = start(program);
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            const auto started = Clock::now();
            child.send(request.line);
            std::string answer;
            if (!child.readLine(answer))
                break;
            times.push_back(since(started) / 1000);
        }
        child.finish();
        if (!times.empty())
            std::printf("  %-58s line %5.1f MB   %8.1f ms\n", request.what, static_cast<double>(request.line.size()) / 1e6,
                        *std::min_element(times.begin(), times.end()));
    }
}

// Sends each request to a server of its own and prints its peak memory after the answer.
bool reportPeakMemory(const std::string& program, const std::string& home)
{
    const double longest = static_cast<double>(MCPServer::longestLine) / (1 << 20);
    std::printf("peak memory (VmHWM) of --mcp after one request; the longest line it reads is %.0f MiB\n", longest);
    Server server(home + "/control.sock", 40);
    for (const Request& request : requestsAtTheBounds(home)) {
        Child child = start(program);
        std::size_t size = 0;
        {
            const std::string line = request.line();
            size = line.size();
            child.send(line);
        }
        std::string line;
        if (!child.readLine(line) || line.rfind(request.answer, 0) != 0) {
            std::printf("  %s: unexpected answer %.200s\n", request.what, line.c_str());
            return false;
        }
        const double peak = static_cast<double>(ProcessFigures::statusField(child.pid, "VmHWM")) / 1024;
        std::printf("  %-58s line %7.1f MiB   peak %7.1f MiB = %.2f x the longest line\n", request.what,
                    static_cast<double>(size) / (1 << 20), peak, peak / longest);
        child.finish();
    }
    ::unlink((home + "/control.sock").c_str());
    return true;
}

}

int main(int argc, char** argv)
{
    ::signal(SIGPIPE, SIG_IGN);
    const std::string program = argc > 1 ? argv[1] : (std::filesystem::path(argv[0]).parent_path().parent_path() / "bin/dorvale-player").string();
    const int roundTrips = argc > 2 ? std::atoi(argv[2]) : 2000;

    std::string home = (std::filesystem::temp_directory_path() / "dvb-XXXXXX").string();
    if (!::mkdtemp(home.data()))
        return 1;
    ::setenv("DORVALE_PLAYER_HOME", home.c_str(), 1);
    const std::string initialize = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";

    std::vector<double> startUps;
    for (int i = 0; i < 200; ++i) {
        const auto started = Clock::now();
        Child child = start(program);
        child.send(initialize);
        std::string line;
        if (!child.readLine(line))
            return 1;
        startUps.push_back(since(started));
        child.finish();
    }
    report("start-up of --mcp to its initialize reply", startUps);

    // The plain get_status is the yardstick of the one with the track list.
    for (const int count : {40, 1000}) {
        Server server(home + "/control.sock", count);
        Child child = start(program);
        child.send(initialize);
        std::string line;
        child.readLine(line);
        for (const bool withTracks : {false, true}) {
            const std::string call = std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status","arguments":{"include_tracks":)")
                + (withTracks ? "true" : "false") + "}}}";
            for (int i = 0; i < 50; ++i) {
                child.send(call);
                child.readLine(line);
            }
            std::vector<double> trips;
            const int rounds = withTracks ? roundTrips * 40 / count : roundTrips;
            for (int i = 0; i < std::max(rounds, 100); ++i) {
                const auto started = Clock::now();
                child.send(call);
                if (!child.readLine(line))
                    return 1;
                trips.push_back(since(started));
            }
            const std::string what = "get_status round trip, " + std::to_string(count) + (withTracks ? " tracks listed" : " tracks, no list");
            report(what.c_str(), trips);
            std::printf("  (response line of %zu bytes)\n", line.size());
        }
        child.finish();
        ::unlink((home + "/control.sock").c_str());
    }
    reportObjectBuilding(program);
    const bool measured = reportPeakMemory(program, home);
    std::filesystem::remove_all(home);
    return measured ? 0 : 1;
}
