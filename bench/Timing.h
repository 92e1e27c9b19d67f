// The two measures most benchmarks print: the time since a moment, and the median of repeated
// runs (the middle one, so one run slowed by the machine does not move it).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace Timing {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}
