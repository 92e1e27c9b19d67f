/*
 * Registers four window-wide shortcuts, each bound to one Move. When one fires, move() asks
 * `shown` for the scroll area at that moment, so a screen swapped in since construction is the one
 * that moves.
 */
#include "interface/screen/PageKeys.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <utility>

PageKeys::PageKeys(QWidget* window, std::function<QScrollArea*()> shown)
    : QObject(window)
    , m_shown(std::move(shown))
{
    const std::pair<Qt::Key, Move> keys[] = {
        {Qt::Key_PageDown, Move::pageDown}, {Qt::Key_PageUp, Move::pageUp},
        {Qt::Key_Home, Move::top},          {Qt::Key_End, Move::end},
    };
    for (const auto& [key, how] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        // Structured bindings cannot be captured directly in C++17, hence the copy into `how`.
        connect(shortcut, &QShortcut::activated, this, [this, how = how] { move(how); });
    }
}

int PageKeys::pageStep(int viewHeight)
{
    // Example: a view 600 high moves 552; a view 48 high or less still moves 1.
    return std::max(1, viewHeight - overlap);
}

void PageKeys::move(Move how)
{
    // An empty callback or no scroll area leaves the keys doing nothing.
    QScrollArea* area = m_shown ? m_shown() : nullptr;
    if (!area)
        return;
    QScrollBar* bar = area->verticalScrollBar();
    const int step = pageStep(area->viewport()->height());
    // Page moves may pass the bar's range; the slider clamps `to` to minimum..maximum.
    int to = bar->value();
    switch (how) {
    case Move::pageDown:
        to += step;
        break;
    case Move::pageUp:
        to -= step;
        break;
    case Move::top:
        to = bar->minimum();
        break;
    case Move::end:
        to = bar->maximum();
        break;
    }
    // As the slider's own move, so the bar reports it as the person's action (actionTriggered):
    // a scroll still under way to another place gives way to it.
    bar->setSliderPosition(to);
}
