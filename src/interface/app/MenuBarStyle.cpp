/*
 * Draws a picked menu-bar title or menu item through the base desktop style and then outlines it
 * with a one-pixel box in its highlighted-text colour. Every other control, and every title or
 * item not picked, passes straight to the base style unchanged.
 */
#include "interface/app/MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

MenuBarStyle::MenuBarStyle() = default;

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* item = element == CE_MenuBarItem || element == CE_MenuItem
                           ? qstyleoption_cast<const QStyleOptionMenuItem*>(option)
                           : nullptr;
    // A bar title counts as picked whenever it is selected; a menu item must also be enabled and
    // not a separator, so disabled items and separators keep the base look.
    const bool picked = item && (item->state & State_Selected)
                        && (element == CE_MenuBarItem
                            || (item->state & State_Enabled && item->menuItemType != QStyleOptionMenuItem::Separator));
    if (!picked) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (element == CE_MenuBarItem) {
        QStyleOptionMenuItem shown(*item);
        // Adding Sunken makes the base style draw the title as if its menu were open, also when
        // only the keyboard picked it.
        shown.state |= State_Sunken;
        QProxyStyle::drawControl(element, &shown, painter, widget);
    } else {
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // The box: a one-pixel rule along the title's or the item's edge, where the style drew the
    // highlight's own faint outline.
    painter->save();
    painter->setPen(item->palette.color(QPalette::HighlightedText));
    painter->setBrush(Qt::NoBrush);
    // Shrinking the rect by one at the right and bottom keeps the pen's pixels inside the item.
    painter->drawRect(item->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
