#include "interface/app/MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

MenuBarStyle::MenuBarStyle() = default;

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* item = element == CE_MenuBarItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(option) : nullptr;
    if (!item || !(item->state & State_Selected)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem picked(*item);
    picked.state |= State_Sunken;
    QProxyStyle::drawControl(element, &picked, painter, widget);
    // The box: a one-pixel rule along the title's edge, where the style drew the highlight's own
    // faint outline.
    painter->save();
    painter->setPen(item->palette.color(QPalette::HighlightedText));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(item->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
