#include "interface/app/MenuBarStyle.h"

#include <QStyleOptionMenuItem>

MenuBarStyle::MenuBarStyle() = default;

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* item = element == CE_MenuBarItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(option) : nullptr;
    if (item && (item->state & State_Selected) && !(item->state & State_Sunken)) {
        QStyleOptionMenuItem picked(*item);
        picked.state |= State_Sunken;
        QProxyStyle::drawControl(element, &picked, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
