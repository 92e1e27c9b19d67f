// Linked into every test program: before any test runs, the process is muted, uses Qt's
// offscreen platform, keeps its XDG folders (settings, state, recent files) in the build tree
// and sees no session bus, so no test can touch the user's real folders or desktop, or need a
// display. Set here rather than
// as CTest properties because test discovery does not carry a list of variables through.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool environmentSet = [] {
    const std::string scratch = DORVALE_TEST_SCRATCH;
    ::setenv("DORVALE_PLAYER_MUTED", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
    // Without a runtime folder Qt makes $TMPDIR/runtime-$USER and leaves it there; Qt wants it
    // private (0700), or warns.
    const std::string runtime = scratch + "/runtime";
    std::error_code ignored;
    std::filesystem::create_directories(runtime, ignored);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // A test that runs itself again inside its own private bus (dbus-run-session) keeps that bus.
    if (!std::getenv("DORVALE_TEST_PRIVATE_BUS"))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + scratch + "/no-session-bus").c_str(), 1);
    ::setenv("DORVALE_SOURCE_DIR", DORVALE_TEST_SOURCE_DIR, 1);
    ::setenv("DORVALE_BINARY_DIR", DORVALE_TEST_BINARY_DIR, 1);
    return true;
}();

}
