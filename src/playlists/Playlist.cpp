#include "playlists/Playlist.h"

const std::string& Playlist::Item::id() const
{
    if (const Track* track = single())
        return track->id;
    return album()->id;
}

std::vector<Track> Playlist::tracks() const
{
    std::vector<Track> all;
    for (const Section& section : sections) {
        for (const Item& item : section.items) {
            if (const Track* track = item.single())
                all.push_back(*track);
            else
                all.insert(all.end(), item.album()->tracks.begin(), item.album()->tracks.end());
        }
    }
    return all;
}
