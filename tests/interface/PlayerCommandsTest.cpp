// The menu bar's commands, chosen through their actions (and once through their keys), against a
// real session and a muted player.
#include "interface/PlayerCommands.h"
#include "interface/app/PlayerWindow.h"
#include "platform/SilentRecording.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <sys/time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// How long a command may take to show in the player, under a loaded machine.
constexpr double patience = 20;

// The items of a menu as "title|shortcut", separators as "-", submenus as "title>".
std::vector<std::string> layout(const QMenu& menu)
{
    // Builds one string per item so a whole menu can be compared with one expected list; the
    // shortcut uses the portable form, "Ctrl+O" on every platform.
    std::vector<std::string> items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items.push_back("-");
        else if (action->menu())
            items.push_back(action->text().toStdString() + ">");
        else
            items.push_back(action->text().toStdString() + "|" + action->shortcut().toString(QKeySequence::PortableText).toStdString());
    }
    return items;
}

// Finds an item by its exact text; nullptr when no item matches, so tests call it only for titles
// the menus hold.
QAction* item(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Builds a fresh home, a session on a muted player that keeps nothing, and a window whose menu bar
// the commands fill.
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = TestHome::fresh();
        session = std::make_unique<Session>(std::make_unique<Player>(Keeping::nothing, Sound::muted));
        window = std::make_unique<PlayerWindow>();
        // The commands work on the session and its player and add their menus to this window's
        // bar; the tests reach the menus only through this pointer.
        commands = new PlayerCommands(*session, session->player(), *window->menuBar());
    }
    // Destroys the window first, then the session the commands were built on.
    void TearDown() override
    {
        window.reset();
        session.reset();
    }

    // A playlist of silent recordings, `tracks` of `seconds` each, in `folder` below the home.
    std::string playlist(const std::string& folder, const std::string& name, int tracks = 1, double seconds = 30)
    {
        const fs::path where = fs::path(home) / folder;
        fs::create_directories(where);
        std::ofstream file(where / (name + ".yaml"));
        // Writes one silent recording per track and lists it in the YAML by file name alone, one
        // list item per line.
        for (int i = 1; i <= tracks; ++i) {
            const fs::path recording = where / (name + "-" + std::to_string(i) + ".wav");
            EXPECT_TRUE(SilentRecording::write(recording.string(), seconds));
            // Backdates both access and modification time of each recording by a minute.
            const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
            ::utimes(recording.c_str(), past);
            file << "- " << recording.filename().string() << "\n";
        }
        return (where / (name + ".yaml")).string();
    }

    Player& player() { return session->player(); }

    std::string home;
    std::unique_ptr<Session> session;
    std::unique_ptr<PlayerWindow> window;
    PlayerCommands* commands = nullptr;
};

// Items without a shortcut end in a bare "|"; the recent menu is empty because the fresh home has
// no history.
TEST_F(Commands, theMenusHoldEveryItemWithItsShortcutInOrderAndNoneIsDisabledOrChecked)
{
    const std::vector<std::string> file{
        "Open Playlist…|Ctrl+O", "Open Recent>", "-", "Reload Playlist|Ctrl+R",
        "Show Playlist in File Manager|Ctrl+Shift+R", "-", "Quit|Ctrl+Q"};
    const std::vector<std::string> playback{
        "Play or Pause|Space", "Stop|Ctrl+.", "-", "Back 15 Seconds|Left", "Forward 15 Seconds|Right", "-",
        "Previous Track|Ctrl+Left", "Next Track|Ctrl+Right", "-", "Speed>"};
    const std::vector<std::string> speeds{"0.5×|", "0.75×|", "1×|", "1.25×|", "1.5×|", "1.75×|", "2×|"};
    EXPECT_EQ(layout(commands->fileMenu()), file);
    EXPECT_EQ(layout(commands->playbackMenu()), playback);
    EXPECT_EQ(layout(commands->speedMenu()), speeds);
    EXPECT_TRUE(layout(commands->recentMenu()).empty());

    const QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), "File");
    EXPECT_EQ(bar[1]->text(), "Playback");
    // Every item of all four menus must be enabled and not checkable.
    for (const QMenu* menu : {&commands->fileMenu(), &commands->recentMenu(), &commands->playbackMenu(), &commands->speedMenu()}) {
        for (const QAction* action : menu->actions()) {
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
            EXPECT_FALSE(action->isCheckable()) << action->text().toStdString();
        }
    }
}

