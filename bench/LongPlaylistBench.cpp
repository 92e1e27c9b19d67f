// What a long playlist costs the windowed app, beside a 10-track playlist in the same run.
//
// For each size: the built app (offscreen, muted, a fresh home) started on a playlist of that many
// recordings, measured from its start to the first answered status, the first `play` answered,
// its resident size once playing, and the time SIGTERM takes to end it. Then the same for a
// playlist whose recordings are all still missing (every row "on its way"): the CPU the idle app
// uses and the round trip of a status. Goals, long against the yardstick: start and play ≤ 2×,
// RSS ≤ 1.3×; with missing files the idle CPU must not grow with the rows.
//
//   build/bench/long_playlist_bench [tracks [missing tracks]]    (defaults: 10000 20000)
#include "platform/SilentRecording.h"
#include "ProcessFigures.h"
#include "support/RunningApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using ProcessFigures::cpuMilliseconds;
using ProcessFigures::statusField;

namespace {

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

enum class Recordings { present, missing };

// A playlist of `tracks` rows in one section. Present, each is a hard link to one silent
// recording of 3 minutes (one file on disk); missing, none of the files exists.
fs::path writePlaylist(const fs::path& folder, int tracks, Recordings recordings)
{
    fs::create_directories(folder);
    const fs::path original = folder / "original.wav";
    if (recordings == Recordings::present) {
        SilentRecording::write(original.string(), 180);
        fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    const fs::path playlist = folder / "long.yaml";
    std::ofstream file(playlist);
    file << "title: A Long Playlist\nsections:\n  - title: All\n    tracks:\n";
    for (int i = 1; i <= tracks; ++i) {
        const std::string name = "track-" + std::to_string(i) + ".wav";
        if (recordings == Recordings::present)
            fs::create_hard_link(original, folder / name);
        file << "      - file: " << name << "\n        title: Track number " << i << "\n";
    }
    return playlist;
}

// Waits for the app to show its playlist, timing it from `started` into `status`; says so when
// it never does.
bool opens(RunningApp& app, Clock::time_point started, double& status, const char* what, int tracks)
{
    const auto opened = app.waitFor(
        [](const nlohmann::json& s) { return s["playlist"].value("track_count", 0) > 0; }, std::chrono::seconds(180));
    status = since(started);
    if (!opened)
        std::fprintf(stderr, "%d %s: the app did not answer\n%s", tracks, what, app.log().c_str());
    return static_cast<bool>(opened);
}

struct Playing {
    double status = 0; // start to the first status that shows the playlist
    double play = 0;   // the first `play` answered
    double rss = 0;    // MB, 3 s after playing started
    double quit = 0;   // SIGTERM to exit
};

std::optional<Playing> play(int tracks)
{
    const std::string home = RunningApp::temporaryHome();
    const fs::path playlist = writePlaylist(fs::path(home) / "music", tracks, Recordings::present);
    Playing made;
    {
        const auto started = Clock::now();
        RunningApp app({home, {playlist.string()}, {}});
        if (!opens(app, started, made.status, "tracks", tracks))
            return std::nullopt;
        const auto asked = Clock::now();
        app.ask({{"command", "play"}});
        made.play = since(asked);
        app.waitFor([](const nlohmann::json& s) { return s["playback"].value("state", "") == "playing"; },
                    std::chrono::seconds(30));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        made.rss = statusField(app.pid(), "VmRSS") / 1024.0;
        const auto signalled = Clock::now();
        app.signal(SIGTERM);
        app.waitForExit();
        made.quit = since(signalled);
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return made;
}

struct Waiting {
    double status = 0; // start to the first status that shows the playlist
    double cpu = 0;    // share of one core over 5 s of idling, in %
    double ask = 0;    // median round trip of a status afterwards
};

std::optional<Waiting> wait(int tracks)
{
    const std::string home = RunningApp::temporaryHome();
    const fs::path playlist = writePlaylist(fs::path(home) / "music", tracks, Recordings::missing);
    Waiting made;
    {
        const auto started = Clock::now();
        RunningApp app({home, {playlist.string()}, {}});
        if (!opens(app, started, made.status, "missing tracks", tracks))
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double before = cpuMilliseconds(app.pid());
        const auto idled = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        made.cpu = (cpuMilliseconds(app.pid()) - before) / since(idled) * 100;
        std::vector<double> asks;
        for (int i = 0; i < 9; ++i) {
            const auto asked = Clock::now();
            app.ask({{"command", "status"}});
            asks.push_back(since(asked));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::sort(asks.begin(), asks.end());
        made.ask = asks[asks.size() / 2];
        app.signal(SIGTERM);
        app.waitForExit();
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return made;
}

}

int main(int argc, char** argv)
{
    const int yardstick = 10;
    const int tracks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int missing = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;

    const auto small = play(yardstick);
    const auto large = play(tracks);
    if (!small || !large)
        return 1;
    std::printf("%-32s %12s %12s %8s %s\n", "recordings present", std::to_string(yardstick).c_str(),
                std::to_string(tracks).c_str(), "ratio", "goal");
    const auto line = [](const char* what, double a, double b, const char* unit, const char* goal) {
        std::printf("%-32s %9.1f %-2s %9.1f %-2s %7.2fx %s\n", what, a, unit, b, unit, b / a, goal);
    };
    line("start to first status", small->status, large->status, "ms", "<= 2x");
    line("first play answered", small->play, large->play, "ms", "<= 2x");
    line("resident size while playing", small->rss, large->rss, "MB", "<= 1.3x");
    line("SIGTERM to exit", small->quit, large->quit, "ms", "");

    const auto few = wait(yardstick);
    const auto many = wait(missing);
    if (!few || !many)
        return 1;
    std::printf("%-32s %12s %12s\n", "recordings missing", std::to_string(yardstick).c_str(),
                std::to_string(missing).c_str());
    std::printf("%-32s %9.1f %-2s %9.1f %-2s %7.2fx\n", "start to first status", few->status, "ms", many->status, "ms",
                many->status / few->status);
    std::printf("%-32s %9.1f %-2s %9.1f %-2s   (goal: no growth with the rows)\n", "idle CPU, share of a core",
                few->cpu, "%", many->cpu, "%");
    std::printf("%-32s %9.1f %-2s %9.1f %-2s %7.2fx\n", "status round trip, median", few->ask, "ms", many->ask, "ms",
                many->ask / few->ask);
    return 0;
}
