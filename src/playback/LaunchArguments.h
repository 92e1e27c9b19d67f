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
// An argument written as a "file:" URI (as launchers hand files over) names its decoded local
// path; none when the first such argument is refused (see playlistRefusal).
std::optional<std::string> playlistArgument();
// The same rule for a given command line (program path first).
std::optional<std::string> playlistArgument(const std::vector<std::string>& arguments);

// A playlist named on the command line that cannot be opened, because it is a URI that names
// no file on this computer: another scheme, a "file:" URI of another host, or one that is not
// well formed.
struct Refusal {
    std::string argument;  // as written
    std::string reason;    // one sentence, naming the argument
};
// The refusal of the argument playlistArgument would take; none when it names a local path.
std::optional<Refusal> playlistRefusal(const std::vector<std::string>& arguments);

}
