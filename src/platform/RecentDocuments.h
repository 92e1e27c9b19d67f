#pragma once

#include <string>

// The desktop's shared list of recently used documents: the freedesktop recently-used.xbel in
// $XDG_DATA_HOME (default ~/.local/share), which file choosers and launchers show.
namespace RecentDocuments {

// Where the list lives, worked out from the environment at every call.
std::string listPath();

// Puts the file at `path` (absolute) at the top of the list, as opened by Dorvale Player now.
// Every other application's entry is kept as it stands. When the list exists but cannot be read
// or understood, nothing is written: it is skipped silently rather than replaced.
//
// The entry reopens the file with this very program, named by its absolute path (a launcher's
// PATH may lack its folder) and handed the file as a URI: "'<program>' %u". Its MIME type is the
// one the system's MIME database gives a YAML file name (application/x-yaml on Debian 12,
// application/yaml where that is the registered name).
void add(const std::string& path);

// The command line recorded with every entry: this program's absolute path, quoted for the
// shell, and %u.
std::string command();

// The MIME type recorded for the file at `path`.
std::string mimeType(const std::string& path);

}
