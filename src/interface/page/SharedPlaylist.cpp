#include "interface/page/SharedPlaylist.h"

std::shared_ptr<const SharedPlaylist> SharedPlaylist::of(Playlist playlist)
{
    return std::make_shared<const SharedPlaylist>(std::move(playlist));
}

SharedPlaylist::SharedPlaylist(Playlist playlist) : m_playlist(std::move(playlist))
{
    for (const Playlist::Section& section : m_playlist.sections)
        for (const Playlist::Item& item : section.items) {
            if (const Track* track = item.single())
                m_tracks.push_back(track);
            else
                for (const Track& track : item.album()->tracks)
                    m_tracks.push_back(&track);
        }
}
