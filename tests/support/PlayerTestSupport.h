#pragma once

#include "playlists/Playlist.h"
#include "playlists/Track.h"

#include <sys/time.h>

#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace PlayerTestSupport {

inline Track track(const std::string& path, std::optional<double> listedSeconds = std::nullopt)
{
    Track made;
    made.id = "0." + path;
    made.title = path.substr(path.find_last_of('/') + 1);
    made.source = Source::file(path);
    made.listedSeconds = listedSeconds;
    return made;
}

inline Track webTrack(const std::string& address, const std::string& title)
{
    Track made;
    made.id = "0." + address;
    made.title = title;
    made.source = Source::web(address);
    return made;
}

inline Playlist playlist(const std::vector<Track>& tracks, bool playsNextTrack = true)
{
    Playlist made;
    made.title = "test";
    made.playsNextTrack = playsNextTrack;
    Playlist::Section section;
    section.id = "0";
    for (const Track& each : tracks)
        section.items.push_back(Playlist::Item{each});
    made.sections.push_back(section);
    return made;
}

// Makes the file look written long enough ago to count as a finished recording.
inline void age(const std::string& path)
{
    const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimes(path.c_str(), past);
}

// A small non-empty file written just now: a recording still being written, to the player.
inline void writeFreshFile(const std::string& path)
{
    std::ofstream(path) << "bytes";
}

// A small non-empty file that counts as a finished recording.
inline void writeFile(const std::string& path)
{
    writeFreshFile(path);
    age(path);
}

}
