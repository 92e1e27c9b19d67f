#pragma once

#include "playlists/Playlist.h"

#include <memory>
#include <vector>

// The open playlist as the page's blocks share it: one copy, and its tracks in play order as
// pointers into that copy. A long playlist is held once however many blocks and rows read it,
// and a total or a count walks it without copying a track.
class SharedPlaylist {
public:
    static std::shared_ptr<const SharedPlaylist> of(Playlist playlist);

    explicit SharedPlaylist(Playlist playlist);
    SharedPlaylist(const SharedPlaylist&) = delete;
    SharedPlaylist& operator=(const SharedPlaylist&) = delete;

    const Playlist& playlist() const { return m_playlist; }
    // Every track in play order (as `Playlist::tracks()`), pointing into `playlist()`.
    const std::vector<const Track*>& tracks() const { return m_tracks; }

private:
    Playlist m_playlist;
    std::vector<const Track*> m_tracks;
};
