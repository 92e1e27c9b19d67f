#include "interface/screen/PlayerScreen.h"

#include "interface/app/AppWindow.h"
#include "interface/page/PlaylistScreen.h"
#include "interface/screen/Masthead.h"
#include "interface/screen/PageKeys.h"
#include "interface/screen/TroubleScreen.h"
#include "interface/screen/WelcomeScreen.h"
#include "interface/theme/Lamp.h"
#include "playback/Session.h"
#include "playlists/Paths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

PlayerScreen::PlayerScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("playerScreen"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Lamp::page());
    setPalette(colours);
    setAutoFillBackground(true);
    setMinimumSize(narrowest, lowest);
    setMaximumSize(widest, QWIDGETSIZE_MAX);
    setAcceptDrops(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_masthead = new Masthead(session);
    m_layout->addWidget(m_masthead);
    new PageKeys(this, [this] { return shownScroll(); });

    connect(&session, &Session::playlistChanged, this, &PlayerScreen::choose);
    connect(&session, &Session::failureChanged, this, &PlayerScreen::choose);
    // While a playlist is set, a new file is always followed by the playlist's clearing; the
    // page is not made anew for the old playlist in between.
    connect(&session, &Session::urlChanged, this, [this] {
        if (!m_session.playlist())
            choose();
    });
    choose();
}

QSize PlayerScreen::sizeHint() const
{
    return QSize(idealWidth, idealHeight);
}

QScrollArea* PlayerScreen::shownScroll() const
{
    if (auto* page = qobject_cast<PlaylistScreen*>(m_screen))
        return page->scrollArea();
    return qobject_cast<QScrollArea*>(m_screen);
}

void PlayerScreen::choose()
{
    const auto& playlist = m_session.playlist();
    const auto& url = m_session.url();
    if (playlist) {
        auto* page = m_shown == Shown::Page ? static_cast<PlaylistScreen*>(m_screen) : nullptr;
        if (page && m_shownUrl == url) {
            // The same file read again: the page keeps its place and its rows.
            if (!(page->playlist() == *playlist))
                page->setPlaylist(*playlist);
            return;
        }
        m_shownUrl = url;
        m_shownFailure.reset();
        present(Shown::Page, new PlaylistScreen(*playlist, m_session));
        return;
    }
    if (const auto& failure = m_session.failure()) {
        if (m_shown == Shown::Trouble && m_shownUrl == url && m_shownFailure == failure)
            return;
        m_shownUrl = url;
        m_shownFailure = failure;
        present(Shown::Trouble, new TroubleScreen(*failure, url, m_session));
        return;
    }
    if (m_shown == Shown::Welcome && m_screen)
        return;
    m_shownUrl.reset();
    m_shownFailure.reset();
    present(Shown::Welcome, new WelcomeScreen(m_session));
}

void PlayerScreen::present(Shown shown, QWidget* screen)
{
    if (m_screen) {
        // The old screen may be the one whose button led here: it goes once its work is done.
        m_layout->removeWidget(m_screen);
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_shown = shown;
    m_screen = screen;
    m_layout->addWidget(m_screen, 1);
    if (isVisible())
        m_screen->show(); // at once, not after the layout's queued show
    m_masthead->raise();
}

namespace {

// The window only opens a dropped file: it answers a copy, whatever the drag proposed, so a
// source that was asked to move (Shift held) never takes the file as gone from its place.
void takeAsCopy(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

}

std::optional<std::string> PlayerScreen::playlistAmong(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const std::string path = url.toLocalFile().toStdString();
        if (Paths::isPlaylistName(Paths::lastComponent(path)))
            return path;
    }
    return std::nullopt;
}

void PlayerScreen::dragEnterEvent(QDragEnterEvent* event)
{
    // Nothing is highlighted; a drag that holds no playlist is refused from the start.
    if (event->mimeData()->hasUrls() && playlistAmong(event->mimeData()->urls()))
        takeAsCopy(event);
    else
        event->ignore();
}

void PlayerScreen::dragMoveEvent(QDragMoveEvent* event)
{
    takeAsCopy(event);
}

void PlayerScreen::dropEvent(QDropEvent* event)
{
    const auto playlist = event->mimeData()->hasUrls() ? playlistAmong(event->mimeData()->urls()) : std::nullopt;
    if (!playlist) {
        event->ignore();
        return;
    }
    takeAsCopy(event);
    m_session.open(*playlist);
}

void PlayerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_dressed)
        return;
    m_dressed = true;
    // Once, after this round of events, when the screen sits in its window.
    QTimer::singleShot(0, this, [this] {
        QWidget* top = window();
        AppWindow::dress(top != this ? top : nullptr);
    });
}
