#include <cstdio>

// The --selftest entry of the app library. The self-check itself is not built yet; until it
// is, the mode says so and fails, so that nobody mistakes it for a passing run.
extern "C" __attribute__((visibility("default"))) int dorvale_selftest_main(int, char**)
{
    std::fputs("The self-check is not built yet.\n", stderr);
    return 1;
}
