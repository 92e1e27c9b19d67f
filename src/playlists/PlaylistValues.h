#pragma once

#include "playlists/Source.h"

#include <optional>
#include <string>
#include <string_view>

// The rules that turn one field's text into a value. All pure; numbers are read in the C
// locale's format whatever the process locale.
namespace PlaylistReader {

// A whole text read as a 64-bit number (90, 254.4, 1e3, +5); none for anything else, for a
// value out of range, and for infinity or not-a-number.
std::optional<double> number(std::string_view text);

// A track's length: a number of seconds, or minutes:seconds or hours:minutes:seconds (empty
// pieces dropped, pieces may have decimals). None otherwise, and none when not finite.
std::optional<double> seconds(std::string_view text);

// The number in a speed text, "×" and "x" removed: a 32-bit float from 0.5 to 2; none otherwise.
std::optional<float> speed(std::string_view text);

// Where a track's audio is: a web address ("http://", "https://", exactly so) kept as written,
// a "file://" URL's path, or a path ("~" expanded, relative ones taken in `folder`) standardized.
Source source(std::string_view text, std::string_view folder);

// The title made from a file name: its last component without its extension, "-" and "_" as
// blanks. "two-parts.mp3" gives "two parts".
std::string fileTitle(std::string_view text);

}
