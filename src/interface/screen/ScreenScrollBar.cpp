/*
 * Mirrors the area's own hidden vertical bar: follow() copies its steps, range and value, and
 * shows this bar only while there is a range. Two valueChanged connections keep the values in step
 * both ways; they settle because a slider emits only when its value changes. An event filter on
 * the area places and refreshes the bar on each resize or layout request.
 */
#include "interface/screen/ScreenScrollBar.h"

#include "interface/theme/Lamp.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace {

// The desktop's default would be a light trough down the dark paper.
const char* const look = R"(
QScrollBar:vertical { background: transparent; width: %3px; margin: 0; }
QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 36px; margin: 2px 2px 2px 2px; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %2; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";

}

ScreenScrollBar::ScreenScrollBar(QAbstractScrollArea* area) : QScrollBar(Qt::Vertical, area), m_area(area)
{
    // The first arg() fills %1 and %2 with the handle colours, the second fills %3 with the
    // thickness.
    setStyleSheet(QString::fromLatin1(look).arg(Lamp::faint().name(), Lamp::graphite().name()).arg(thickness));
    setFocusPolicy(Qt::NoFocus); // Space and the arrows stay the player's keys
    // The area's bar then takes no width; this one, a child of the area, lies over the view
    // instead.
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QScrollBar* own = m_area->verticalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, &ScreenScrollBar::follow);
    connect(own, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    m_area->installEventFilter(this);
    follow();
    place();
}

void ScreenScrollBar::follow()
{
    const QScrollBar* own = m_area->verticalScrollBar();
    setSingleStep(own->singleStep());
    setPageStep(own->pageStep());
    setRange(own->minimum(), own->maximum());
    setValue(own->value());
    // Example: content that fits gives a range of 0 to 0, and the bar hides.
    setVisible(own->maximum() > own->minimum());
    // Kept above the area's viewport, a fellow child of the area.
    raise();
}

void ScreenScrollBar::place()
{
    // Flush right and full height: an area 420 wide puts the bar at x = 410, 10 wide.
    setGeometry(m_area->width() - thickness, 0, thickness, m_area->height());
}

bool ScreenScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        place();
        follow();
    }
    // The event is passed on, not consumed.
    return QScrollBar::eventFilter(watched, event);
}
