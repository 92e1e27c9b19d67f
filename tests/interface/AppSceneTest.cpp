// The app scene built in this process: the one window with its size rules and page colour, its
// menus, and the quit that closing it brings.
#include "interface/app/DorvaleAudioApp.h"
#include "interface/app/PlayerWindow.h"
#include "playback/Session.h"
#include "playback/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "dorvale-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(AppScene, oneWindowWithItsSizeRulesPageColourAndMenusThatQuitsWhenClosed)
{
    application();
    TestHome::fresh();
    DorvaleAudioApp app;
    PlayerWindow& window = app.window();
    EXPECT_EQ(&app.session(), &Session::shared());

    EXPECT_EQ(window.objectName(), "player");
    EXPECT_EQ(window.windowTitle(), "Dorvale Player");
    QWidget* content = window.centralWidget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->minimumSize(), QSize(360, 560));
    EXPECT_EQ(content->maximumWidth(), 560);
    EXPECT_EQ(content->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(content->palette().color(QPalette::Window), QColor(0x14, 0x15, 0x1B));
    EXPECT_TRUE(content->autoFillBackground());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(content->size(), QSize(420, 840));
    // The window cannot be made narrower, wider or lower than the content allows.
    window.resize(200, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(content->width(), 360);
    EXPECT_GE(content->height(), 560);
    window.resize(900, 1200);
    QCoreApplication::processEvents();
    EXPECT_LE(content->width(), 560);
    EXPECT_EQ(content->height() >= 1000, true);

    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "Playback");

    // Closing the one window ends the event loop through the orderly path.
    bool aboutToQuit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { aboutToQuit = true; });
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(aboutToQuit);
}

}
