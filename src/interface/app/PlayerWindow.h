#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>

// The app's one window ("player"), titled "Dorvale Player", with the app's icon. Its content area
// starts at 420 × 840, or lower when the screen has less room, and can be sized from 360 to 560
// wide and from 560 high, without upper limit; the menu bar comes on top of that. Until its
// content is set it shows the page colour.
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

    // Gives the window its default size: the content area at 420 × 840, its height capped so the
    // whole window fits the screen's available area (never below the content's minimum).
    void resizeToDefault();

    // The window's default size (menu bar included, frame left out) on a screen whose available
    // area is `available`, with a menu bar `menuBar` high and a frame of `frame` around it.
    static QSize defaultSize(const QRect& available, int menuBar, const QMargins& frame);
};
