#include "interface/app/MenuBarKeys.h"

#include <QKeyEvent>
#include <QMenuBar>

MenuBarKeys::MenuBarKeys(QMenuBar* bar)
    : QObject(bar)
    , m_bar(bar)
{
    bar->installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A shortcut first asks the focused widget whether it wants the key. The bar has the keys
    // while it is focused with a title picked: when Alt is let go with nothing focused before, the
    // bar keeps the focus after it gives the keys back, but with nothing picked, and then the keys
    // are the shortcuts' again.
    if (watched != m_bar || event->type() != QEvent::ShortcutOverride || !m_bar->hasFocus()
        || !m_bar->activeAction())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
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
        event->accept();
        return true;
    default:
        return false;
    }
}
