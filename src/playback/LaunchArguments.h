#pragma once

#include <optional>
#include <string>
#include <vector>

// What the session needs of the command line: whether everything plays muted, and which
// playlist to open at launch. Part of `Launch` (app/Launch.h), kept here, below the program
// entry, so that the session reads it without reaching up into the app.
namespace Launch {

// The program entry keeps its argv here before anything asks. Without it (inside the app
// library, which has its own copy of this code) the command line is read from
// /proc/self/cmdline, so both halves see the same arguments.
void keepArguments(int argc, char** argv);

// The whole command line, program path included, as the process was started.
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

}
