#include "interface/app/AppWindow.h"

#include "interface/app/MenuBarKeys.h"
#include "interface/app/MenuBarStyle.h"
#include "interface/theme/Lamp.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace AppWindow {

void showWithoutTakingFocus()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The first window that could be the main one: not a menu, tooltip or dialog, and not
        // closed.
        if (!qobject_cast<QMainWindow*>(widget) || (!widget->isVisible() && !widget->isMinimized()))
            continue;
        const bool wasQuiet = widget->testAttribute(Qt::WA_ShowWithoutActivating);
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (widget->isMinimized())
            widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        widget->show();
        widget->raise();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, wasQuiet);
        return;
    }
}

void dress(QWidget* window)
{
    if (!window)
        return;
    // The window's own palette, inherited by its bars: the page behind, ink for their words, the
    // lighter wash under what the pointer or the keyboard picks.
    QPalette colours = window->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Window, Lamp::page());
        colours.setColor(group, QPalette::Base, Lamp::page());
        colours.setColor(group, QPalette::Button, Lamp::card());
        colours.setColor(group, QPalette::WindowText, Lamp::ink());
        colours.setColor(group, QPalette::Text, Lamp::ink());
        colours.setColor(group, QPalette::ButtonText, Lamp::ink());
        colours.setColor(group, QPalette::Highlight, Lamp::wash());
        colours.setColor(group, QPalette::HighlightedText, Lamp::ink());
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, Lamp::faint());
    colours.setColor(QPalette::Disabled, QPalette::Window, Lamp::page());
    // Tooltips too, in every group: a tooltip is drawn with the inactive one, as it is never the
    // active window. The desktop style frames it in the text's colour, so it reads as a small
    // inked card, like the menus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::ToolTipBase, Lamp::page());
        colours.setColor(group, QPalette::ToolTipText, Lamp::ink());
    }
    window->setPalette(colours);
    window->setAutoFillBackground(true);
    // Every popup menu takes the same look, whatever opens it: a menu is a window of its own and
    // inherits nothing from the widget it opens from, so the bar's submenus (Speed, Open Recent)
    // and the context menus would otherwise open in the desktop's light colours.
    QApplication::setPalette(colours, "QMenu");
    QToolTip::setPalette(colours);
    // The bar's picked title shows on the wash, as an open menu's does, also when the keyboard
    // picked it (Alt) and no menu is open yet, and the item picked in its menus likewise; and the
    // keys that move the bar are its own meanwhile.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (qobject_cast<MenuBarStyle*>(bar->style()))
            continue;
        auto* style = new MenuBarStyle;
        style->setParent(bar);
        bar->setStyle(style);
        for (QMenu* menu : bar->findChildren<QMenu*>())
            menu->setStyle(style);
        new MenuBarKeys(bar);
    }
}

}
