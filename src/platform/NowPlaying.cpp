/*
 * Routes the desktop controls' Raise and Quit to process-wide hooks, falling back to Qt defaults,
 * and creates the MPRIS-backed NowPlaying. The hooks live in function-local statics, so they can
 * be set or run whenever called.
 */
#include "platform/NowPlaying.h"

#include "platform/MprisService.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace {

NowPlaying::Action& raiseHook()
{
    static NowPlaying::Action hook;
    return hook;
}

NowPlaying::Action& quitHook()
{
    static NowPlaying::Action hook;
    return hook;
}

}

std::unique_ptr<NowPlaying> NowPlaying::onSessionBus(Position position)
{
    return MprisService::registerOn(QDBusConnection::sessionBus(), std::move(position));
}

void NowPlaying::setRaise(Action raise)
{
    raiseHook() = std::move(raise);
}

void NowPlaying::setQuit(Action quit)
{
    quitHook() = std::move(quit);
}

void NowPlaying::runRaise()
{
    if (raiseHook()) {
        raiseHook()();
        return;
    }
    // A process without a QGuiApplication has no windows to raise.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            // Clearing only the minimized flag keeps a maximized or fullscreen state while
            // bringing the window back.
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

void NowPlaying::runQuit()
{
    if (quitHook())
        quitHook()();
    else
        QCoreApplication::quit();
}
