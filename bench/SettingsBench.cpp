// What a change of a setting costs the main thread while the settings lock is in the way, beside
// the same change with no lock: a player that keeps its speed, in process, on a fake engine. For
// each shape at the lock's path: the first change (the one try that waits for the lock), the
// changes after it (median and longest), the longest single pass of the event loop while the
// retry runs for a few seconds, and the write at quit once the shape has gone.
//
//   build/bench/settings_bench [changes]    (default 200)
#include "Timing.h"
#include "playback/Home.h"
#include "playback/Player.h"
#include "playback/SettingsWriter.h"
#include "support/FakeAudioEngine.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Shape {
    const char* name;
    // Puts something at the lock's path; a lock object that the shape holds, when it holds one.
    std::function<std::unique_ptr<QLockFile>(const std::string& lock)> make;
};

// Changes the speed `count` times, ending at 1.5; each change's time in ms.
std::vector<double> changes(Player& player, int count)
{
    std::vector<double> times;
    for (int i = count - 1; i >= 0; --i) {
        const auto start = Clock::now();
        player.setSpeed(i % 2 == 0 ? 1.5f : 1.25f);
        times.push_back(Timing::millisecondsSince(start));
    }
    return times;
}

// The longest single pass of the event loop over `seconds`, in ms.
double longestPass(double seconds)
{
    double longest = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const auto start = Clock::now();
        QCoreApplication::processEvents();
        longest = std::max(longest, Timing::millisecondsSince(start));
    }
    return longest;
}

}

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/dorvale-bench-XXXXXX");
    ::setenv("DORVALE_PLAYER_HOME", home.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
    QCoreApplication application(argc, argv);
    // The player says once that its speed waits to be written; the figures are all this prints.
    QLoggingCategory::setFilterRules(QStringLiteral("dorvale.*.warning=false"));
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string lock = Home::settingsFile() + ".lock";

    Player player(Keeping::places, std::make_unique<FakeAudioEngine>());

    const double span = 2.0 * SettingsWriter::retryInterval.count() + 0.5;
    const std::vector<double> free = changes(player, count);
    const double idle = longestPass(span);
    std::printf("A speed change, %d of each, in ms (one run), and the longest pass of the event loop in the %.1f s after:\n",
                count, span);
    std::printf("  %-30s first %7.3f  median %6.3f  longest %6.3f   pass %6.3f with nothing pending\n",
                "no lock (yardstick)", free.front(), Timing::median(free), *std::max_element(free.begin(), free.end()), idle);

    const Shape shapes[] = {
        {"a folder", [](const std::string& path) {
             fs::create_directory(path);
             fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(1));
             return std::unique_ptr<QLockFile>();
         }},
        {"a dangling link", [](const std::string& path) {
             fs::create_symlink("nowhere", path);
             return std::unique_ptr<QLockFile>();
         }},
        {"another host's lock", [](const std::string& path) {
             std::ofstream(path) << "4242\ndorvale-player\nanother-host.invalid\n";
             return std::unique_ptr<QLockFile>();
         }},
        {"a lock a live process holds", [](const std::string& path) {
             auto held = std::make_unique<QLockFile>(QString::fromStdString(path));
             held->tryLock(0);
             return held;
         }},
    };
    for (const Shape& shape : shapes) {
        std::unique_ptr<QLockFile> held = shape.make(lock);
        const std::vector<double> blocked = changes(player, count + 1);
        const std::vector<double> after(blocked.begin() + 1, blocked.end());
        const double retry = longestPass(span);
        held.reset();
        fs::remove_all(lock);
        const auto quitStart = Clock::now();
        const bool written = !Home::keepPending() && Home::defaults()->value("speed").toFloat() == 1.5f;
        const double quit = Timing::millisecondsSince(quitStart);
        std::printf("  %-30s first %7.3f  median %6.3f  longest %6.3f   pass %6.3f retrying;  at quit once gone %6.3f%s\n",
                    shape.name, blocked.front(), Timing::median(after), *std::max_element(after.begin(), after.end()), retry,
                    quit, written ? "" : " (NOT WRITTEN)");
    }
    std::printf("The first change under a lock is the one try that waits for it (at most %lld ms): before, every\n"
                "change while the lock stayed in the way cost that.\n",
                static_cast<long long>(SettingsWriter::lockPatience.count()));
    return 0;
}
