/*
 * Reads self-check texts at one fixed place and turns the reader's outcome into optionals: read
 * keeps the playlist and swallows every exception, failure keeps only a reader Failure, and lines
 * builds a text from indented rows.
 */
#include "selfcheck/Documents.h"

#include "playlists/PlaylistReader.h"
#include "selfcheck/SelfTest.h"

namespace SelfTest::Documents {

std::optional<Playlist> read(std::string_view text)
{
    try {
        return PlaylistReader::parse(text, place());
    } catch (...) {
        return std::nullopt;
    }
}

std::string lines(std::initializer_list<std::pair<int, std::string_view>> table)
{
    std::string text;
    bool first = true;
    // A line feed goes before every row but the first, so the rows (0, "a:") and (2, "- b") give
    // "a:", a line feed, then two blanks and "- b".
    for (const auto& [blanks, rest] : table) {
        if (!first)
            text += '\n';
        first = false;
        text.append(static_cast<std::size_t>(blanks), ' ');
        text += rest;
    }
    return text;
}

std::vector<Track> tracks(const std::optional<Playlist>& playlist)
{
    return playlist ? playlist->tracks() : std::vector<Track>();
}

}

namespace SelfTest {

const std::string& place()
{
    static const std::string path = "/tmp/series/playlist.yaml";
    return path;
}

std::optional<PlaylistReader::Failure> failure(std::string_view text)
{
    try {
        PlaylistReader::parse(text, place());
    } catch (const PlaylistReader::Failure& failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}

}
