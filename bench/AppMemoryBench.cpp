// The windowed app's memory with a 1000-track playlist open and playing, muted. Starts the built
// app (offscreen, a fresh home) on a playlist of 1000 silent recordings, plays, lets the track
// lengths be measured, and prints the resident set size. Goal: under 100 MB.
//
//   build/bench/app_memory_bench [tracks]
#include "platform/SilentRecording.h"
#include "ProcessFigures.h"
#include "support/RunningApp.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

using ProcessFigures::statusField;

int main(int argc, char** argv)
{
    const int tracks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const std::string home = RunningApp::temporaryHome();
    const fs::path folder = fs::path(home) / "music";
    fs::create_directories(folder);
    // One recording of 3 minutes, linked under a thousand names: a thousand distinct tracks for
    // the player, one file on disk.
    const fs::path original = folder / "original.wav";
    if (!SilentRecording::write(original.string(), 180)) {
        std::fprintf(stderr, "could not write %s\n", original.c_str());
        return 1;
    }
    fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    const fs::path playlist = folder / "thousand.yaml";
    {
        std::ofstream file(playlist);
        file << "title: A Thousand Tracks\nsections:\n  - title: All\n    tracks:\n";
        for (int i = 1; i <= tracks; ++i) {
            const std::string name = "track-" + std::to_string(i) + ".wav";
            fs::create_hard_link(original, folder / name);
            file << "      - file: " << name << "\n        title: Track number " << i << "\n";
        }
    }

    const auto started = std::chrono::steady_clock::now();
    RunningApp app({home, {playlist.string()}, {}});
    const auto opened = app.waitFor([](const nlohmann::json& s) { return s["playlist"].value("track_count", 0) > 0; },
                                    std::chrono::seconds(60));
    if (!opened) {
        std::fprintf(stderr, "the app did not open the playlist\n%s", app.log().c_str());
        return 1;
    }
    const double openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const long before = statusField(app.pid(), "VmRSS");
    const auto playAsked = std::chrono::steady_clock::now();
    app.ask({{"command", "play"}});
    const double playMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - playAsked).count();
    app.waitFor([](const nlohmann::json& s) { return s["playback"].value("state", "") == "playing"; }, std::chrono::seconds(30));
    // Time for the lengths of all tracks to be measured and the page to settle.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const auto status = app.ask({{"command", "status"}, {"tracks", true}});
    const long rss = statusField(app.pid(), "VmRSS");
    const long peak = statusField(app.pid(), "VmHWM");
    const long anonymous = statusField(app.pid(), "RssAnon");
    const long mapped = statusField(app.pid(), "RssFile") + statusField(app.pid(), "RssShmem");
    std::printf("%d tracks open, state %s: RSS %.1f MB (peak %.1f MB; %.1f MB before playing) (goal < 100 MB)\n", tracks,
                status && status->contains("status") ? (*status)["status"]["playback"].value("state", "?").c_str() : "?",
                rss / 1024.0, peak / 1024.0, before / 1024.0);
    std::printf("of which %.1f MB the app's own memory and %.1f MB pages of mapped files (libraries, fonts)\n",
                anonymous / 1024.0, mapped / 1024.0);
    std::printf("start to the playlist open (page built): %.0f ms; the first play answered in %.0f ms\n", openMs, playMs);
    app.signal(SIGTERM);
    app.waitForExit();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
