// One control request's round trip on the socket (connect, write the line, read the reply,
// close), beside the same round trip with a bare Unix-socket echo server, the physical limit
// of this machine. Prints p50 and p99 in microseconds.
//
// Then the cost of a status with its track list on the app's main thread (Control::answer alone,
// no socket), for playlists of 250 to 20,000 tracks, beside the plain status of the same
// playlist: the cost per track should not grow with the playlist. And the plain status of
// playlists whose recordings are all there, which should cost next to nothing per track.
//
//   bench/control_round_trip_bench [requests]     (default 10000)
#include "control/Control.h"
#include "control/ControlLine.h"
#include "control/ControlServer.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "support/FakeAudioEngine.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

const std::string request = R"({"command":"status"})";

struct Figures {
    double p50 = 0;
    double p99 = 0;
    int failures = 0;
};

// Round trips, one after the other, as the MCP mode makes them.
Figures measure(const std::string& path, int count)
{
    std::vector<double> micros;
    micros.reserve(count);
    Figures figures;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const std::optional<std::string> reply = ControlLine::ask(path, request, std::chrono::seconds(20));
        const auto end = Clock::now();
        if (!reply || reply->empty())
            ++figures.failures;
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    figures.p50 = micros[micros.size() / 2];
    figures.p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    return figures;
}

// The physical limit: accept, read one line, write it back, close; one thread, nothing else.
void echo(int listening)
{
    for (;;) {
        const int descriptor = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor < 0)
            return;
        if (const auto line = ControlLine::readLine(descriptor))
            ControlLine::writeLine(*line, descriptor);
        ::close(descriptor);
    }
}

int listenAt(const std::string& path)
{
    ::unlink(path.c_str());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un record = ControlLine::address(path);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0 || ::listen(descriptor, 16) != 0)
        return -1;
    return descriptor;
}

// Runs the client on its own thread while the main thread's event loop serves.
Figures whileServing(const std::string& path, int count)
{
    Figures figures;
    std::thread client([&] {
        figures = measure(path, count);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    client.join();
    return figures;
}

// A playlist of `count` tracks in sections of 50, every other track in an album, so that the
// descriptions carry what real ones do. Files under `where` (a folder where nothing is, so that
// every recording is missing, or a web address, so that every one is there).
std::string writePlaylist(const std::string& folder, const std::string& where, int count)
{
    const std::string path = folder + "/tracks-" + std::to_string(count) + "-" + std::to_string(where.size()) + ".yaml";
    std::ofstream out(path);
    out << "title: Bench\nsections:\n";
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0)
            out << "  - title: Part " << i / 50 + 1 << "\n    tracks:\n";
        out << "      - file: " << where << "/track-" << i + 1 << ".m4a\n        title: Track " << i + 1 << "\n"
            << "        seconds: " << 1800 + i % 97 << ".25\n";
    }
    return path;
}

// Median microseconds of one Control::answer of `line`, after a few to warm up.
double answerTime(Session& session, const std::string& line, int rounds)
{
    for (int i = 0; i < 3; ++i)
        Control::answer(line, session);
    std::vector<double> micros;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        const std::string reply = Control::answer(line, session);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (reply.size() < 40)
            std::printf("unexpected reply: %s\n", reply.c_str());
    }
    std::sort(micros.begin(), micros.end());
    return micros[micros.size() / 2];
}

std::unique_ptr<Session> sessionOf(const std::string& playlist)
{
    auto session = std::make_unique<Session>(std::make_unique<Player>(
        Keeping::nothing, std::make_unique<FakeAudioEngine>(), [](const std::string&) { return std::optional<double>(); }));
    session->open(playlist);
    return session;
}

void statusWithTracks(const std::string& folder)
{
    const std::vector<int> counts = {250, 1000, 4000, 20000};
    std::printf("\nstatus on the main thread (Control::answer, median), plain status as the yardstick;\n"
                "every recording missing, so the plain status lists every track as not ready\n");
    std::printf("%8s %14s %16s %16s\n", "tracks", "plain (us)", "with tracks (us)", "per track (us)");
    std::vector<double> perTrack;
    for (const int count : counts) {
        const auto session = sessionOf(writePlaylist(folder, "music/series", count));
        const int rounds = std::max(25, 500000 / count);
        const double plain = answerTime(*session, R"({"command":"status"})", rounds);
        const double full = answerTime(*session, R"({"command":"status","tracks":true})", rounds);
        perTrack.push_back((full - plain) / count);
        std::printf("%8d %14.1f %16.1f %16.3f\n", count, plain, full, perTrack.back());
    }
    const auto [least, most] = std::minmax_element(perTrack.begin(), perTrack.end());
    std::printf("per track, the dearest against the cheapest of %d to %d tracks: %.2fx (goal: at most 1.5x)\n",
                counts.front(), counts.back(), *most / *least);

    // What the plain status costs beyond the tracks not ready: every recording there, the last
    // track current (whose number is its key's first place in the list).
    std::printf("\nplain status with every recording there and the last track playing (median)\n");
    std::printf("%8s %14s %16s\n", "tracks", "plain (us)", "per track (us)");
    for (const int count : counts) {
        const auto session = sessionOf(writePlaylist(folder, "https://example.com/series", count));
        session->player().change(session->tracks().back(), {.playing = true, .fromTheStart = false});
        const double plain = answerTime(*session, R"({"command":"status"})", std::max(25, 500000 / count));
        std::printf("%8d %14.1f %16.3f\n", count, plain, plain / count);
    }
}

void print(const char* name, const Figures& figures)
{
    std::printf("%-44s p50 %8.1f us   p99 %8.1f us%s\n", name, figures.p50, figures.p99,
                figures.failures ? "   (some requests got no reply!)" : "");
}

}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    char pattern[] = "/tmp/dorvale-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    ::setenv("DORVALE_PLAYER_HOME", folder.c_str(), 1);
    QCoreApplication application(argc, argv);
    std::printf("%d round trips each (connect, write the request line, read the reply, close)\n", count);

    const std::string echoPath = folder + "/echo.sock";
    const int listening = listenAt(echoPath);
    std::thread echoing(echo, listening);
    measure(echoPath, count / 10);  // warm-up
    const Figures bare = measure(echoPath, count);
    ::shutdown(listening, SHUT_RDWR);
    echoing.join();
    ::close(listening);
    print("bare Unix-socket echo server", bare);

    {
        auto server = ControlServer::listen(folder + "/plain.sock", folder,
                                            [](std::string_view) { return std::string(R"({"ok":true})"); });
        whileServing(folder + "/plain.sock", count / 10);
        const Figures plain = whileServing(folder + "/plain.sock", count);
        print("control server, fixed reply", plain);
    }

    Session session(std::make_unique<Player>(Keeping::nothing, std::make_unique<FakeAudioEngine>()));
    auto server = ControlServer::listen(folder + "/control.sock", folder,
                                        [&](std::string_view line) { return Control::answer(line, session); });
    whileServing(folder + "/control.sock", count / 10);
    const Figures control = whileServing(folder + "/control.sock", count);
    print("control server, \"status\" by Control::answer", control);
    std::printf("ratio to the echo: p50 %.2fx, p99 %.2fx\n", control.p50 / bare.p50, control.p99 / bare.p99);

    server.reset();
    statusWithTracks(folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
