#pragma once

#include "playlists/Source.h"
#include "playlists/Tint.h"

#include <optional>
#include <string>

// One playable item of a playlist, as the reader made it. A plain value.
struct Track {
    // The id of the list that holds it, ".", and its position in that list from 0 ("0.3", "1.2.0").
    std::string id;
    std::string title;
    std::optional<std::string> about;
    Source source;
    std::optional<double> listedSeconds;
    Tint tint;
    std::optional<std::string> section;
    std::optional<std::string> album;

    // The key of this track's per-track state: see Source::key().
    const std::string& sourceKey() const { return source.key(); }

    // The finished-recording rule: a web address always is; a local file is when it exists, is
    // not empty and was last modified more than 1.2 s ago (else it is still being written).
    // Reads the file system on every call.
    bool isFinished() const;

    friend bool operator==(const Track&, const Track&) = default;
};

template <>
struct std::hash<Track> {
    size_t operator()(const Track& track) const noexcept
    {
        return std::hash<std::string>()(track.id) * 31 + std::hash<Source>()(track.source);
    }
};
