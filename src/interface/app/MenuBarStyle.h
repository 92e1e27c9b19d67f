#pragma once

#include <QProxyStyle>

// The desktop's style for the window's menu bar, with one change: the title the keyboard or the
// pointer has picked is drawn as an open menu's title is, on the highlight. The desktop's plain
// style highlights a title only while its menu is open, so after Alt (which hands the bar the
// keys) nothing showed where the keyboard stood.
class MenuBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    MenuBarStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
