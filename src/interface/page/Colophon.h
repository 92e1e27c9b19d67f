#pragma once

#include "interface/page/SharedPlaylist.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class FileLink;
class InkText;
class Session;

// The foot of the page: a rule, then the closing line (the playlist's own colophon, or the count
// and total length of its tracks) and, without an own colophon, a link to the playlist file that
// shows it in the file manager. Follows the player's lengths and `Session::url`.
class Colophon : public QWidget {
public:
    Colophon(std::shared_ptr<const SharedPlaylist> playlist, Session& session, QWidget* parent = nullptr);

    // The closing line: `own` when set; else the count, " · ", the total length and " · ", which
    // leads into the file link.
    static std::string closingLine(const std::optional<std::string>& own, std::size_t tracks, double seconds);
    static constexpr const char* linkTip = "Show this playlist in the file manager";

    InkText* line() const { return m_line; }
    FileLink* link() const { return m_link; } // none with an own colophon or no file open

private:
    void refreshLine();
    void refreshLink();

    std::shared_ptr<const SharedPlaylist> m_shared;
    const Playlist& m_playlist;
    Session& m_session;
    InkText* m_line;
    FileLink* m_link = nullptr;
};
