#pragma once

#include "playback/LaunchArguments.h"

#include <string>

// The program entry: picks one mode from the command line and runs it. What the session reads
// of the command line (muted, the playlist argument) is in playback/LaunchArguments.h.
namespace Launch {

// Tests, in this order, whether one argument after the program path is exactly "--help",
// "--mcp", "--check" or "--selftest"; the first that matches decides the mode, and with none of
// them the windowed app starts. Never returns.
[[noreturn]] void main(int argc, char** argv);

// The usage text printed by --help, without its final newline. `readme` is the installed
// README's path, named on its last line.
std::string usage(const std::string& readme);

// Where the README is installed beside this executable: <prefix>/share/doc/dorvale-player/README.md,
// the prefix being the folder above the executable's bin/.
std::string readmePath();

// Prints the check report of the playlist at `path` and gives the exit status: 0 all is well,
// 1 it cannot be read, 2 a local audio file does not exist.
int check(const std::string& path);

}
