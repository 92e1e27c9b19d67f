// How long the windowed app takes from its start to its first answered status request.
// Starts the built app (offscreen, muted, a fresh home) several times and prints each run and
// the median. Goal: under 400 ms.
//
//   build/bench/app_start_bench [runs]
#include "ProcessFigures.h"
#include "support/RunningApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using ProcessFigures::cpuMilliseconds;

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> times;
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        const std::string home = RunningApp::temporaryHome();
        const auto started = std::chrono::steady_clock::now();
        RunningApp app({home, {}, {}});
        const auto status = app.waitForStatus(std::chrono::seconds(30));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (!status) {
            std::fprintf(stderr, "run %d: the app did not answer\n%s", run + 1, app.log().c_str());
            return 1;
        }
        const double used = cpuMilliseconds(app.pid());
        times.push_back(ms);
        cpu.push_back(used);
        std::printf("run %2d: first status after %7.1f ms (the app used %6.1f ms of CPU)\n", run + 1, ms, used);
        app.signal(SIGTERM);
        app.waitForExit();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("start-up to first answered status: median %.1f ms, best %.1f ms, worst %.1f ms; CPU used by then: "
                "median %.1f ms (%d runs; goal < 400 ms)\n",
                times[times.size() / 2], times.front(), times.back(), cpu[cpu.size() / 2], runs);
    return 0;
}
