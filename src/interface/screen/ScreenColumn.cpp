/*
 * Lays out its children by hand. places() walks the entries top to bottom, adding each gap and
 * height, and is the one computation behind heightForWidth, sizeHint, placeOf and resizeEvent.
 * Places leave bleed out; bleed is added back only when geometry is applied, so a widget draws
 * past its place without pushing its neighbours. A child's layout request reruns the placement at
 * the current size.
 */
#include "interface/screen/ScreenColumn.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

ScreenColumn::ScreenColumn(QMargins padding, QWidget* parent)
    : QWidget(parent)
    , m_padding(padding)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A parent layout then asks heightForWidth, since flowing texts grow taller as the column
    // narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ScreenColumn::add(QWidget* widget, int gap, Width width, QPoint shift, QMargins bleed)
{
    widget->setParent(this);
    // The order of add() is the order down the column.
    m_entries.push_back({widget, gap, width, shift, bleed});
    widget->show();
    updateGeometry();
}

QSize ScreenColumn::naturalSize(const Entry& entry) const
{
    const QSize hint = entry.widget->sizeHint()
                           .expandedTo(entry.widget->minimumSizeHint())
                           .expandedTo(entry.widget->minimumSize());
    // Example: a hint of 200×100 with a bleed of 10 on every side takes a place of 180×80.
    return hint.shrunkBy(entry.bleed).expandedTo(QSize(0, 0));
}

std::vector<QRect> ScreenColumn::places(int width, int* height) const
{
    const int inner = std::max(0, width - m_padding.left() - m_padding.right());
    std::vector<QRect> result;
    result.reserve(m_entries.size());
    int y = m_padding.top();
    for (const Entry& entry : m_entries) {
        // A hidden widget takes no gap and no height, but keeps an empty rect so indices match
        // m_entries.
        if (entry.widget->isHidden()) {
            result.emplace_back();
            continue;
        }
        y += entry.gap;
        QSize size = naturalSize(entry);
        if (entry.width == Width::Flowing) {
            // Example: width 420 with padding 20 each side gives inner 380; a bleed of 8 each side
            // gives w = 364, and the widget's height is asked at its full 380.
            const int w = inner - entry.bleed.left() - entry.bleed.right();
            const int h = entry.widget->hasHeightForWidth() ? entry.widget->heightForWidth(w + entry.bleed.left() + entry.bleed.right())
                                                            : entry.widget->sizeHint().height();
            size = QSize(w, h - entry.bleed.top() - entry.bleed.bottom());
        }
        // The shift moves this place only; y advances by the unshifted height, so the widgets
        // below stay put.
        result.emplace_back(QPoint(m_padding.left(), y) + entry.shift, size);
        y += size.height();
    }
    if (height)
        *height = y + m_padding.bottom();
    return result;
}

QSize ScreenColumn::sizeHint() const
{
    int width = 0;
    for (const Entry& entry : m_entries)
        if (!entry.widget->isHidden() && entry.width == Width::Natural)
            width = std::max(width, naturalSize(entry).width() + std::max(0, entry.shift.x()));
    width += m_padding.left() + m_padding.right();
    return QSize(width, heightForWidth(width));
}

QSize ScreenColumn::minimumSizeHint() const
{
    return QSize(0, 0);
}

int ScreenColumn::heightForWidth(int width) const
{
    int height = 0;
    places(width, &height);
    return height;
}

QRect ScreenColumn::placeOf(const QWidget* widget) const
{
    const std::vector<QRect> all = places(width(), nullptr);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].widget == widget)
            return all[i];
    return {};
}

void ScreenColumn::resizeEvent(QResizeEvent* event)
{
    const std::vector<QRect> all = places(width(), nullptr);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!all[i].isNull())
            m_entries[i].widget->setGeometry(all[i].marginsAdded(m_entries[i].bleed));
    QWidget::resizeEvent(event);
}

bool ScreenColumn::event(QEvent* event)
{
    // A child that asks for another size (a text set anew) moves everything below it.
    if (event->type() == QEvent::LayoutRequest) {
        // The size hint changes for the parent, then the children are placed again at the
        // unchanged size.
        updateGeometry();
        QResizeEvent resize(size(), size());
        resizeEvent(&resize);
    }
    return QWidget::event(event);
}
