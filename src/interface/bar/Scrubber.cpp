#include "interface/bar/Scrubber.h"

#include "interface/marks/PencilLine.h"
#include "interface/paint/Stroke.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "playback/Player.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

double clamped(double fraction)
{
    if (!(fraction >= 0))
        return 0;
    return fraction >= 1 ? 1 : fraction;
}

// One element for assistive technology: "Where the track is", and how far in percent, both as
// its value text and as a value from 0 to 100 (which is what screen readers on Linux read of a
// slider). Setting the value seeks there, as a drag released there would.
class ScrubberAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScrubberAccessible(Scrubber* scrubber) : QAccessibleWidget(scrubber, QAccessible::Slider) { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QCoreApplication::translate("Scrubber", "Where the track is");
        if (t == QAccessible::Value)
            return QCoreApplication::translate("Scrubber", "%1 percent").arg(scrubber()->percent());
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }

    QVariant currentValue() const override { return scrubber()->percent(); }
    void setCurrentValue(const QVariant& value) override { scrubber()->seekTo(value.toDouble() / 100); }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    Scrubber* scrubber() const { return static_cast<Scrubber*>(widget()); }
};

QAccessibleInterface* accessibleScrubber(const QString& className, QObject* object)
{
    if (className == QLatin1String("Scrubber") && object && object->isWidgetType())
        return new ScrubberAccessible(static_cast<Scrubber*>(object));
    return nullptr;
}

}

Scrubber::Scrubber(const Track& track, Player& player, QWidget* parent)
    : QWidget(parent),
      m_track(track),
      m_player(player),
      m_pencil(QStringLiteral("\u270E\uFE0E"), TextStyle::of(Face::ZapfDingbats, 17))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleScrubber);
        return true;
    }();
    (void)factoryInstalled;
    setFixedHeight(height);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QCoreApplication::translate("Scrubber", "Where the track is"));
    // Four time reports a second move the line of a ten-minute track by a fraction of a pixel
    // each: only a report that moves it to another pixel repaints.
    connect(&m_player, &Player::timeChanged, this, [this] {
        if (!m_held)
            follow();
        tellPercent();
    });
    connect(&m_player, &Player::lengthsChanged, this, [this] {
        follow();
        tellPercent();
    });
    m_toldPercent = percent();
}

void Scrubber::setTrack(const Track& track)
{
    m_track = track;
    update();
    tellPercent();
}

void Scrubber::tellPercent()
{
    const long long now = percent();
    if (now == m_toldPercent)
        return;
    m_toldPercent = now;
    QAccessibleValueChangeEvent event(this, now);
    QAccessible::updateAccessibility(&event);
}

void Scrubber::seekTo(double fraction)
{
    m_player.seek(clamped(fraction) * m_player.length(m_track).value_or(0));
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

int Scrubber::shownEnd() const
{
    return int(std::lround(fraction() * width() * devicePixelRatioF()));
}

qreal Scrubber::pencilX(int end) const
{
    return std::max(end / devicePixelRatioF() - 5, 0.0);
}

QRect Scrubber::changedBetween(int a, int b) const
{
    // The line grows or shrinks between the two ends, and the pencil leaves one place for the
    // other: the strip between them, the pencil and the line's round cap included.
    const qreal from = std::min(pencilX(a), pencilX(b)) - 2;
    const qreal to = std::max(a, b) / devicePixelRatioF() + m_pencil.size().width() + 2;
    return QRectF(from, 0, to - from, height).toAlignedRect();
}

void Scrubber::follow()
{
    const int end = shownEnd();
    if (end == m_shownEnd)
        return;
    if (m_shownEnd < 0)
        update();
    else
        update(changedBetween(m_shownEnd, end));
    m_shownEnd = end;
}

void Scrubber::paintEvent(QPaintEvent* event)
{
    // The line ends on a whole device pixel, so what is drawn changes only with shownEnd().
    const int end = shownEnd();
    if (m_shownEnd >= 0 && end != m_shownEnd) {
        // It moved without a word (a drag, a new width): what this paint leaves out is done next.
        const QRect changed = changedBetween(m_shownEnd, end);
        if (!event->rect().contains(changed))
            update(changed);
    }
    m_shownEnd = end;
    const qreal reach = end / devicePixelRatioF();
    const qreal w = width();
    const QColor colour = tintColor(m_track.tint);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.fillRect(QRectF(0, top + 9.5, w, 1), Lamp::faint());

    if (end > 0) {
        painter.save();
        painter.setClipRect(QRectF(0, top + 8 - 1, reach, 4 + 2));
        // The wave is tiled from the left, so the tiles up to the line's end are all it needs.
        Paint::stroke(painter, PencilLine::path(QRectF(0, top + 8, reach, 4)), colour,
                      Stroke{1.4, Qt::RoundCap, Qt::MiterJoin});
        painter.restore();
    }

    m_pencil.draw(painter, QPointF(pencilX(end), top - 9), colour);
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
    seekTo(f);
    update();
}
