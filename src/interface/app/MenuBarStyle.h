#pragma once

#include <QProxyStyle>

// The desktop's style for the window's menu bar and its menus, with one change: the title the
// keyboard or the pointer has picked, an open menu's title, and the item picked in a menu are
// drawn on the highlight inside a box in the colour of their words. The desktop's plain style
// highlights a title only while its menu is open, so after Alt (which hands the bar the keys)
// nothing showed where the keyboard stood; and the highlight alone, the page's wash, stands out
// from the page too little to be seen on many screens. Titles and items not picked look as the
// desktop's style draws them.
class MenuBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    MenuBarStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
