#pragma once

#include "interface/page/RowMaker.h"
#include "playlists/Playlist.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class InkText;
class Label13;
class MarginNote;
class RowRun;
class Session;
class TrackRow;

// An album of a section: its head (label, title, about line, note) when it has a title or a
// label, a rule, and its tracks as a run of rows numbered from 1. The about line follows the player's
// lengths.
class AlbumBlock : public QWidget {
public:
    // `album` is one of `makeRow.playlist`'s.
    AlbumBlock(const Playlist::Album& album, Tint highlighter, Session& session, const RowMaker& makeRow,
               QWidget* parent = nullptr);

    // The about line: the album's own words, the count of its tracks and, when above 0, their
    // total length, joined by " · ".
    static std::string about(const Playlist::Album& album, double seconds);

    bool hasHead() const { return m_about != nullptr; }
    Label13* label() const { return m_label; }
    InkText* title() const { return m_title; }
    InkText* aboutLine() const { return m_about; }
    MarginNote* note() const { return m_note; }
    // The rows shown now, in order: those of the tracks in or near the view.
    std::vector<TrackRow*> rows() const;
    RowRun* run() const { return m_run; }

private:
    void refreshAbout();

    std::shared_ptr<const SharedPlaylist> m_playlist; // which the album belongs to
    const Playlist::Album& m_album;
    Session& m_session;
    Label13* m_label = nullptr;
    InkText* m_title = nullptr;
    InkText* m_about = nullptr;
    MarginNote* m_note = nullptr;
    RowRun* m_run = nullptr;
};
