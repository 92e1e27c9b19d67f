#include "interface/bar/Scrubber.h"

#include "interface/marks/PencilLine.h"
#include "interface/paint/Stroke.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "playback/Player.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

double clamped(double fraction)
{
    if (!(fraction >= 0))
        return 0;
    return fraction >= 1 ? 1 : fraction;
}

// One element for assistive technology: "Where the track is", and how far in percent.
class ScrubberAccessible : public QAccessibleWidget {
public:
    explicit ScrubberAccessible(Scrubber* scrubber) : QAccessibleWidget(scrubber, QAccessible::Slider) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QCoreApplication::translate("Scrubber", "Where the track is");
        if (t == QAccessible::Value)
            return QCoreApplication::translate("Scrubber", "%1 percent")
                .arg(static_cast<const Scrubber*>(widget())->percent());
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
};

QAccessibleInterface* accessibleScrubber(const QString& className, QObject* object)
{
    if (className == QLatin1String("Scrubber") && object && object->isWidgetType())
        return new ScrubberAccessible(static_cast<Scrubber*>(object));
    return nullptr;
}

}

Scrubber::Scrubber(const Track& track, Player& player, QWidget* parent)
    : QWidget(parent), m_track(track), m_player(player)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleScrubber);
        return true;
    }();
    (void)factoryInstalled;
    setFixedHeight(height);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QCoreApplication::translate("Scrubber", "Where the track is"));
    connect(&m_player, &Player::timeChanged, this, [this] {
        if (!m_held)
            update();
    });
    connect(&m_player, &Player::lengthsChanged, this, qOverload<>(&QWidget::update));
}

void Scrubber::setTrack(const Track& track)
{
    m_track = track;
    update();
}

double Scrubber::shownFraction(std::optional<double> held, double time, std::optional<double> length)
{
    if (held)
        return *held;
    if (length && *length > 0)
        return clamped(time / *length);
    return 0;
}

double Scrubber::fractionAt(double x, double width)
{
    return clamped(x / std::max(width, 1.0));
}

long long Scrubber::spokenPercent(double time, std::optional<double> length)
{
    if (!length || !(*length > 0))
        return 0;
    return static_cast<long long>(std::trunc(clamped(time / *length) * 100));
}

long long Scrubber::percent() const
{
    return spokenPercent(m_player.time(), m_player.length(m_track));
}

double Scrubber::fraction() const
{
    return shownFraction(m_held, m_player.time(), m_player.length(m_track));
}

QRectF Scrubber::strip() const
{
    return QRectF(0, top, width(), stripHeight);
}

void Scrubber::paintEvent(QPaintEvent*)
{
    const double f = fraction();
    const qreal w = width();
    const QColor colour = tintColor(m_track.tint);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.fillRect(QRectF(0, top + 9.5, w, 1), Lamp::faint());

    if (f > 0) {
        painter.save();
        painter.setClipRect(QRectF(0, top + 8 - 1, f * w, 4 + 2));
        Paint::stroke(painter, PencilLine::path(QRectF(0, top + 8, w, 4)), colour,
                      Stroke{1.4, Qt::RoundCap, Qt::MiterJoin});
        painter.restore();
    }

    const LaidText pencil(QStringLiteral("\u270E\uFE0E"), TextStyle::of(Face::ZapfDingbats, 17));
    pencil.draw(painter, QPointF(std::max(f * w - 5, 0.0), top - 9), colour);
}

void Scrubber::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !strip().contains(event->position())) {
        event->ignore();
        return;
    }
    m_held = fractionAt(event->position().x(), width());
    update();
}

void Scrubber::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_held)
        return;
    m_held = fractionAt(event->position().x(), width());
    update();
}

void Scrubber::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_held || event->button() != Qt::LeftButton)
        return;
    const double f = fractionAt(event->position().x(), width());
    m_held.reset();
    m_player.seek(f * m_player.length(m_track).value_or(0));
    update();
}
