#pragma once

#include "playlists/Tint.h"
#include "playlists/Track.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// One playlist as read from its file. Only the reader makes these; nothing writes a playlist
// file from one. A plain value compared field by field (warnings included), so the session
// can tell a changed file from an unchanged one.
struct Playlist {
    struct Note {
        std::optional<std::string> label;
        std::string text;
        friend bool operator==(const Note&, const Note&) = default;
    };

    enum class TitleStyle { italic, roman };

    struct Style {
        Tint pencil{0xE06B54};
        Tint highlighter{0xE8D26B};
        TitleStyle sectionTitles = TitleStyle::italic;
        friend bool operator==(const Style&, const Style&) = default;
    };

    struct Album {
        // "1.2" for an album written in the file; "run-" + the first track's id for one the
        // reader gathered from tracks standing side by side.
        std::string id;
        std::optional<std::string> label;
        std::optional<std::string> title;
        std::optional<std::string> about;
        std::optional<Note> note;
        Tint tint;
        std::vector<Track> tracks;
        friend bool operator==(const Album&, const Album&) = default;
    };

    // A single track or an album.
    struct Item {
        std::variant<Track, Album> value;

        const std::string& id() const;
        const Track* single() const { return std::get_if<Track>(&value); }
        const Album* album() const { return std::get_if<Album>(&value); }
        friend bool operator==(const Item&, const Item&) = default;
    };

    struct Section {
        // "0" for the tracks before the sections (and a plain list of files), else "1", "2", ...
        std::string id;
        std::optional<std::string> label;
        std::optional<std::string> title;
        std::optional<Note> note;
        Tint tint;
        std::vector<Item> items;
        friend bool operator==(const Section&, const Section&) = default;
    };

    std::string title;
    std::optional<std::string> headline;
    std::optional<std::string> meta;
    std::optional<std::string> colophon;
    std::optional<Note> note;
    Style style;
    std::optional<float> speed;  // within 0.5 to 2 when set
    bool playsOnOpen = false;
    bool playsNextTrack = true;
    std::vector<Section> sections;
    std::vector<std::string> warnings;

    // Every track in play order.
    std::vector<Track> tracks() const;
    // Calls `each` with every track in play order, as `tracks()` lists them, copying none.
    template <class Each>
    void forEachTrack(Each&& each) const
    {
        for (const Section& section : sections)
            for (const Item& item : section.items) {
                if (const Track* track = item.single())
                    each(*track);
                else
                    for (const Track& track : item.album()->tracks)
                        each(track);
            }
    }

    friend bool operator==(const Playlist&, const Playlist&) = default;
};
