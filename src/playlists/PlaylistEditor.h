#pragma once

#include "playlists/PlaylistEditorNewTrack.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Adds one track to a playlist's text while every other line stays exactly as written.
namespace PlaylistEditor {

// The text as a YAML scalar: plain when it is a safe, simple word or phrase (a letter first,
// then letters, digits, blanks and _ . / ~ ( ) -, not ending in a blank, not a YAML flag or
// null word); otherwise a double-quoted JSON string. Malformed UTF-8 gives "".
std::string scalar(std::string_view text);

// The shortest decimal text that reads back as the same number, with ".0" after plain digits
// (90 gives 90.0, 254.4 gives 254.4, 1e+100 stays 1e+100).
std::string secondsText(double seconds);

// The track as one list element at indentation 0: title, about, file, seconds and color lines,
// each only when given (the file always), the first behind "- ", the others behind two blanks.
std::vector<std::string> trackBlock(const NewTrack& track);

// The lines with `by` blanks in front of each.
std::vector<std::string> indented(std::vector<std::string> lines, std::size_t by);

}
