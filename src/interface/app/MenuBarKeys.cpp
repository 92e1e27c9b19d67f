#include "interface/app/MenuBarKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace {

// The keys the bar moves with while it has them.
bool movesTheBar(const QKeyEvent* key)
{
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

}

MenuBarKeys::MenuBarKeys(QMenuBar* bar)
    : QObject(bar)
    , m_bar(bar)
{
    // A press goes to the widget under the pointer, never to the bar: only the application sees
    // them all.
    qApp->installEventFilter(this);
}

bool MenuBarKeys::hasTheKeys() const
{
    // A press while one of the bar's menus is open is the menu's to take.
    return m_bar->hasFocus() && m_bar->activeAction() && !QApplication::activePopupWidget();
}

bool MenuBarKeys::isElsewhereInTheWindow(QObject* watched) const
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    return widget->window() == m_bar->window() && widget != m_bar && !m_bar->isAncestorOf(widget);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A shortcut first asks the focused widget whether it wants the key.
        if (watched == m_bar && hasTheKeys() && movesTheBar(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        if (hasTheKeys() && isElsewhereInTheWindow(watched))
            letGo();
        break;
    case QEvent::MouseMove:
        // Qt leaves the bar the focus when it gives the keys back with nothing focused before
        // (after Escape, say), and a focused bar keeps the title the pointer passed over picked,
        // keys and all. The focus goes before the pointer can pick one.
        if (watched == m_bar && m_bar->hasFocus() && !m_bar->activeAction() && !QApplication::activePopupWidget())
            letGo();
        break;
    default:
        break;
    }
    return false;
}

void MenuBarKeys::letGo()
{
    // Losing the focus ends the bar's keyboard mode: it drops its pick, and the keys go to the
    // window, whose shortcuts take them.
    m_bar->clearFocus();
}
