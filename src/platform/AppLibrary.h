#pragma once

// The seam between the light executable and the private app library.
//
// The windowed app and the self-check pull in Qt Widgets, libmpv and libavformat: about 240
// shared libraries and ~150 ms of start-up that --help, --check and --mcp must not pay. They
// live in lib/dorvale-player/libdorvale-app.so beside bin/, found from the running executable
// (/proc/self/exe), never from LD_LIBRARY_PATH or the current directory.
//
// The library exports two C entry points with this signature:
//     extern "C" int dorvale_app_main(int argc, char** argv);       // the windowed app
//     extern "C" int dorvale_selftest_main(int argc, char** argv);  // --selftest
// Each runs its mode to the end and returns the process's exit status.
namespace AppLibrary {

// Loads the app library and runs `entry` with the original arguments. Returns the entry's
// exit status. When the library cannot be loaded (a broken install: missing, unreadable, or
// needing a library the system lacks), or lacks the entry point, it writes one line on standard
// error naming the path it tried and the loader's reason, and returns 1.
int run(const char* entry, int argc, char** argv);

}
