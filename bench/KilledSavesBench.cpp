// What an app killed in the middle of its saves leaves behind, and how long the next start takes.
// Starts the built app (offscreen, muted) on one home again and again; each time a client keeps
// it saving (play, pause: places.json; a new speed: the settings) while the app is killed with
// SIGKILL at a random moment. Prints the scratch files and settings locks left in the home after
// all the kills, and the time from each restart to its first answered status, beside the same
// figure for a clean start in a fresh home (the yardstick).
//
//   build/bench/killed_saves_bench [kills]
//   DORVALE_BINARY_DIR=<another build> build/bench/killed_saves_bench   (another build's app)
#include "platform/SilentRecording.h"
#include "support/RunningApp.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Files in the home that no finished save leaves: scratch files beside places.json (named
// "places.json.XXXXXX" or ".places.json.XXXXXX") and the settings lock.
struct Leftovers {
    int scratch = 0;
    int settingsLock = 0;
};

Leftovers leftoversIn(const std::string& home)
{
    Leftovers found;
    for (const auto& entry : fs::directory_iterator(home)) {
        const std::string name = entry.path().filename().string();
        if ((name.rfind("places.json.", 0) == 0 || name.rfind(".places.json.", 0) == 0) && name != "places.json.unreadable")
            ++found.scratch;
        if (name == "settings.conf.lock")
            ++found.settingsLock;
    }
    return found;
}

void report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.1f ms, worst %.1f ms (%zu starts)\n", what, times[times.size() / 2], times.back(), times.size());
}

}

int main(int argc, char** argv)
{
    const int kills = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const std::string home = RunningApp::temporaryHome();
    const std::string playlist = home + "/list.yaml";
    {
        std::ofstream file(playlist);
        for (int i = 1; i <= 2; ++i) {
            const std::string recording = home + "/track-" + std::to_string(i) + ".wav";
            SilentRecording::write(recording, 600);
            fs::last_write_time(recording, fs::file_time_type::clock::now() - 10s);
            file << "- " << recording << "\n";
        }
    }

    std::vector<double> clean;
    for (int run = 0; run < 5; ++run) {
        const std::string fresh = RunningApp::temporaryHome();
        const auto started = std::chrono::steady_clock::now();
        RunningApp app({fresh, {playlist}, {}});
        if (!app.waitForStatus(60s)) {
            std::fprintf(stderr, "a clean start did not answer\n%s", app.log().c_str());
            return 1;
        }
        clean.push_back(millisecondsSince(started));
        app.signal(SIGTERM);
        app.waitForExit();
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
    }

    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> delay(0, 400);
    std::vector<double> restarts;
    int unanswered = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const auto started = std::chrono::steady_clock::now();
        RunningApp app({home, {playlist}, {}});
        if (!app.waitForStatus(60s)) {
            ++unanswered;
            continue;
        }
        restarts.push_back(millisecondsSince(started));
        std::atomic<bool> going{true};
        std::thread client([&] {
            for (int step = 0; going; ++step) {
                const nlohmann::json requests[] = {{{"command", "play"}},
                                                   {{"command", "pause"}},
                                                   {{"command", "speed"}, {"speed", step % 2 ? 1.25 : 1.5}}};
                (void)app.ask(requests[step % 3]);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + delay(random)));
        app.signal(SIGKILL);
        app.waitForExit();
        going = false;
        client.join();
    }
    const Leftovers left = leftoversIn(home);

    // One more start on the home the kills left, then an orderly quit.
    const auto started = std::chrono::steady_clock::now();
    RunningApp last({home, {playlist}, {}});
    const bool answered = last.waitForStatus(60s).has_value();
    const double lastStart = millisecondsSince(started);
    last.signal(SIGTERM);
    last.waitForExit();
    const Leftovers afterStart = leftoversIn(home);

    std::printf("after %d kills during saves: %d scratch files and %d settings locks left in the home; "
                "%d restarts gave no answer within 60 s\n",
                kills, left.scratch, left.settingsLock, unanswered);
    std::printf("after one more start and an orderly quit: %d scratch files, %d settings locks (start %s, %.1f ms)\n",
                afterStart.scratch, afterStart.settingsLock, answered ? "answered" : "did not answer", lastStart);
    if (!restarts.empty())
        report("restart after a kill to first answered status", restarts);
    report("yardstick, a clean start in a fresh home", clean);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
