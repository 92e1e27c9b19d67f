/*
 * Builds the now-playing strip as a column: times, title, subtitle, a row of controls and the
 * speed list. The scrubber sits over the top, outside the layout. Each control calls the session's
 * player directly, and the player's and session's change signals feed five slots that refresh only
 * their own parts. The constructor runs three of those slots once, so the bar starts in step with
 * the player. currentChanged decides whether the bar is visible, and it also refreshes the
 * subtitle.
 */
#include "interface/bar/PlayerBar.h"

#include "interface/bar/Fifteen.h"
#include "interface/bar/PlayMark.h"
#include "interface/bar/Scrubber.h"
#include "interface/bar/SkipButton.h"
#include "interface/bar/SpeedCaption.h"
#include "interface/bar/SpeedList.h"
#include "interface/bar/SpeedText.h"
#include "interface/bar/Times.h"
#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

PlayerBar::Subtitle PlayerBar::subtitle(const Track& track, bool isWaitingForNext)
{
    // The waiting notice wins over album and section: a track with an album still shows the notice
    // while the player waits.
    if (isWaitingForNext)
        return {QStringLiteral("waiting for the next track\u2026"), true};
    if (track.album)
        return {QString::fromStdString(*track.album), false};
    if (track.section)
        return {QString::fromStdString(*track.section), false};
    return {QStringLiteral(" "), false};
}

PlayerBar::PlayerBar(const Playlist& playlist, Session& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_highlighter(playlist.style.highlighter)
{
    Player& player = session.player();
    // With no current track the children are built from an empty Track; currentChanged at the end
    // of the constructor then hides the bar.
    const Track track = player.current().value_or(Track{});
    // As high as its lines need at the width it is given (the title takes one or two lines):
    // a fixed height would hold the bar to its one-line height and squash it from below.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    // The top margin equals the overhang, so the laid-out content begins at the card's top edge,
    // below the strip the pencil stands in.
    column->setContentsMargins(22, overhang, 22, 16);
    column->setSpacing(0);

    m_times = new Times(track, player, this);
    column->addSpacing(13);
    column->addWidget(m_times);

    m_title = new InkText(QString(), TextStyle::of(Face::Baskerville, 20), Lamp::ink(), this);
    m_title->setMaxLines(2);
    column->addSpacing(7);
    column->addWidget(m_title);

    m_subtitle = new InkText(QStringLiteral(" "), TextStyle::of(Face::BaskervilleItalic, 14.5), Lamp::graphite(), this);
    m_subtitle->setMaxLines(1);
    column->addSpacing(1);
    column->addWidget(m_subtitle);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(4);
    controls->setContentsMargins(0, 0, 0, 0);
    m_playMark = new PlayMark(player.isPlaying());
    // The buttons' actions hold the player by reference, so it must outlive the bar.
    m_play = new InkButton([&player] {
        if (player.isPlaying())
            player.pause();
        else
            player.play();
    }, m_playMark, this);
    controls->addWidget(m_play, 0, Qt::AlignVCenter);
    controls->addSpacing(10);
    // Jumps are relative to the player's time at the moment of the click; at 10 s, back asks for
    // −5, and what happens with a time outside the track is up to the player.
    m_back = new Fifteen(Direction::back, [&player] { player.seek(player.time() - 15); }, this);
    m_forward = new Fifteen(Direction::forward, [&player] { player.seek(player.time() + 15); }, this);
    m_previous = new SkipButton(Direction::back, [&player] { player.previous(); }, this);
    m_next = new SkipButton(Direction::forward, [&player] { player.next(); }, this);
    for (QWidget* button : {static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_forward),
                            static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next)})
        controls->addWidget(button, 0, Qt::AlignVCenter);
    // The expanding spacer pushes the speed button to the right end of the row.
    controls->addItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_speedCaption = new SpeedCaption(SpeedText::of(player.speed()));
    m_speed = new InkButton([&session] { session.setSpeedsOpen(!session.isSpeedsOpen()); }, m_speedCaption, this);
    m_speed->setOpen(session.isSpeedsOpen());
    m_speed->setAccessibleName(tr("Speed"));
    controls->addWidget(m_speed, 0, Qt::AlignVCenter);
    column->addSpacing(13);
    column->addLayout(controls);

    m_speeds = new SpeedList(player, m_highlighter, this);
    column->addWidget(m_speeds);

    // The scrubber is not in the layout: resizeEvent places it, and raise keeps it drawn over the
    // layout's children.
    m_scrubber = new Scrubber(track, player, this);
    m_scrubber->raise();

    connect(&player, &Player::currentChanged, this, &PlayerBar::currentChanged);
    connect(&player, &Player::isPlayingChanged, this, &PlayerBar::playingChanged);
    connect(&player, &Player::speedChanged, this, &PlayerBar::speedChanged);
    connect(&player, &Player::isWaitingForNextChanged, this, &PlayerBar::subtitleChanged);
    connect(&session, &Session::isSpeedsOpenChanged, this, &PlayerBar::speedsOpenChanged);

    // speedChanged is not run here because the caption was already built from the player's current
    // speed.
    currentChanged();
    playingChanged();
    speedsOpenChanged();
}

PlayerBar::~PlayerBar() = default;

void PlayerBar::currentChanged()
{
    const auto& current = m_session.player().current();
    if (!current) {
        setVisible(false);
        return;
    }
    m_times->setTrack(*current);
    m_scrubber->setTrack(*current);
    m_title->setText(QString::fromStdString(current->title));
    // The subtitle depends on the track's album, section and tint, so it is refreshed with every
    // new track, not only when the waiting state changes.
    subtitleChanged();
    setVisible(true);
}

void PlayerBar::playingChanged()
{
    const bool playing = m_session.player().isPlaying();
    m_playMark->setPlaying(playing);
    m_play->setAccessibleName(playing ? tr("Pause") : tr("Play"));
}

void PlayerBar::speedChanged()
{
    m_speedCaption->setText(SpeedText::of(m_session.player().speed()));
    // A new caption can change the button's width, so the layout is told to ask for its size
    // again.
    m_speed->updateGeometry();
}

void PlayerBar::subtitleChanged()
{
    const Player& player = m_session.player();
    const Track track = player.current().value_or(Track{});
    const Subtitle shown = subtitle(track, player.isWaitingForNext());
    m_subtitle->setText(shown.text);
    // Only the waiting notice takes the track's tint; album, section and the blank stay graphite.
    m_subtitle->setColour(shown.inTrackColour ? tintColor(track.tint) : Lamp::graphite());
}

void PlayerBar::speedsOpenChanged()
{
    const bool open = m_session.isSpeedsOpen();
    m_speed->setOpen(open);
    m_speeds->setVisible(open);
}

void PlayerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The overhang strip is painted in the page colour so that it merges with the page above, and
    // the card begins beneath it.
    painter.fillRect(QRect(0, 0, width(), overhang), Lamp::page());
    painter.fillRect(QRect(0, overhang, width(), height() - overhang), Lamp::card());
}

void PlayerBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Placed again on every resize because no layout manages it: full width and Scrubber::height
    // tall, starting at the widget's very top.
    m_scrubber->setGeometry(0, 0, width(), Scrubber::height);
    m_scrubber->raise();
}
