#include "interface/app/PlayerWindow.h"

#include <QColor>
#include <QMenuBar>
#include <QPalette>

namespace {

// The page colour (the palette's "page"), painted wherever the window shows no content yet.
const QColor pageColour(0x14, 0x15, 0x1B);

void paintPage(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, pageColour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}

PlayerWindow::PlayerWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("player"));
    setWindowTitle(tr("Dorvale Player"));
    paintPage(this);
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

void PlayerWindow::resizeToDefault()
{
    const int bar = menuWidget() && !menuWidget()->isHidden() ? menuWidget()->sizeHint().height() : 0;
    resize(defaultWidth, defaultHeight + bar);
}