TEST_F(Commands, openRecentFollowsTheRecentListAndOpensEachItemsOwnFile)
{
    // Two playlists with the same file name in different folders.
    const std::string one = playlist("one", "tapes");
    const std::string two = playlist("two", "tapes");
    session->open(one);
    session->open(two);
    ASSERT_EQ(commands->recentMenu().actions().size(), 2);
    // Most recent first; the same file name twice gives two items of the same title.
    QAction* first = commands->recentMenu().actions()[0];
    QAction* second = commands->recentMenu().actions()[1];
    EXPECT_EQ(first->text(), "tapes.yaml");
    EXPECT_EQ(second->text(), "tapes.yaml");
    // The older entry, second in the list, reopens the first folder's playlist.
    second->trigger();
    EXPECT_EQ(session->url(), one);
    // The list was rebuilt with the reopened file in front.
    EXPECT_EQ(commands->recentMenu().actions()[0]->data().toString().toStdString(), one);
    // After the rebuild the other file is second and opens the second folder's playlist.
    commands->recentMenu().actions()[1]->trigger();
    EXPECT_EQ(session->url(), two);
}

TEST_F(Commands, aRecentPlaylistsFileNameIsShownAsItIs)
{
    const std::string path = playlist("songs", "Rock & Roll");
    session->open(path);
    ASSERT_EQ(commands->recentMenu().actions().size(), 1);
    QAction* recent = commands->recentMenu().actions()[0];
    // What the menu shows: the title without its keyboard-letter marks.
    EXPECT_EQ(recent->iconText(), "Rock & Roll.yaml");
    // Opening another playlist moves this one to second place; triggering it must still open the
    // path with "&" in its name.
    session->open(playlist("other", "other"));
    commands->recentMenu().actions()[1]->trigger();
    EXPECT_EQ(session->url(), path);
}

TEST_F(Commands, theFileItemsCallTheSession)
{
    int reveals = 0;
    std::string revealed;
    // Replaces the file manager with a counter that records the path it is asked to show.
    session->setFileRevealer([&](const std::string& path) { ++reveals; revealed = path; });
    // With nothing open, Reload and Show do nothing.
    item(commands->fileMenu(), "Reload Playlist")->trigger();
    item(commands->fileMenu(), "Show Playlist in File Manager")->trigger();
    EXPECT_FALSE(session->url());
    EXPECT_EQ(reveals, 0);

    const std::string chosen = playlist("chosen", "chosen");
    int asked = 0;
    // Stands in for the file dialog and answers with a prepared playlist.
    session->setPlaylistChooser([&]() -> std::optional<std::string> { ++asked; return chosen; });
    item(commands->fileMenu(), "Open Playlist…")->trigger();
    // Waited for rather than checked at once, as the item may ask the chooser later in the event
    // loop.
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }, patience));
    EXPECT_EQ(session->url(), chosen);
    ASSERT_TRUE(session->playlist());
    EXPECT_EQ(session->playlist()->tracks().size(), 1u);

    // Appending a second entry that reuses the first recording shows that Reload reads the file
    // again: one track becomes two.
    std::ofstream(chosen, std::ios::app) << "- chosen-1.wav\n";
    item(commands->fileMenu(), "Reload Playlist")->trigger();
    ASSERT_TRUE(session->playlist());
    EXPECT_EQ(session->playlist()->tracks().size(), 2u);

    item(commands->fileMenu(), "Show Playlist in File Manager")->trigger();
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(revealed, chosen);
}

// A screen reader chooses "Open Playlist…" through the item's press action: its call is answered
// before the file dialog opens (the dialog runs until it is closed), and the dialog opens then.
TEST_F(Commands, aScreenReaderChoosingOpenPlaylistIsAnsweredBeforeTheDialogOpens)
{
    // Answers as a cancelled dialog would, with no path.
    int asked = 0;
    session->setPlaylistChooser([&]() -> std::optional<std::string> {
        ++asked;
        return std::nullopt;
    });
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&commands->fileMenu());
    ASSERT_TRUE(menu);
    QAccessibleInterface* open = nullptr;
    for (int i = 0; i < menu->childCount() && !open; ++i) {
        if (menu->child(i)->text(QAccessible::Name) == "Open Playlist…")
            open = menu->child(i);
    }
    ASSERT_TRUE(open);
    ASSERT_TRUE(open->actionInterface());
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Still zero right after the press, so the press returned before the chooser ran.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(waitUntil([&] { return asked == 1; }, patience));
}

