/*
 * Builds an album's widgets top to bottom into one vertical stack: an optional head, a rule, and a
 * RowRun of its tracks. Only the head's about line changes afterwards, and it is rebuilt from the
 * player's lengths whenever they change.
 */
#include "interface/page/AlbumBlock.h"

#include "interface/controls/InkText.h"
#include "interface/controls/Label13.h"
#include "interface/page/InkRule.h"
#include "interface/page/MarginNote.h"
#include "interface/text/TextStyle.h"
#include "interface/page/RowRun.h"
#include "interface/page/Tally.h"
#include "interface/theme/Clock.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QVBoxLayout>

// m_album is a reference into the playlist, and m_playlist's shared pointer keeps that playlist,
// and so the album, alive.
AlbumBlock::AlbumBlock(const Playlist::Album& album, Tint highlighter, Session& session, const RowMaker& makeRow,
                       QWidget* parent)
    : QWidget(parent), m_playlist(makeRow.playlist), m_album(album), m_session(session)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // m_about exists only inside this branch, which is why hasHead tests it.
    if (m_album.title || m_album.label) {
        const QColor tint = tintColor(m_album.tint);
        auto* head = new QVBoxLayout;
        // The 12 below the head sets the gap down to the rule.
        head->setContentsMargins(0, 0, 0, 12);
        head->setSpacing(0);
        if (m_album.label) {
            m_label = new Label13(QString::fromStdString(*m_album.label), 10.5, tint, this);
            head->addWidget(m_label);
            head->addSpacing(4);
        }
        if (m_album.title) {
            m_title = new InkText(QString::fromStdString(*m_album.title), TextStyle::of(Face::Baskerville, 22),
                                  Lamp::ink(), this);
            head->addWidget(m_title);
        }
        head->addSpacing(4);
        m_about = new InkText(QString(), TextStyle::of(Face::BaskervilleItalic, 14.5), Lamp::graphite(), this);
        head->addWidget(m_about);
        if (m_album.note) {
            head->addSpacing(12);
            m_note = new MarginNote(*m_album.note, tint, MarginNote::Kind::note, this);
            head->addWidget(m_note);
        }
        stack->addLayout(head);
        // Connected only when the head exists, because refreshAbout dereferences m_about. Calling
        // it right away fills the line before the first signal.
        connect(&m_session.player(), &Player::lengthsChanged, this, &AlbumBlock::refreshAbout);
        refreshAbout();
    }

    stack->addWidget(new InkRule(this));
    std::vector<RowRun::Entry> entries;
    entries.reserve(m_album.tracks.size());
    // Tracks are numbered from 1 in the album's order.
    long long number = 1;
    for (const Track& track : m_album.tracks)
        entries.push_back({&track, number++});
    // A gap of 0 stacks the album's rows directly.
    m_run = new RowRun(std::move(entries), 0, highlighter, session, makeRow, this);
    stack->addWidget(m_run);
}

// Given an about of "Live", 3 tracks and 125 seconds, this builds "Live", the separator, the track
// tally, the separator and Clock's text for 125. With no about and 0 seconds, only the track tally
// remains.
std::string AlbumBlock::about(const Playlist::Album& album, double seconds)
{
    std::string made;
    if (album.about)
        made = *album.about + Tally::separator;
    made += Tally::tracks(album.tracks.size());
    if (seconds > 0)
        made += Tally::separator + Clock::longText(seconds);
    return made;
}

void AlbumBlock::refreshAbout()
{
    // The total comes from Tally::seconds over the album's tracks, as the player knows their
    // lengths now.
    m_about->setText(QString::fromStdString(about(m_album, Tally::seconds(m_album.tracks, m_session.player()))));
}

std::vector<TrackRow*> AlbumBlock::rows() const
{
    // The rows that exist now are the run's.
    return m_run->rows();
}
