// Feeds arbitrary text to the YAML layer and the playlist reader. Beyond "no crash, no hang",
// it checks what callers rely on: positions inside the text, last lines not before first lines,
// unique ids, the track limit, that reading the same text twice gives the same playlist, and that
// building sections while composing agrees with composing the whole text first.
#include "playlists/PlaylistReader.h"
#include "playlists/yaml/YamlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkPositions(const Yaml::Node* root, int lines)
{
    std::vector<const Yaml::Node*> pending{root};
    std::set<const Yaml::Node*> seen;
    while (!pending.empty()) {
        const Yaml::Node* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second)
            continue;
        check(node->line >= 1 && node->line <= lines);
        check(node->column >= 1);
        check(node->lastLine >= node->line && node->lastLine <= lines);
        for (const Yaml::Node* element : node->elements())
            pending.push_back(element);
        for (const Yaml::Pair& pair : node->pairs()) {
            pending.push_back(pair.key);
            pending.push_back(pair.value);
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text)
        lines += c == '\n';

    try {
        const Yaml::Document document = Yaml::compose(text);
        if (document.root())
            checkPositions(document.root(), lines);
    } catch (const Yaml::Error& error) {
        check(!error.text().empty());
    }

    try {
        const Playlist playlist = PlaylistReader::parse(text, "/tmp/fuzz/list.yaml");
        const std::vector<Track> tracks = playlist.tracks();
        check(tracks.size() <= static_cast<std::size_t>(PlaylistReader::maximumTracks));
        std::set<std::string> ids;
        for (const Playlist::Section& section : playlist.sections) {
            for (const Playlist::Item& item : section.items) {
                if (const Playlist::Album* album = item.album()) {
                    check(ids.insert(album->id).second);
                    for (const Track& track : album->tracks)
                        check(ids.insert(track.id).second);
                } else {
                    check(ids.insert(item.id()).second);
                }
            }
        }
        if (playlist.speed)
            check(*playlist.speed >= 0.5f && *playlist.speed <= 2.0f);
        check(PlaylistReader::parse(text, "/tmp/fuzz/list.yaml") == playlist);
    } catch (const PlaylistReader::Failure& failure) {
        check(!failure.message.empty());
        check(!failure.line || (*failure.line >= 1 && *failure.line <= lines));
    }

    // A reading builds the sections while it composes the text: composing the whole text first
    // must give the same playlist or the same failure.
    const auto outcome = [&text](PlaylistReader::Composing composing) -> std::variant<Playlist, PlaylistReader::Failure> {
        try {
            return PlaylistReader::parse(text, "/tmp/fuzz/list.yaml", composing);
        } catch (const PlaylistReader::Failure& failure) {
            return failure;
        }
    };
    check(outcome(PlaylistReader::Composing::bySection) == outcome(PlaylistReader::Composing::whole));
    return 0;
}
