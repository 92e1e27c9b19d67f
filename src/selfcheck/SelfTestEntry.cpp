#include "selfcheck/SelfTest.h"

// The --selftest entry of the app library, run by the executable's --selftest branch.
extern "C" __attribute__((visibility("default"))) int dorvale_selftest_main(int argc, char** argv)
{
    return SelfTest::main(argc, argv);
}
