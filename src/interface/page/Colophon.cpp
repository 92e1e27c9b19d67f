/*
 * Lays out a rule over one horizontal line that holds the closing text and, when there is no own
 * colophon, a file link. The text is rebuilt whenever the player's lengths change. The link is
 * torn down and rebuilt whenever the session's url changes.
 */
#include "interface/page/Colophon.h"

#include "interface/controls/InkText.h"
#include "interface/page/FileLink.h"
#include "interface/page/InkRule.h"
#include "interface/text/TextStyle.h"
#include "interface/page/Tally.h"
#include "interface/theme/Clock.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <filesystem>

// m_shared is declared before m_playlist, so it is initialised first, and m_playlist can take a
// reference from it.
Colophon::Colophon(std::shared_ptr<const SharedPlaylist> playlist, Session& session, QWidget* parent)
    : QWidget(parent), m_shared(std::move(playlist)), m_playlist(m_shared->playlist()), m_session(session)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 44, 22, 0);
    stack->setSpacing(0);
    stack->addWidget(new InkRule(this));

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 14, 0, 34);
    line->setSpacing(0);
    m_line = new InkText(QString(), TextStyle::of(Face::BaskervilleItalic, 14), Lamp::graphite(), this);
    // With an own colophon, the text takes all the width. Otherwise it stays at its natural width,
    // and the link takes the rest.
    line->addWidget(m_line, m_playlist.colophon ? 1 : 0);
    stack->addLayout(line);

    connect(&m_session.player(), &Player::lengthsChanged, this, &Colophon::refreshLine);
    refreshLine();
    // The link, and its url signal, exist only without an own colophon.
    if (!m_playlist.colophon) {
        connect(&m_session, &Session::urlChanged, this, &Colophon::refreshLink);
        refreshLink();
    }
}

std::string Colophon::closingLine(const std::optional<std::string>& own, std::size_t tracks, double seconds)
{
    if (own)
        return *own;
    // For example, 12 tracks and 3000 seconds give the tally, the separator, Clock's text and a
    // trailing separator that runs into the link.
    return Tally::tracks(tracks) + Tally::separator + Clock::longText(seconds) + Tally::separator;
}

void Colophon::refreshLine()
{
    const std::vector<const Track*>& tracks = m_shared->tracks();
    // An own colophon ignores the seconds, so no tally is made.
    const double seconds = m_playlist.colophon ? 0 : Tally::seconds(tracks, m_session.player());
    m_line->setText(QString::fromStdString(closingLine(m_playlist.colophon, tracks.size(), seconds)));
}

void Colophon::refreshLink()
{
    // Qt removes a deleted widget from its layout, so a url change never leaves a stale link
    // behind.
    delete m_link;
    m_link = nullptr;
    const auto& url = m_session.url();
    // With no file open, the line stands alone.
    if (!url)
        return;
    // Only the final path component is shown; the full path stays in the session.
    const std::string name = std::filesystem::path(*url).filename().string();
    m_link = new FileLink(QString::fromStdString(name), tintColor(m_playlist.style.pencil), this);
    m_link->setToolTip(QString::fromUtf8(linkTip));
    connect(m_link, &FileLink::clicked, &m_session, &Session::reveal);
    // Index 1 is the line layout, because the constructor adds the rule first and the line second.
    // Changing that order breaks this cast.
    auto* line = static_cast<QHBoxLayout*>(layout()->itemAt(1)->layout());
    line->addWidget(m_link, 1, Qt::AlignVCenter);
    // A child added after its parent is already visible must be shown explicitly.
    m_link->show();
}
