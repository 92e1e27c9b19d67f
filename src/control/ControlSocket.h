#pragma once

#include <optional>
#include <string>

// Where the control socket's file goes, shared by both ends: the app's server makes its folders
// and binds there; the --mcp mode, finding nobody there, learns from the same checks whether an
// app it starts could serve there at all, so it can tell the agent why not instead of starting
// app after app that cannot.
namespace ControlSocket {

// Makes the home folder and the socket's own folder (both 0700); a socket folder outside the
// home, in a folder others write to, must be the user's own and closed to others. Then checks
// that nothing stands at `path` that the server could not replace (a folder) and that the folder
// takes new files. Nothing when a socket can be made at `path`; else why not, as
// `couldNotMake` words it.
[[nodiscard]] std::optional<std::string> prepare(const std::string& path, const std::string& home);

// The file that binding to `path` makes: its first 103 bytes (ControlLine::address).
std::string boundPath(const std::string& path);

// "the control socket /a/control.sock could not be made (Read-only file system)." A sentence to
// follow a lead-in, in the style of TextFile's failures.
std::string couldNotMake(const std::string& path, int error);

}
