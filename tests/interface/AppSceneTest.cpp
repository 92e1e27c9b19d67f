// The app scene built in this process: the one window with its size rules and page colour, its
// menus, and the quit that closing it brings.
#include "interface/app/AppWindow.h"
#include "app/DorvaleAudioApp.h"
#include "interface/app/PlayerWindow.h"
#include "interface/screen/PlayerScreen.h"
#include "playback/Session.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

TEST(AppScene, oneWindowWithItsSizeRulesPageColourAndMenusThatQuitsWhenClosed)
{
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
    // The content is the player's screen, welcoming while nothing is open; the window has the
    // app's icon.
    auto* screen = qobject_cast<PlayerScreen*>(content);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Welcome);
    EXPECT_FALSE(window.windowIcon().isNull());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 420 × 840, lowered to fit the screen when it has less room (Qt's offscreen screen is
    // 800 × 600), but never below the content's minimum.
    const int bar = window.menuBar()->height();
    const int room = window.screen()->availableGeometry().height() - bar;
    EXPECT_EQ(content->width(), 420);
    EXPECT_EQ(content->height(), std::max(560, std::min(840, room)));
    // Once shown, the content dresses the window in the page's colours.
    letPass(0.05);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x14, 0x15, 0x1B));
    // The window cannot be made narrower, wider or lower than the content allows.
    window.resize(200, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(content->width(), 360);
    EXPECT_GE(content->height(), 560);
    window.resize(900, 1200);
    QCoreApplication::processEvents();
    EXPECT_LE(content->width(), 560);
    EXPECT_EQ(content->height() >= 1000, true);
    // The window itself stops there too, not only its content: no empty strip beside the page.
    EXPECT_EQ(window.maximumSize().width(), 560);
    EXPECT_LE(window.width(), 560);

    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "Playback");

    // Every popup menu has the window's dark look: the bar's two menus, their submenus (Open
    // Recent, Speed) and a context menu opened from anywhere in the window.
    QList<QMenu*> popups = window.menuBar()->findChildren<QMenu*>();
    ASSERT_GE(popups.size(), 4);
    QMenu context(content);
    popups.push_back(&context);
    for (QMenu* popup : popups) {
        SCOPED_TRACE(popup->title().toStdString());
        popup->ensurePolished(); // as showing it does
        const QPalette colours = popup->palette();
        EXPECT_EQ(colours.color(QPalette::Window), QColor(0x14, 0x15, 0x1B));
        EXPECT_EQ(colours.color(QPalette::WindowText), QColor(0xEC, 0xEA, 0xE2));
        EXPECT_EQ(colours.color(QPalette::Highlight), window.palette().color(QPalette::Highlight));
    }

    // Closing the one window ends the event loop through the orderly path.
    bool aboutToQuit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { aboutToQuit = true; });
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(aboutToQuit);
}

// What an agent's "open" does to the window: a minimised window comes back, shown quietly this
// once; a window that is not on the screen stays away, and none is made in its place.
TEST(AppScene, showingWithoutTakingFocusRestoresTheWindowButNeverMakesOne)
{
    const auto mainWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<PlayerWindow*>(widget) != nullptr;
        return count;
    };
    PlayerWindow window;
    AppWindow::showWithoutTakingFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(mainWindows(), 1);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());
    AppWindow::showWithoutTakingFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(mainWindows(), 1);
}

TEST(AppScene, theDefaultHeightIsCappedToTheScreensAvailableHeight)
{
    const QMargins noFrame;
    const QMargins frame(1, 30, 1, 1);
    // Room enough: 420 × 840 below a menu bar.
    EXPECT_EQ(PlayerWindow::defaultSize(QRect(0, 0, 1920, 1080), 25, noFrame), QSize(420, 865));
    EXPECT_EQ(PlayerWindow::defaultSize(QRect(0, 32, 1920, 1048), 25, frame), QSize(420, 865));
    // A laptop's screen under a panel: the whole window, frame included, fits.
    EXPECT_EQ(PlayerWindow::defaultSize(QRect(0, 32, 1366, 736), 25, frame), QSize(420, 705));
    // Never lower than the content's minimum, whatever the screen.
    EXPECT_EQ(PlayerWindow::defaultSize(QRect(0, 0, 800, 480), 25, frame), QSize(420, 585));
    // No screen known: the default.
    EXPECT_EQ(PlayerWindow::defaultSize(QRect(), 0, noFrame), QSize(420, 840));
}

}
