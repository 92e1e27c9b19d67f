#pragma once

#include "playlists/Playlist.h"
#include "playlists/PlaylistFields.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace PlaylistReader {

// The state of one reading: the folder that relative paths are taken in, and the warnings met
// so far, in reading order. Throws Failure for problems of structure.
class Builder {
public:
    explicit Builder(std::string folder) : m_folder(std::move(folder)) { }

    // Bounds the text that the reading may copy into tracks, albums and warnings: aliases let a
    // few kilobytes name one long text a hundred thousand times. Past it, the reading fails
    // with "This playlist is too large to read." on `line`.
    void limitText(std::size_t bytes, int line)
    {
        m_textLeft = bytes;
        m_limitLine = line;
    }

    // A field's text (see Fields::text), refused past `maximumText`.
    std::optional<std::string> text(const Fields& fields, NameList names);

    std::optional<Playlist::Note> note(const Fields& fields);
    Tint pencil(const Fields& fields, Tint otherwise);
    Playlist::Style style(const Fields& playlist);
    std::optional<float> speed(const Fields& playlist);

    // The section at `index` (from 0) of the playlist's `sections` list.
    Playlist::Section section(const Yaml::Node* element, std::size_t index);

    // The items of a list (the value of a `tracks` key, or none), with part number `part`.
    std::vector<Playlist::Item> items(const Yaml::Node* list, const std::string& part, Tint tint,
                                      const std::optional<std::string>& section);

    std::vector<std::string> takeWarnings() { return std::move(m_warnings); }

    // From now on each track is handed to `visit` as soon as it is made, in play order, and kept
    // nowhere: lists give their albums without tracks, and runs of tracks give no items.
    void visitTracks(std::function<void(const Track&)> visit) { m_visit = std::move(visit); }
    // How many tracks were handed to the visitor so far.
    std::size_t visited() const { return m_visited; }

    // The text spent so far against the bound, and whether the reading failed for passing it.
    std::size_t spent() const { return m_spent; }
    bool overspent() const { return m_overspent; }

private:
    Playlist::Album album(const Fields& fields, const Yaml::Node* list, const std::string& id, Tint tint,
                          const std::optional<std::string>& section);
    // A loose track or a track mapping; throws for anything else.
    Track track(const Yaml::Node* element, const std::string& id, Tint tint, const std::optional<std::string>& section,
                const std::optional<std::string>& album);

    void spend(std::size_t bytes);
    void spend(const Track& track);
    // Adds the track to `list`, or only hands it to the visitor.
    void keep(Track&& track, std::vector<Track>& list);

    std::string m_folder;
    std::vector<std::string> m_warnings;
    std::size_t m_textLeft = static_cast<std::size_t>(-1);
    std::size_t m_spent = 0;
    bool m_overspent = false;
    int m_limitLine = 0;
    std::function<void(const Track&)> m_visit;
    std::size_t m_visited = 0;
};

}
