#include "interface/app/PlayerWindow.h"

#include "interface/marks/AppIcon.h"
#include "interface/paint/Accessibility.h"
#include "interface/theme/Lamp.h"

#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The page colour, painted wherever the window shows no content yet.
void paintPage(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Lamp::page());
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}

PlayerWindow::PlayerWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // Before any of the window's widgets is made, so that assistive technology reads them all
    // the page's way.
    Accessibility::install();
    setObjectName(QStringLiteral("player"));
    setWindowTitle(tr("Dorvale Player"));
    setWindowIcon(AppIcon::icon());
    paintPage(this);
    // The window itself carries the width limit too, so the window manager is told of it (the
    // content's own limit stays inside the window: the frame could be dragged wider than the
    // page, leaving an empty strip beside it). The content has no side margins in the window,
    // so both are the same width; the height has no upper limit.
    setMaximumWidth(maximumWidth);
    setContent(new QWidget);
}

void PlayerWindow::setContent(QWidget* content)
{
    paintPage(content);
    // The limits sit on the content, so the menu bar's height never eats into the page.
    content->setMinimumSize(minimumWidth, minimumHeight);
    content->setMaximumSize(maximumWidth, QWIDGETSIZE_MAX);
    setCentralWidget(content);
}

QSize PlayerWindow::defaultSize(const QRect& available, int menuBar, const QMargins& frame)
{
    int height = defaultHeight + menuBar;
    if (available.isValid())
        height = std::min(height, available.height() - frame.top() - frame.bottom());
    return QSize(defaultWidth, std::max(height, minimumHeight + menuBar));
}

void PlayerWindow::resizeToDefault()
{
    const int bar = menuWidget() && !menuWidget()->isHidden() ? menuWidget()->sizeHint().height() : 0;
    const QScreen* shownOn = screen();
    const QRect available = shownOn ? shownOn->availableGeometry() : QRect();
    // The frame is known once the desktop has put one around the window; before that, none.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(defaultSize(available, bar, frame));
}
