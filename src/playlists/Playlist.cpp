/*
 * Gives an item's id from whichever alternative it holds, and copies out every track in play
 * order.
 */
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
    forEachTrack([&all](const Track& track) { all.push_back(track); });
    return all;
}
