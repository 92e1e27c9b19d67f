/*
 * Holds one copy of a playlist for the page's blocks and keeps pointers to its tracks, so the
 * tracks are listed without being copied.
 */
#include "interface/page/SharedPlaylist.h"

std::shared_ptr<const SharedPlaylist> SharedPlaylist::of(Playlist playlist)
{
    return std::make_shared<const SharedPlaylist>(std::move(playlist));
}

SharedPlaylist::SharedPlaylist(Playlist playlist) : m_playlist(std::move(playlist))
{
    // The pointers are taken after the move into m_playlist, so they point into this object's own
    // copy, which never moves because copying is deleted.
    m_playlist.forEachTrack([this](const Track& track) { m_tracks.push_back(&track); });
}
