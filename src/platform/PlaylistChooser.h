#pragma once

#include <optional>
#include <string>

// The open dialog for playlists.
namespace PlaylistChooser {

// The file name patterns the dialog offers: .yaml and .yml in any mix of cases.
const char* nameFilter();

// True when `path` ends in .yaml or .yml, in any case.
bool isPlaylistName(const std::string& path);

// Runs the desktop's open dialog, titled "Choose a playlist" with the button "Open", over the
// active window, for one existing YAML file. Returns its absolute path, or none when the dialog
// is cancelled or what was chosen is not a YAML file. `folder`, when given, is where it opens.
std::optional<std::string> choose(const std::string& folder = {});

}
