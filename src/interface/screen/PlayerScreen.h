#pragma once

#include "playlists/PlaylistReaderFailure.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <string>

class Masthead;
class PlaylistScreen;
class Session;
class QScrollArea;
class QVBoxLayout;

// The whole content of the main window: the masthead on top and, below it, the screen the session
// calls for: the playlist page while a playlist is open (also after a failed re-read, which the
// page reports itself), the trouble screen while the open file cannot be read, and the welcome
// screen before anything has been opened. It follows the session's changes at once.
//
// Page Down, Page Up, Home and End move the screen shown, wherever the focus is (PageKeys).
// Playlist files dropped anywhere on it are opened: the first .yaml or .yml file of the drop.
// When it is first shown it dresses the window it sits in (AppWindow::dress).
class PlayerScreen : public QWidget {
    Q_OBJECT

public:
    explicit PlayerScreen(Session& session, QWidget* parent = nullptr);

    static constexpr int narrowest = 360;
    static constexpr int idealWidth = 420;
    static constexpr int widest = 560;
    static constexpr int lowest = 560;
    static constexpr int idealHeight = 840;

    enum class Shown { Welcome, Trouble, Page };
    Shown shown() const { return m_shown; }
    // The screen below the masthead, and the scroll area that moves it (the keys move it too).
    QWidget* screen() const { return m_screen; }
    QScrollArea* shownScroll() const;
    Masthead* masthead() const { return m_masthead; }

    // The file a drop of `urls` opens: the first local file whose extension, in any case, is
    // "yaml" or "yml"; none when no file qualifies.
    static std::optional<std::string> playlistAmong(const QList<QUrl>& urls);

    QSize sizeHint() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void choose();
    void present(Shown shown, QWidget* screen);

    Session& m_session;
    Masthead* m_masthead;
    QVBoxLayout* m_layout;
    QWidget* m_screen = nullptr;
    Shown m_shown = Shown::Welcome;
    // What the shown screen was made for: the file of the page, the file and failure of the
    // trouble screen.
    std::optional<std::string> m_shownUrl;
    std::optional<PlaylistReader::Failure> m_shownFailure;
    bool m_dressed = false;
};
