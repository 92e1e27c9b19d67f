#pragma once

#include <chrono>

// How much longer than usual a test gives what takes real time (a reply, a measurement, a file
// change seen) before it calls it a failure: a build for a sanitizer runs several times slower.
// The factor comes from the build (cmake/DorvaleTesting.cmake). A wait that must get past a
// timer of the code's own, which runs on real time in any build, is not stretched.
namespace TestTime {

#ifdef DORVALE_TEST_TIME_SCALE
inline constexpr int scale = DORVALE_TEST_TIME_SCALE;
#else
inline constexpr int scale = 1;
#endif

template <typename Rep, typename Period>
constexpr std::chrono::duration<Rep, Period> scaled(std::chrono::duration<Rep, Period> limit)
{
    return limit * scale;
}

}
