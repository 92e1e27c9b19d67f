#include "interface/app/AppWindow.h"

#include <QApplication>
#include <QMainWindow>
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

}
