#include "platform/QtArguments.h"
#include "selfcheck/SelfTest.h"
#include "selfcheck/TestFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace SelfTest {

namespace {

// The report is the only output: Qt's own remarks (an offscreen platform that cannot do
// something, a font it fell back from) are dropped rather than written to standard error.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) { }

SelfCheck::Task runThenQuit(std::string testFolder, bool& allHold)
{
    co_await run(std::move(testFolder), allHold);
    QCoreApplication::exit(allHold ? 0 : 1);
}

}

int main(int argc, char** argv)
{
    // No display, no window system theme, no desktop portal: the self-check must run the same
    // on a desktop, a headless server and a CI machine.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("QT_QPA_PLATFORMTHEME");
    qInstallMessageHandler(dropMessage);

    // Made before anything else, and removed last, after the players and Qt are gone.
    const TestFolder folder;
    // Without a session runtime folder Qt would make $TMPDIR/runtime-$USER and leave it there.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime) {
        const std::string own = folder.makeRuntimeFolder();
        if (!own.empty())
            ::setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
    }

    QtArguments qtArguments(argc, argv);
    int status = 1;
    {
        QGuiApplication application(qtArguments.count(), qtArguments.values());
        // libmpv refuses to start unless numbers are read and written the C way.
        std::setlocale(LC_NUMERIC, "C");

        bool allHold = false;
        SelfCheck::Task task = runThenQuit(folder.path(), allHold);
        QTimer::singleShot(0, &application, [&task] { task.start(); });
        status = application.exec();
    }
    std::fflush(stdout);
    return status;
}

}
