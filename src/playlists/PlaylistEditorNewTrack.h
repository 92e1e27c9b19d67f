#pragma once

#include <optional>
#include <string>

namespace PlaylistEditor {

// The track an agent asks to add, its texts as the agent wrote them.
struct NewTrack {
    std::string file;                  // a path or a web address
    std::optional<std::string> title;
    std::optional<std::string> about;
    std::optional<double> seconds;
    std::optional<std::string> color;  // a pencil name or a hex value
};

}
