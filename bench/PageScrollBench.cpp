// The playlist page with a long playlist, in process (offscreen, a player on a fake engine): how
// long building and first showing the page takes, and the longest the main thread is held by one
// step while the page is scrolled from top to bottom (a page at a time, so that every step brings a
// whole view of rows not seen before, then by a dragged thumb's jumps), each step painted. Printed beside a 10-track page. Goal: no step over 50 ms.
//
//   build/bench/page_scroll_bench [tracks]    (default 10000)
#include "Timing.h"
#include "interface/page/PlaylistScreen.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "support/FakeAudioEngine.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double build = 0;     // the page made, shown and painted once
    double page = 0;      // the longest step of a page, painted
    int pageSteps = 0;
    double jump = 0;      // the longest of 40 jumps of a dragged thumb, painted
};

Figures measure(const fs::path& home, int tracks)
{
    const fs::path folder = home / ("music-" + std::to_string(tracks));
    fs::create_directories(folder);
    const fs::path original = folder / "original.wav";
    std::ofstream(original) << "bytes";
    fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    {
        std::ofstream file(folder / "long.yaml");
        file << "title: A Long Playlist\nsections:\n  - title: All\n    tracks:\n";
        for (int i = 1; i <= tracks; ++i) {
            const std::string name = "track-" + std::to_string(i) + ".wav";
            fs::create_hard_link(original, folder / name);
            file << "      - file: " << name << "\n        title: Track number " << i << "\n";
        }
    }
    Session session(std::make_unique<Player>(Keeping::nothing, std::make_unique<FakeAudioEngine>(),
                                             [](const std::string&) { return std::optional<double>(); }));
    session.open((folder / "long.yaml").string());

    Figures made;
    auto started = Clock::now();
    PlaylistScreen screen(*session.playlist(), session);
    screen.resize(420, 840);
    screen.show();
    QApplication::processEvents();
    screen.repaint();
    made.build = Timing::millisecondsSince(started);

    QScrollBar* bar = screen.scrollArea()->verticalScrollBar();
    const auto step = [&](int value) {
        const auto at = Clock::now();
        bar->setValue(value);
        QApplication::processEvents();
        screen.repaint();
        return Timing::millisecondsSince(at);
    };
    for (int value = 0; value < bar->maximum(); value += bar->pageStep()) {
        made.page = std::max(made.page, step(value + bar->pageStep()));
        ++made.pageSteps;
    }
    for (int jump = 0; jump <= 40; ++jump)
        made.jump = std::max(made.jump, step(int(double(bar->maximum()) * ((jump * 17) % 41) / 40)));
    return made;
}

}

int main(int argc, char** argv)
{
    const int tracks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const fs::path home = fs::temp_directory_path() / ("page-scroll-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("DORVALE_PLAYER_HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int exitCode = 0;
    {
        QApplication app(argc, argv);
        const Figures small = measure(home, 10);
        const Figures large = measure(home, tracks);
        std::printf("%-40s %10s %10s\n", "the page", "10 tracks", (std::to_string(tracks) + " tracks").c_str());
        std::printf("%-40s %7.1f ms %7.1f ms\n", "made, shown and painted", small.build, large.build);
        std::printf("%-40s %7.1f ms %7.1f ms  (%d steps; goal <= 50 ms)\n", "longest step of a page, painted",
                    small.page, large.page, large.pageSteps);
        std::printf("%-40s %7.1f ms %7.1f ms  (goal <= 50 ms)\n", "longest jump of the thumb, painted", small.jump,
                    large.jump);
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return exitCode;
}
