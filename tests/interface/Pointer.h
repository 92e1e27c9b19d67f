#pragma once

// The pointer in the interface tests. Presses, moves with the button held and releases are
// handed to a widget directly. Hover follows the real pointer: the offscreen platform moves it
// (QCursor::setPos) and tells the window under it of its coming, moving and leaving, as a
// desktop does, so the tests see what a person sees.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <optional>

namespace Pointer {

inline void press(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void move(QWidget* widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void release(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPointF at)
{
    press(widget, at);
    release(widget, at);
}

inline void click(QWidget* widget)
{
    click(widget, QRectF(widget->rect()).center());
}

// Lets the app take in what just happened: the layouts, and the hover decided again after them.
inline void settle()
{
    for (int pass = 0; pass < 4; ++pass)
        QApplication::processEvents();
}

// The real pointer comes to rest at `global`, a point on the screen.
inline void restAt(QPoint global)
{
    QCursor::setPos(global);
    settle();
}

// The real pointer comes to rest on `at` in `widget`, the middle unless told; a widget that is not
// on screen is shown first, in a window of its own when it has no parent.
inline void restOn(QWidget* widget, std::optional<QPointF> at = std::nullopt)
{
    if (!widget->isVisible()) {
        widget->window()->show();
        settle();
    }
    restAt(widget->mapToGlobal(at.value_or(QRectF(widget->rect()).center())).toPoint());
}

// The real pointer leaves every window of the app.
inline void away()
{
    restAt(QPoint(-500, -500));
}

// Puts the pointer off every window when it goes, so no later test finds it resting where this one
// left it.
struct AwayAfter {
    ~AwayAfter() { away(); }
};

}
