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
void add(const std::string& path);

}
