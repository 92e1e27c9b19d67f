// How long the windowed app takes from its start to its first answered status request.
// Starts the built app (offscreen, muted, a fresh home) several times and prints each run and
// the median. Goal: under 400 ms.
//
//   build/bench/app_start_bench [runs]
#include "support/RunningApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The CPU time (user and system) the process has used so far, in milliseconds. On a busy
// machine the wall time mostly measures the wait for a core; this does not.
double cpuMilliseconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = 0;
    double system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stod(field);
        if (number == 15)
            system = std::stod(field);
    }
    return (user + system) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}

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
