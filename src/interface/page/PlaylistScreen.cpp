#include "interface/page/PlaylistScreen.h"

#include "interface/bar/PlayerBar.h"

#include <QScrollArea>
#include <QVBoxLayout>

PlaylistScreen::PlaylistScreen(const Playlist& playlist, Session& session, QWidget* parent)
    : QWidget(parent), m_playlist(playlist), m_session(session)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(new QWidget);
    layout->addWidget(m_scroll, 1);
    m_bar = new PlayerBar(m_playlist, m_session, this);
    layout->addWidget(m_bar, 0);
}

PlaylistScreen::~PlaylistScreen() = default;

void PlaylistScreen::setPlaylist(const Playlist& playlist)
{
    m_playlist = playlist;
}
