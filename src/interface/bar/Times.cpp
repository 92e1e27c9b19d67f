/*
 * Keeps the time played and the time left as laid-out texts, refreshed on the player's time and
 * length signals and on a track change, and paints them at the two ends of one line on a shared
 * baseline. refresh() lays out again only a text that changed and renames the accessible element
 * to the combined spoken text. Painting relies on both texts being laid out, which the
 * constructor's refresh() ensures.
 */
#include "interface/bar/Times.h"

#include "interface/paint/Accessibility.h"
#include "interface/theme/Clock.h"
#include "interface/theme/Lamp.h"
#include "playback/Player.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

QString leftWord()
{
    return QCoreApplication::translate("PlayerBar", "left");
}

TextStyle digits()
{
    return TextStyle::of(Face::CharterRoman, 11.5);
}

}

Times::Times(const Track& track, Player& player, QWidget* parent)
    : QWidget(parent), m_track(track), m_player(player), m_word(leftWord(), TextStyle::of(Face::BaskervilleItalic, 11.5))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Accessibility::describe(this, QAccessible::StaticText, QString());
    connect(&m_player, &Player::timeChanged, this, &Times::refresh);
    connect(&m_player, &Player::lengthsChanged, this, &Times::refresh);
    refresh();
}

void Times::setTrack(const Track& track)
{
    m_track = track;
    refresh();
}

QString Times::played() const
{
    return QString::fromStdString(Clock::shortText(m_player.time()));
}

QString Times::clock() const
{
    const double length = m_player.length(m_track).value_or(0);
    // The trailing space is laid out with the clock, so the word drawn right after it needs no gap
    // of its own.
    return QString::fromStdString(Clock::shortText(length - m_player.time())) + QLatin1Char(' ');
}

QString Times::left() const
{
    return clock() + leftWord();
}

QString Times::spoken() const
{
    return QCoreApplication::translate("PlayerBar", "%1, %2").arg(played(), left());
}

void Times::refresh()
{
    const QString played = this->played();
    const QString clock = this->clock();
    // An empty optional counts as changed, so the first refresh lays out both texts.
    const bool playedChanged = !m_played || m_played->text() != played;
    const bool clockChanged = !m_clock || m_clock->text() != clock;
    if (playedChanged)
        m_played.emplace(played, digits());
    if (clockChanged)
        m_clock.emplace(clock, digits());
    if (playedChanged || clockChanged) {
        // The name changes only with a shown text, not on every time report.
        setAccessibleName(spoken());
        update();
    }
}

QSize Times::sizeHint() const
{
    const LaidText line(QStringLiteral("0:00"), digits());
    // Only the height matters; the width is a hint, since the policy lets the widget expand.
    return QSize(200, int(std::ceil(line.size().height())));
}

void Times::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Centres the played line and takes its first baseline as the shared one: height 20, line
    // height 14 and baseline 11 give 14, and the played text is drawn from y = 3.
    const qreal baseline = (height() - m_played->lineHeight()) / 2 + m_played->baseline(0);
    m_played->draw(painter, QPointF(0, baseline - m_played->baseline(0)), Lamp::graphite());

    // Right-aligned: on a 200-wide widget with a 30-wide clock and a 20-wide word, the clock
    // starts at 150 and the word at 180.
    const qreal x = width() - m_clock->size().width() - m_word.size().width();
    m_clock->draw(painter, QPointF(x, baseline - m_clock->baseline(0)), Lamp::graphite());
    m_word.draw(painter, QPointF(x + m_clock->size().width(), baseline - m_word.baseline(0)), Lamp::graphite());
}
