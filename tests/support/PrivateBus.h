#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// For the main() of a test program that needs a session bus: the tests run inside a private
// bus of their own (dbus-run-session), never on the desktop's.
namespace PrivateBus {

// Runs the program again inside its own bus, and there runs its tests; a listing of the tests
// needs no bus.
inline int runTests(int argc, char** argv)
{
    std::vector<std::string> original(argv, argv + argc);
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!std::getenv("DORVALE_TEST_PRIVATE_BUS")) {
        ::setenv("DORVALE_TEST_PRIVATE_BUS", "1", 1);
        char self[4096];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return 1;
        std::vector<std::string> command{"dbus-run-session", "--", std::string(self, static_cast<std::size_t>(length))};
        command.insert(command.end(), original.begin() + 1, original.end());
        std::vector<char*> arguments;
        for (std::string& each : command)
            arguments.push_back(each.data());
        arguments.push_back(nullptr);
        ::execvp(arguments[0], arguments.data());
        std::perror("dbus-run-session");
        return 1;
    }
    return RUN_ALL_TESTS();
}

}
