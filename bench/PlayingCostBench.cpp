// The price of playing: the windowed app (offscreen, muted, a fresh home) with a 1000-track
// playlist open plays a 10-minute FLAC, while mpv plays the same file with null audio output
// beside it, both over the same windows of time, so a shared machine's load falls on both alike.
// Prints each one's CPU share of one core and resident size, then the paused app's CPU share and
// wake-ups per second. Goal: the app's share at most 1.3x mpv's.
//
//   build/bench/playing_cost_bench [rounds] [seconds per round] [tracks]
//
// Needs mpv (apt-get install mpv): it makes the FLAC and is the yardstick.
#include "Timing.h"
#include "ProcessFigures.h"
#include "support/RunningApp.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

namespace fs = std::filesystem;

namespace {

// User and system CPU seconds of a whole process, its ended threads included.
double cpuSeconds(pid_t pid)
{
    return ProcessFigures::cpuMilliseconds(pid) / 1000.0;
}

// A field of /proc/<pid>/status in kB (or a count), -1 when there is none.
long statusField(const std::string& file, const std::string& name)
{
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

double residentMegabytes(pid_t pid)
{
    return statusField("/proc/" + std::to_string(pid) + "/status", "VmRSS") / 1024.0;
}

// Times any thread of the process went to sleep of its own accord: its wake-ups.
long wakeUps(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long total = 0;
    for (const auto& task : fs::directory_iterator(tasks))
        total += std::max(0L, statusField(task.path().string() + "/status", "voluntary_ctxt_switches"));
    return total;
}

class Mpv {
public:
    explicit Mpv(const std::string& file)
    {
        std::vector<std::string> texts{"mpv", "--no-config", "--no-terminal", "--no-video", "--vo=null", "--ao=null",
                                       "--mute=yes", file};
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&m_pid, "mpv", nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~Mpv()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

bool run(const std::vector<std::string>& command)
{
    std::vector<std::string> texts = command;
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int tracks = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
    const std::string home = RunningApp::temporaryHome();
    const fs::path folder = fs::path(home) / "music";
    fs::create_directories(folder);
    const auto cleanUp = [&] {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    };

    // A 10-minute tone, so the decoder has real work, made by mpv's own encoder.
    const fs::path original = folder / "original.flac";
    if (!run({"mpv", "--no-config", "--o=" + original.string(), "--of=flac", "--oac=flac",
              "av://lavfi:sine=frequency=440:sample_rate=44100:duration=600"})) {
        std::fprintf(stderr, "mpv could not make the recording: is mpv installed?\n");
        cleanUp();
        return 1;
    }
    fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    const fs::path playlist = folder / "long.yaml";
    {
        std::ofstream file(playlist);
        file << "title: A Long Evening\nsections:\n  - title: All\n    tracks:\n";
        // A thousand distinct tracks for the app, one file on disk.
        for (int i = 1; i <= tracks; ++i) {
            const std::string name = "track-" + std::to_string(i) + ".flac";
            fs::create_hard_link(original, folder / name);
            file << "      - file: " << name << "\n        title: Track number " << i << "\n";
        }
    }

    RunningApp app({home, {playlist.string()}, {}});
    if (!app.waitFor([](const nlohmann::json& s) { return s["playlist"].value("track_count", 0) > 0; },
                     std::chrono::seconds(120))) {
        std::fprintf(stderr, "the app did not open the playlist\n%s", app.log().c_str());
        cleanUp();
        return 1;
    }
    app.ask({{"command", "play"}});
    app.waitFor([](const nlohmann::json& s) { return s["playback"].value("state", "") == "playing"; });
    Mpv mpv(original.string());
    // The first seconds measure every track's length and lay the page out; let that pass.
    std::this_thread::sleep_for(std::chrono::seconds(10));

    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double ourStart = cpuSeconds(app.pid());
        const double theirStart = cpuSeconds(mpv.pid());
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ours.push_back(100 * (cpuSeconds(app.pid()) - ourStart) / wall);
        theirs.push_back(100 * (cpuSeconds(mpv.pid()) - theirStart) / wall);
        std::printf("round %d: dorvale-player %.2f%%, mpv %.2f%%\n", round + 1, ours.back(), theirs.back());
    }
    const auto status = app.ask({{"command", "status"}});
    const bool stillPlaying = status && (*status)["status"]["playback"].value("state", "") == "playing";
    const double ourMegabytes = residentMegabytes(app.pid());
    const double theirMegabytes = residentMegabytes(mpv.pid());

    app.ask({{"command", "pause"}});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto pauseStart = std::chrono::steady_clock::now();
    const double pausedCpu = cpuSeconds(app.pid());
    const long pausedWakeUps = wakeUps(app.pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double pauseWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - pauseStart).count();
    const double pausedShare = 100 * (cpuSeconds(app.pid()) - pausedCpu) / pauseWall;
    const double pausedRate = (wakeUps(app.pid()) - pausedWakeUps) / pauseWall;

    std::printf("playing a 10-minute FLAC muted, %d tracks open, %d rounds of %d s side by side (medians):\n", tracks,
                rounds, seconds);
    std::printf("  dorvale-player  %5.2f%% of a core   RSS %6.1f MB%s\n", Timing::median(ours), ourMegabytes,
                stillPlaying ? "" : "   (no longer playing!)");
    std::printf("  mpv             %5.2f%% of a core   RSS %6.1f MB\n", Timing::median(theirs), theirMegabytes);
    std::printf("  ratio           %5.2fx (goal <= 1.3x)\n", Timing::median(ours) / std::max(Timing::median(theirs), 0.01));
    std::printf("paused: dorvale-player %.2f%% of a core, %.1f wake-ups per second (its threads together)\n",
                pausedShare, pausedRate);
    app.signal(SIGTERM);
    app.waitForExit();
    cleanUp();
    return 0;
}
