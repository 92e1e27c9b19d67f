// A whole `dorvale-player --check` of a long playlist, beside libyaml's own event scan of the same
// file in a program that links only libyaml: wall time from spawn to exit, CPU time (user and
// system: on a loaded machine the wall time is mostly waiting for a core) and peak resident
// size, at 10,000 and 100,000 tracks. Two scans serve as yardsticks: libyaml reading the file in
// its own small chunks, and libyaml scanning the file's whole text read into memory first (the
// reader takes a playlist's whole text, so that is the least it can hold). The three take
// turns; medians are printed, with the ratios against each scan.
// Goals: --check at most 2x the scan's time and at most 3x its peak memory.
// Then a sparse 1 GiB file, refused as too large, beside a one-track playlist: time and peak
// memory of --check, of this build and, when one is named, of another build (an older one).
// Goals: refused in under a second, peak under 200 MB.
//
//   build/bench/check_bench [rounds] [another dorvale-player]
#include "Timing.h"
#include "GeneratedPlaylist.h"
#include "playlists/PlaylistReader.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Run {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    double peakMegabytes = 0;
    int status = -1;
};

double milliseconds(const timeval& time)
{
    return time.tv_sec * 1e3 + time.tv_usec / 1e3;
}

// Every program runs on the core this benchmark started on: on a shared machine some cores run at
// half the speed of others for minutes at a time, and two programs measured on different cores
// would compare the cores, not the programs.
int benchCore = -1;

// Started with fork and exec, not posix_spawn: a child that shares this process's memory until
// its exec (as posix_spawn's does) counts this process's own peak in its peak.
Run run(const std::vector<std::string>& command)
{
    std::vector<std::string> copies = command;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (benchCore >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(benchCore, &one);
            ::sched_setaffinity(0, sizeof one, &one);
        }
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0) {
        std::fprintf(stderr, "could not start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return {std::chrono::duration<double, std::milli>(elapsed).count(),
            milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime), usage.ru_maxrss / 1024.0,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The runs of one program, reported by their medians.
struct Runs {
    std::vector<double> times, cpu, peaks;
    int status = -1;  // of the last run

    void add(const Run& one)
    {
        times.push_back(one.milliseconds);
        cpu.push_back(one.cpuMilliseconds);
        peaks.push_back(one.peakMegabytes);
        status = one.status;
    }

    void print(const char* name) const
    {
        std::printf("  %-30s %8.1f ms wall  %8.1f ms CPU  %6.1f MB peak\n", name, Timing::median(times), Timing::median(cpu),
                    Timing::median(peaks));
    }

    void printRatio(const char* name, const Runs& yardstick) const
    {
        std::printf("  %-30s %8.2fx       %8.2fx (goal <= 2x)  %4.2fx (goal <= 3x)\n", name,
                    Timing::median(times) / Timing::median(yardstick.times), Timing::median(cpu) / std::max(Timing::median(yardstick.cpu), 0.01),
                    Timing::median(peaks) / Timing::median(yardstick.peaks));
    }
};

}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char folder[] = "/tmp/dorvale-check-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    // The playlists name their files relative to themselves, some through "..": kept one folder
    // down, every file they name is inside this benchmark's own folder, and all are missing.
    const std::string lists = std::string(folder) + "/lists";
    ::mkdir(lists.c_str(), 0700);
    benchCore = ::sched_getcpu();
    std::printf("whole-process --check beside libyaml's event scan, median of %d runs each, all on core %d\n", rounds,
                benchCore);
    for (const int tracks : {10000, 100000}) {
        const std::string playlist = lists + "/tracks-" + std::to_string(tracks) + ".yaml";
        std::size_t bytes = 0;
        {
            const std::string text = generatedPlaylist(tracks, tracks < PlaylistReader::maximumTracks);
            std::ofstream(playlist) << text;
            bytes = text.size();
        }
        // A child's peak counts the pages this process holds when it forks: keep them few.
        ::malloc_trim(0);
        Runs check, scan, wholeScan;
        for (int i = 0; i < rounds; ++i) {
            check.add(run({DORVALE_PLAYER, "--check", playlist}));
            scan.add(run({LIBYAML_ONLY, playlist}));
            wholeScan.add(run({LIBYAML_ONLY, "--whole", playlist}));
        }
        std::printf("%6d tracks (%.1f MB%s):\n", tracks, bytes / 1e6,
                    tracks < PlaylistReader::maximumTracks ? ", with albums" : ", no albums: they count against the limit");
        check.print("dorvale-player --check");
        scan.print("libyaml scan, file in chunks");
        wholeScan.print("libyaml scan, whole text");
        check.printRatio("ratio to the chunked scan", scan);
        check.printRatio("ratio to the whole-text scan", wholeScan);
        std::remove(playlist.c_str());
    }

    // A playlist file over the bound: refused unread, whatever its size. The yardstick is the
    // same program checking a playlist of one track.
    const std::string huge = lists + "/huge.yaml";
    const std::string tiny = lists + "/tiny.yaml";
    std::ofstream(huge) << "- a.m4a\n";
    std::filesystem::resize_file(huge, std::uintmax_t(1) << 30);  // sparse: takes no room
    std::ofstream(tiny) << "- a.m4a\n";
    std::printf("a sparse 1 GiB playlist file beside a one-track playlist (goals: under 1 s, peak under 200 MB):\n");
    std::vector<std::pair<std::string, std::string>> programs{{"this build", DORVALE_PLAYER}};
    if (argc > 2)
        programs.emplace_back("the other build", argv[2]);
    for (const auto& [name, program] : programs) {
        Runs big, small;
        for (int i = 0; i < rounds; ++i) {
            big.add(run({program, "--check", huge}));
            small.add(run({program, "--check", tiny}));
        }
        std::printf(" %s (%s):\n", name.c_str(), program.c_str());
        big.print(("1 GiB, exit " + std::to_string(big.status)).c_str());
        small.print(("one track, exit " + std::to_string(small.status)).c_str());
    }
    std::remove(huge.c_str());
    std::remove(tiny.c_str());
    std::printf("(a program that does nothing peaks at %.1f MB here: what every peak above counts of the\n"
                " pages this benchmark holds when it forks)\n",
                run({"/bin/true"}).peakMegabytes);
    ::rmdir(lists.c_str());
    ::rmdir(folder);
    return 0;
}
