// Start-up: `dorvale-player --check` on a small playlist, beside a program that links only
// libyaml and reads the same file. Both are started many times, taking turns, and the median
// wall time from spawn to exit is printed.
#include "Timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Spawns command[0] with the rest as its arguments and returns, in milliseconds, the wall time
// from just before the spawn until waitpid returns. If the spawn fails, the whole benchmark ends
// with status 1.
double millisecondsToRun(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers, so argv points into these copies, which must
    // outlive the spawn.
    std::vector<std::string> copies = command;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    // The argument vector must end in a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 is reopened on /dev/null, so the command's standard output never
    // reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so process creation counts in each time.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    // posix_spawn does not search PATH, so DORVALE_PLAYER and LIBYAML_ONLY must name the programs
    // by path.
    if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "could not start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

}

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100;
    char folder[] = "/tmp/dorvale-startup-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    // Both programs read this same file; it is removed again once all runs are done.
    const std::string playlist = std::string(folder) + "/small.yaml";
    std::ofstream(playlist) << "title: Small\ntracks:\n  - one.m4a\n  - file: two.m4a\n    seconds: 90\n"
                               "sections:\n  - title: Later\n    tracks: [https://example.org/three.mp3]\n";

    std::vector<double> player;
    std::vector<double> yardstick;
    // The two commands take turns within each round, so a slow moment of the machine falls on both
    // alike.
    for (int i = 0; i < runs; ++i) {
        player.push_back(millisecondsToRun({DORVALE_PLAYER, "--check", playlist}));
        yardstick.push_back(millisecondsToRun({LIBYAML_ONLY, playlist}));
    }
    std::remove(playlist.c_str());
    ::rmdir(folder);
    std::printf("start-up, median of %d runs:\n", runs);
    // The best run is printed beside the median as the least the start-up can cost.
    std::printf("dorvale-player --check small.yaml:   %6.2f ms (best %.2f ms)\n", Timing::median(player),
                *std::min_element(player.begin(), player.end()));
    std::printf("a program linking only libyaml:      %6.2f ms (best %.2f ms)\n", Timing::median(yardstick),
                *std::min_element(yardstick.begin(), yardstick.end()));
    return 0;
}
