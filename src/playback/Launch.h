#pragma once

#include <optional>
#include <string>
#include <vector>

// The program entry: picks one mode from the command line and runs it.
namespace Launch {

// Tests, in this order, whether one argument after the program path is exactly "--help",
// "--mcp", "--check" or "--selftest"; the first that matches decides the mode, and with none of
// them the windowed app starts. Never returns.
[[noreturn]] void main(int argc, char** argv);

// The whole command line, program path included, as the process was started. Also right inside
// the app library, which has its own copy of this code: there it is read from /proc/self/cmdline.
const std::vector<std::string>& arguments();

// "--muted" anywhere on the command line, or DORVALE_PLAYER_MUTED exactly "1". Worked out once.
bool isMuted();
// The same rule for a given command line and value of DORVALE_PLAYER_MUTED (null when unset).
bool isMuted(const std::vector<std::string>& arguments, const char* mutedVariable);

// The first argument after the program path whose extension is yaml or yml (any case) and that
// does not begin with "-": "~" expanded, made absolute and standardized. Worked out at every call.
std::optional<std::string> playlistArgument();
// The same rule for a given command line (program path first).
std::optional<std::string> playlistArgument(const std::vector<std::string>& arguments);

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
