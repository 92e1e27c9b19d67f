#include "interface/bar/Times.h"

#include "interface/text/LaidText.h"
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

}

Times::Times(const Track& track, Player& player, QWidget* parent) : QWidget(parent), m_track(track), m_player(player)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_player, &Player::timeChanged, this, qOverload<>(&QWidget::update));
    connect(&m_player, &Player::lengthsChanged, this, qOverload<>(&QWidget::update));
}

void Times::setTrack(const Track& track)
{
    m_track = track;
    update();
}

QString Times::played() const
{
    return QString::fromStdString(Clock::shortText(m_player.time()));
}

QString Times::left() const
{
    const double length = m_player.length(m_track).value_or(0);
    return QString::fromStdString(Clock::shortText(length - m_player.time())) + QLatin1Char(' ') + leftWord();
}

QSize Times::sizeHint() const
{
    const LaidText line(QStringLiteral("0:00"), TextStyle::of(Face::CharterRoman, 11.5));
    return QSize(200, int(std::ceil(line.size().height())));
}

void Times::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const LaidText played(this->played(), TextStyle::of(Face::CharterRoman, 11.5));
    const qreal baseline = (height() - played.lineHeight()) / 2 + played.baseline(0);
    played.draw(painter, QPointF(0, baseline - played.baseline(0)), Lamp::graphite());

    const double length = m_player.length(m_track).value_or(0);
    const LaidText clock(QString::fromStdString(Clock::shortText(length - m_player.time())) + QLatin1Char(' '),
                         TextStyle::of(Face::CharterRoman, 11.5));
    const LaidText word(leftWord(), TextStyle::of(Face::BaskervilleItalic, 11.5));
    const qreal x = width() - clock.size().width() - word.size().width();
    clock.draw(painter, QPointF(x, baseline - clock.baseline(0)), Lamp::graphite());
    word.draw(painter, QPointF(x + clock.size().width(), baseline - word.baseline(0)), Lamp::graphite());
}