TEST_F(Commands, thePlaybackItemsDriveThePlayer)
{
    QMenu& menu = commands->playbackMenu();
    // Nothing open: the items do what the player does then, which is nothing.
    item(menu, "Play or Pause")->trigger();
    item(menu, "Forward 15 Seconds")->trigger();
    item(menu, "Next Track")->trigger();
    EXPECT_FALSE(player().current());
    EXPECT_FALSE(player().isPlaying());

    session->open(playlist("music", "music", 2, 40));
    ASSERT_TRUE(session->playlist());
    const std::vector<Track> tracks = session->playlist()->tracks();

    item(menu, "Play or Pause")->trigger();
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }, patience));
    ASSERT_TRUE(player().isCurrent(tracks[0]));

    item(menu, "Forward 15 Seconds")->trigger();
    // 14.5 rather than 15 allows for timing; the 40-second tracks leave room for the jump.
    EXPECT_TRUE(waitUntil([&] { return player().time() >= 14.5; }, patience)) << player().time();
    item(menu, "Back 15 Seconds")->trigger();
    // Two steps back from about 15 seconds must land near the start.
    item(menu, "Back 15 Seconds")->trigger();
    EXPECT_TRUE(waitUntil([&] { return player().time() < 5; }, patience)) << player().time();

    item(menu, "Next Track")->trigger();
    EXPECT_TRUE(waitUntil([&] { return player().isCurrent(tracks[1]); }, patience));
    item(menu, "Previous Track")->trigger();
    EXPECT_TRUE(waitUntil([&] { return player().isCurrent(tracks[0]); }, patience));

    item(commands->speedMenu(), "1.5×")->trigger();
    // Speed changes are checked at once, without waiting.
    EXPECT_FLOAT_EQ(player().speed(), 1.5f);
    // A speed an agent set outside the list leaves the submenu as it is.
    player().setSpeed(1.1f);
    // 1.1 is not one of the listed speeds, and no item is added for it: still the seven.
    EXPECT_EQ(commands->speedMenu().actions().size(), 7);
    item(commands->speedMenu(), "0.75×")->trigger();
    EXPECT_FLOAT_EQ(player().speed(), 0.75f);

    // Waits until playback runs again before testing the toggle both ways.
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }, patience));
    item(menu, "Play or Pause")->trigger();
    EXPECT_TRUE(waitUntil([&] { return !player().isPlaying(); }, patience));
    item(menu, "Play or Pause")->trigger();
    EXPECT_TRUE(waitUntil([&] { return player().isPlaying(); }, patience));

    item(menu, "Stop")->trigger();
    EXPECT_TRUE(waitUntil([&] { return !player().current() && !player().isPlaying(); }, patience));
}

TEST_F(Commands, theKeysReachTheItemsWhereverTheFocusIs)
{
    session->open(playlist("keys", "keys", 2, 40));
    ASSERT_TRUE(session->playlist());
    const std::vector<Track> tracks = session->playlist()->tracks();
    window->show();
    window->activateWindow();
    // Keys are sent only once the window is active, since its shortcuts are matched against the
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }, patience));
    // Ctrl+Right goes to the next track; plain Right then jumps 15 seconds in it.
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return player().isCurrent(tracks[1]); }, patience));
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return player().time() >= 14.5; }, patience)) << player().time();
    QTest::keyClick(window.get(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !player().current(); }, patience));
}

TEST_F(Commands, quitEndsTheEventLoopThroughTheOrderlyPath)
{
    bool aboutToQuit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { aboutToQuit = true; });
    // Triggered once the loop below is running, so Quit has a loop to end.
    QTimer::singleShot(0, [&] { item(commands->fileMenu(), "Quit")->trigger(); });
    // A watchdog, should Quit not reach the loop.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    // Exit code 0 together with aboutToQuit shows Quit left through the application's normal
    // shutdown.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(aboutToQuit);
}

TEST(SpeedTitle, isTheSpeedWrittenAsPercentGFollowedByTheMultiplicationSign)
{
    EXPECT_EQ(PlayerCommands::speedTitle(0.5f), QString("0.5×"));
    EXPECT_EQ(PlayerCommands::speedTitle(1.0f), QString("1×"));
    EXPECT_EQ(PlayerCommands::speedTitle(1.75f), QString("1.75×"));
    // The %g-style formatting drops float noise: 1.1f, stored as about 1.10000002, still reads
    // "1.1", and 1.0f reads "1" with no decimal point.
    EXPECT_EQ(PlayerCommands::speedTitle(1.1f), QString("1.1×"));
}

}
