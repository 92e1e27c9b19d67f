#include "playback/AppDelegate.h"

#include "platform/QuitSignal.h"
#include "playback/Home.h"

#include <QCoreApplication>

#include <unistd.h>

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    if (!quitWatch) {
        quitWatch = std::make_unique<QuitSignal>();
        // The same path as closing the window or File › Quit: aboutToQuit runs the quit steps.
        connect(quitWatch.get(), &QuitSignal::received, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

void AppDelegate::applicationWillTerminate()
{
    ::unlink(Home::socketPath().c_str());
}
