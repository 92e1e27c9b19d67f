#pragma once

#include "playlists/PlaylistEditorNewTrack.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Adds one track to a playlist's text while every other line stays exactly as written.
namespace PlaylistEditor {

// The playlist's text with the track's lines put where its layout calls for them: into the
// section titled `section` (made at the end of the sections, with `sectionColor` as its pencil,
// when there is none of that title), into the album titled `album` (made at the end of that
// list when there is none), or, with neither named, at the very end of the playlist.
// Titles match in any case. Every other byte stays as it was, line breaks included; a last line
// without a break gets one.
//
// The result is proven before it is given: it reads without failure, and its tracks are the old
// ones, unchanged and in the same order, with one more whose source is the new file's.
//
// Throws PlaylistReader::Failure: the reader's own failure (with its line) when `text` does not
// read; the reader's failure without a line when the track itself could not be in any playlist
// (its path or a text longer than a reading takes); a sentence without a line when the track
// would make the text larger than any reading takes (`PlaylistReader::largestFile`); or, without
// a line, a sentence that tells an agent the track could not be added and what to do instead.
// Nothing is changed then.
// `playlistPath` is never opened: it anchors relative paths and the default title, as for
// PlaylistReader::parse.
std::string adding(const NewTrack& track, const std::optional<std::string>& section,
                   const std::optional<std::string>& sectionColor, const std::optional<std::string>& album,
                   std::string_view text, const std::string& playlistPath);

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
