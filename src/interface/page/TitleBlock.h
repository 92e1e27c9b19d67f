#pragma once

#include "interface/page/SharedPlaylist.h"
#include "playlists/PlaylistReaderFailure.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class InkText;
class Label13;
class MarginNote;
class Session;

// The top of the page: the playlist's title, the meta line (its own, or counts and the total
// length), the headline at a balanced width, the playlist's margin note and, after a failed
// re-read of the open file, a caution note. The meta line follows the player's lengths and the
// session's missing recordings; the caution follows `Session::failure`.
class TitleBlock : public QWidget {
public:
    TitleBlock(std::shared_ptr<const SharedPlaylist> playlist, Session& session, QWidget* parent = nullptr);

    // The meta line: `own` when the playlist has one; else from the number of tracks, how many of
    // them are finished recordings, and their total length in seconds.
    static std::string meta(const std::optional<std::string>& own, std::size_t tracks, std::size_t here,
                            double seconds);
    // The caution note's words after a failed re-read.
    static std::string caution(const PlaylistReader::Failure& failure);
    static constexpr const char* cautionLabel = "The file cannot be read just now";

    // The narrowest width from 171 to 342 points at which the headline takes no more height than
    // at 342, found by halving the interval (8 measurements), rounded up and 2 added: 175 to 344.
    // 342 when the headline's face is not installed.
    static int balancedWidth(const QString& headline);
    // The same search over a measuring function (height of the headline at a width).
    static int balancedWidth(const std::function<qreal(qreal width)>& heightAt);
    static constexpr qreal narrowest = 171;
    static constexpr qreal widest = 342;

    InkText* title() const { return m_title; }
    Label13* metaLine() const { return m_meta; }
    InkText* headline() const { return m_headline; } // none without a headline
    MarginNote* note() const { return m_note; }      // none without a note
    MarginNote* cautionNote() const { return m_caution; } // none while the last read succeeded

private:
    void refreshMeta();
    void refreshCaution();

    std::shared_ptr<const SharedPlaylist> m_shared;
    const Playlist& m_playlist;
    Session& m_session;
    InkText* m_title;
    Label13* m_meta;
    InkText* m_headline = nullptr;
    MarginNote* m_note = nullptr;
    QWidget* m_cautionPlace;
    MarginNote* m_caution = nullptr;
};
