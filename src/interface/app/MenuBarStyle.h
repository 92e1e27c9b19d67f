#pragma once

#include <QProxyStyle>

// The desktop's style for the window's menu bar, with one change: the title the keyboard or the
// pointer has picked, and an open menu's title, is drawn on the highlight inside a box in the
// colour of its words. The desktop's plain style highlights a title only while its menu is open,
// so after Alt (which hands the bar the keys) nothing showed where the keyboard stood; and the
// highlight alone, the page's wash, stands out from the bar too little to be seen on many
// screens. Titles not picked look as the desktop's style draws them.
class MenuBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    MenuBarStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
