#include "interface/controls/PointerHover.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

PointerHover::PointerHover() = default;

PointerHover* PointerHover::instance(bool make)
{
    static QPointer<PointerHover> one;
    if (!one && make && qApp) {
        one = new PointerHover;
        one->setParent(qApp);
        qApp->installEventFilter(one);
    }
    return one;
}

void PointerHover::follow(QWidget* widget, std::function<void(bool)> changed)
{
    PointerHover* hover = instance(true);
    if (!hover || !widget)
        return;
    hover->m_followers.insert(widget, std::move(changed));
    connect(widget, &QObject::destroyed, hover, [hover, widget] {
        hover->m_followers.remove(widget);
        hover->decideSoon();
    });
    hover->decideSoon();
}

bool PointerHover::isOver(const QWidget* widget)
{
    const PointerHover* hover = instance(false);
    return hover && widget && hover->m_over == widget;
}

QWidget* PointerHover::over()
{
    const PointerHover* hover = instance(false);
    return hover ? hover->m_over.data() : nullptr;
}

bool PointerHover::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        // The window system tells a window of the pointer before Qt hands it to a widget, and
        // says where it is: a pointer that comes into a window without moving (a dialog over it
        // closed, the app started under it) brings only the enter, with its place. Qt on Wayland
        // moves QCursor::pos() with motion alone, so it still held the place the pointer last
        // moved over, often another row.
        if (watched->isWindowType()) {
            m_window = static_cast<QWindow*>(watched);
            m_left = false;
            if (event->isSinglePointEvent())
                m_place = static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint();
            decideSoon();
        }
        break;
    case QEvent::Leave:
        // A window already hidden (a menu chosen from) says nothing of where the pointer went.
        if (watched->isWindowType()) {
            if (m_window == watched || (!m_window && static_cast<QWindow*>(watched)->isVisible()))
                m_left = true;
            decideSoon();
        }
        break;
    case QEvent::Hide:
        // A window that goes away from under the pointer (a menu chosen from) leaves it over
        // whatever lies below; where that is, the pointer's place tells.
        if (m_window && watched->isWidgetType() && static_cast<QWidget*>(watched)->windowHandle() == m_window) {
            m_window = nullptr;
            m_left = false;
        }
        decideSoon();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched->isWidgetType())
            decideSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PointerHover::decideSoon()
{
    if (m_pending || m_followers.isEmpty())
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &PointerHover::decide, Qt::QueuedConnection);
}

QWidget* PointerHover::underPointer() const
{
    // While a menu is open, the pointer's events are the menu's.
    if (m_left || QApplication::activePopupWidget())
        return nullptr;
    // The widget at the pointer's place in the window on top there: none over another
    // application's window. Until a window has been told where the pointer is, Qt's own record
    // of it says.
    for (QWidget* hit = QApplication::widgetAt(m_place.value_or(QCursor::pos())); hit; hit = hit->parentWidget()) {
        if (m_followers.contains(hit))
            return hit;
        if (hit->isWindow())
            break;
    }
    return nullptr;
}

void PointerHover::decide()
{
    m_pending = false;
    QWidget* now = underPointer();
    if (now == m_over)
        return;
    QPointer<QWidget> before = m_over;
    m_over = now;
    // Copies: what a widget does when told may change the table.
    if (before)
        if (const auto changed = m_followers.value(before.data()))
            changed(false);
    if (now && m_over == now)
        if (const auto changed = m_followers.value(now))
            changed(true);
}
