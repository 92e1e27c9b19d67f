#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;
class QWindow;

// The one judge of which widget the pointer is over, for every widget whose look follows the
// pointer (the track rows, the player bar's glyph buttons, the ink buttons).
//
// Qt tells widgets of the pointer by enter and leave events, sent as the pointer moves from one
// widget to another. Its record of the widget last under the pointer goes astray when widgets
// move under a resting pointer (the page scrolls, a note pushes the rows down, the bar appears)
// or a popup closes over another widget, and a widget that followed those events could keep its
// hover long after the pointer had left it. Here the widget is decided from the pointer's real
// place instead, as the window system last told one of the app's windows (QCursor::pos() lags on
// Wayland), and decided again whenever that widget might have changed: the pointer moved, came
// into or left one of the app's windows, or any widget moved, changed its size, or was shown or
// hidden (a scroll, a layout that moved, a popup that closed). One decision serves everything
// that happened within one pass of the event loop.
//
// No widget is under the pointer while a popup (a menu) is open, or while the pointer is over
// another application's window or off the app's windows.
class PointerHover : public QObject {
public:
    // `widget`'s look follows the pointer from now on, until it is destroyed: `changed(true)` when
    // the pointer comes over it (or over a child of it that does not follow the pointer itself),
    // `changed(false)` when it leaves it.
    static void follow(QWidget* widget, std::function<void(bool)> changed);
    // Whether the pointer is over `widget`, as last decided.
    static bool isOver(const QWidget* widget);
    // The widget the pointer is over, as last decided; none when it is over none that follows it.
    static QWidget* over();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PointerHover();
    static PointerHover* instance(bool make);
    void decideSoon();
    void decide();
    QWidget* underPointer() const;

    QHash<const QWidget*, std::function<void(bool)>> m_followers;
    QPointer<QWidget> m_over;
    // The app's window the pointer was last known to be in, and whether it has left it since: a
    // platform may go on reporting the pointer's last place inside a window it has left.
    QPointer<QWindow> m_window;
    bool m_left = false;
    // Where on the screen the pointer was when one of the app's windows was last told of it.
    std::optional<QPoint> m_place;
    bool m_pending = false;
};
