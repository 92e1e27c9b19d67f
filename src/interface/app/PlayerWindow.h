#pragma once

#include <QMainWindow>

// The app's one window ("player"), titled "Dorvale Player". Its content area starts at
// 420 × 840 and can be sized from 360 to 560 wide and from 560 high, without upper limit;
// the menu bar comes on top of that. Until the page is drawn in it, it shows the page colour.
class PlayerWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 420;
    static constexpr int defaultHeight = 840;
    static constexpr int minimumWidth = 360;
    static constexpr int maximumWidth = 560;
    static constexpr int minimumHeight = 560;

    explicit PlayerWindow(QWidget* parent = nullptr);

    // Puts `content` in the window, bounded by the size rules above; the window owns it.
    void setContent(QWidget* content);

    // Gives the window its default size: the content area at 420 × 840.
    void resizeToDefault();
};
