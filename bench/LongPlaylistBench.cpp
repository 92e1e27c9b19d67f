// What a long playlist costs the windowed app, beside a 10-track playlist in the same run.
//
// For each size: the built app (offscreen, muted, a fresh home) started on a playlist of that many
// recordings, measured from its start to the first answered status, the first `play` answered,
// its resident size once playing, and the time SIGTERM takes to end it. Then the same for a
// playlist whose recordings are all still missing (every row "on its way"): the CPU the idle app
// uses and the round trip of a status, beside the same number of recordings present. Goals, long
// against the yardstick: start and play ≤ 2×, RSS ≤ 1.3×; rows on their way cost no more than
// the same rows present (both look at every track's file once a second).
//
//   build/bench/long_playlist_bench [tracks [missing tracks]]    (defaults: 10000 20000)
#include "Timing.h"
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

enum class Recordings { present, missing };

// A playlist of `tracks` rows in one section. Present, each is a hard link to a silent recording
// of 3 minutes; missing, none of the files exists. A file takes at most 65,000 links, so every
// 60,000 tracks have an original of their own.
fs::path writePlaylist(const fs::path& folder, int tracks, Recordings recordings)
{
    const bool present = recordings == Recordings::present;
    constexpr int linksPerOriginal = 60000;
    fs::create_directories(folder);
    fs::path original;
    const fs::path playlist = folder / "long.yaml";
    std::ofstream file(playlist);
    file << "title: A Long Playlist\nsections:\n  - title: All\n    tracks:\n";
    for (int i = 1; i <= tracks; ++i) {
        const std::string name = "track-" + std::to_string(i) + ".wav";
        if (present && (i - 1) % linksPerOriginal == 0) {
            original = folder / ("original-" + std::to_string(i / linksPerOriginal + 1) + ".wav");
            SilentRecording::write(original.string(), 180);
            fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::minutes(1));
        }
        if (present)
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
    status = Timing::millisecondsSince(started);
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
        made.play = Timing::millisecondsSince(asked);
        app.waitFor([](const nlohmann::json& s) { return s["playback"].value("state", "") == "playing"; },
                    std::chrono::seconds(30));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        made.rss = statusField(app.pid(), "VmRSS") / 1024.0;
        const auto signalled = Clock::now();
        app.signal(SIGTERM);
        app.waitForExit();
        made.quit = Timing::millisecondsSince(signalled);
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return made;
}

struct Waiting {
    double status = 0; // start to the first status that shows the playlist
    double cpu = 0;    // share of one core over 5 s of idling, in %
    double ask = 0;    // median round trip of a status afterwards
    double size = 0;   // of that status, in KB
};

// The idle app, its recordings all present or all missing.
std::optional<Waiting> idle(int tracks, Recordings recordings)
{
    const std::string home = RunningApp::temporaryHome();
    const fs::path playlist = writePlaylist(fs::path(home) / "music", tracks, recordings);
    Waiting made;
    {
        const auto started = Clock::now();
        RunningApp app({home, {playlist.string()}, {}});
        if (!opens(app, started, made.status, "missing tracks", tracks))
            return std::nullopt;
        // Recordings that are there are measured first (off the main thread): the idling starts
        // once that is done, when a second costs less than a tenth of a core.
        for (int i = 0; i < 300; ++i) {
            const double start = cpuMilliseconds(app.pid());
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (cpuMilliseconds(app.pid()) - start < 100)
                break;
        }
        const double before = cpuMilliseconds(app.pid());
        const auto idled = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        made.cpu = (cpuMilliseconds(app.pid()) - before) / Timing::millisecondsSince(idled) * 100;
        std::vector<double> asks;
        for (int i = 0; i < 9; ++i) {
            const auto asked = Clock::now();
            const auto reply = app.ask({{"command", "status"}});
            asks.push_back(Timing::millisecondsSince(asked));
            made.size = reply ? reply->dump().size() / 1024.0 : 0;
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

    // Every row "on its way" against the same rows present: what the waiting rows cost beyond
    // the once-a-second look at every track's file, which both pay. A status lists every
    // recording not ready, so its size (and time) grows with those, rows or no rows.
    const auto few = idle(yardstick, Recordings::missing);
    const auto many = idle(missing, Recordings::missing);
    const auto here = idle(missing, Recordings::present);
    if (!few || !many || !here)
        return 1;
    std::printf("%-32s %12s %12s %12s  %s\n", "recordings missing", std::to_string(yardstick).c_str(),
                std::to_string(missing).c_str(), (std::to_string(missing) + " here").c_str(), "missing/here");
    const auto row = [](const char* what, double a, double b, double c, const char* unit) {
        std::printf("%-32s %9.1f %-2s %9.1f %-2s %9.1f %-2s  %7.2fx\n", what, a, unit, b, unit, c, unit, b / c);
    };
    row("start to first status", few->status, many->status, here->status, "ms");
    row("idle CPU, share of a core", few->cpu, many->cpu, here->cpu, "%");
    row("status round trip, median", few->ask, many->ask, here->ask, "ms");
    row("status size", few->size, many->size, here->size, "KB");
    std::printf("goal: idle CPU and status time with the rows on their way no more than with the rows here,\n"
                "beside what the status's longer list of recordings not ready costs\n");
    return 0;
}
