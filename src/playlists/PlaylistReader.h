#pragma once

#include "playlists/Playlist.h"
#include "playlists/PlaylistFields.h"
#include "playlists/PlaylistReaderFailure.h"
#include "playlists/PlaylistValues.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Yaml {
class Error;
}

// Turns a playlist file's text into a Playlist with its warnings, or refuses it with a Failure
// that names, where it can, the line at fault. Pure: reads no audio file and writes nothing.
namespace PlaylistReader {

// More tracks than this, alias repeats counted, and the playlist is refused.
inline constexpr long maximumTracks = 100000;

// The most one text field (a title, a note, an about line, ...) may hold once trimmed, in bytes:
// a few pages of prose, far beyond any title or note, and small enough that nothing that shows
// or sends a text ever has to cope with megabytes of it.
inline constexpr std::size_t maximumText = 64 * 1024;

// The most a track's local path may hold as written, in bytes: what the kernel takes as one path
// (PATH_MAX), so a longer one could never be opened. A web address may be as long as a text.
inline constexpr std::size_t maximumPath = 4096;
// The largest playlist file that any reading takes, in bytes: far above any real playlist
// (100,000 tracks with long paths and titles come to some 30 MB), and a bound on what a huge or
// endless file may cost before it is refused as too large.
inline constexpr std::size_t largestFile = std::size_t(64) << 20;  // 64 MiB

// Reads the file at `path` (an absolute path) as UTF-8 and parses it. Anything that is not a
// regular file, cannot be read or is not valid UTF-8 gives "The file could not be read: " + path.
Playlist read(const std::string& path);

// Reads as `read` does, but hands each track to `visit` as soon as it is made and keeps none: the
// sections come back without their items. For a caller that looks at each track once, so that a
// long playlist's tracks are never all held at once. Tracks come in play order, part by part,
// except that the playlist's own tracks, when its text names them only after its sections,
// come after the sections' (a track's id starts with its part's number). When the reading
// fails, the tracks visited before the failure belong to no playlist.
Playlist read(const std::string& path, const std::function<void(const Track&)>& visit);

// How a reading composes the text. Every reading builds a playlist's sections one by one while
// the text is composed, so that their YAML nodes never all stand in memory at once; `whole`
// composes the whole text first, as the reader does anyway for a playlist whose sections it
// cannot take one by one. Both give the same playlist, the same warnings and the same failure.
enum class Composing { bySection, whole };

// Reads a playlist from text. `playlistPath` is never opened: its folder anchors relative track
// paths (a relative `playlistPath` is taken in the current directory) and its name gives the
// title when the text gives none.
Playlist parse(std::string_view text, const std::string& playlistPath, Composing composing = Composing::bySection);

// A YAML layer error as a failure: "This is not valid YAML: " + its first line without the
// position, on the line that the position names (no line when it names none).
Failure syntaxFailure(const Yaml::Error& error);

// The folder that anchors a playlist's relative track paths.
std::string folderOf(const std::string& playlistPath);

}
