#pragma once

#include "interface/page/RowMaker.h"
#include "playlists/Playlist.h"

#include <QWidget>

#include <vector>

class AlbumBlock;
class InkText;
class Label13;
class MarginNote;
class RowRun;
class Session;
class TrackRow;

// One section of the playlist: its head (label, title in italic or upright by the playlist's
// style, note) when it has a title, then its items: each single track under a rule and without a
// number (single tracks in a row make one RowRun), each album as an AlbumBlock.
class PartBlock : public QWidget {
public:
    // `section` is one of `makeRow.playlist`'s.
    PartBlock(const Playlist::Section& section, const Playlist::Style& style, Session& session,
              const RowMaker& makeRow, QWidget* parent = nullptr);

    // Room above the block: more when a head opens it.
    static constexpr int titledTop = 46;
    static constexpr int untitledTop = 28;
    static constexpr int itemGap = 26;
    static constexpr int headPull = 4;

    Label13* label() const { return m_label; }
    InkText* title() const { return m_title; } // none without a title
    MarginNote* note() const { return m_note; }
    // The rows shown now (those of the tracks in or near the view), in order: of the single
    // tracks, and of every track of the section, the albums' included.
    std::vector<TrackRow*> singles() const;
    std::vector<TrackRow*> rows() const;
    const std::vector<AlbumBlock*>& albums() const { return m_albums; }
    // Every run of rows of the section in order, the albums' included.
    const std::vector<RowRun*>& runs() const { return m_pieces; }

private:
    Label13* m_label = nullptr;
    InkText* m_title = nullptr;
    MarginNote* m_note = nullptr;
    std::vector<RowRun*> m_runs; // of single tracks
    std::vector<AlbumBlock*> m_albums;
    std::vector<RowRun*> m_pieces;
};
