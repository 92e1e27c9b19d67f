// The window's content: which screen follows the session, the trouble screen's headline, the
// masthead's name and title, drops of files, the keys that move the page, and the window's
// dressing and size.
#include "interface/PlayerCommands.h"
#include "interface/ScreenReader.h"
#include "interface/app/AppWindow.h"
#include "interface/app/PlayerWindow.h"
#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/controls/SelectableText.h"
#include "interface/page/Colophon.h"
#include "interface/page/FileLink.h"
#include "interface/page/PlaylistScreen.h"
#include "interface/row/TrackRow.h"
#include "interface/rowbar/Stage.h"
#include "interface/screen/IndexCard.h"
#include "interface/screen/Masthead.h"
#include "interface/screen/PageKeys.h"
#include "interface/screen/PlayerScreen.h"
#include "interface/screen/ScreenColumn.h"
#include "interface/screen/TroubleScreen.h"
#include "interface/screen/WelcomeScreen.h"
#include "interface/theme/Lamp.h"
#include "support/Waiting.h"

#include <QDropEvent>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>


namespace {

const std::string goodList = "title: Evening walks\ntracks:\n  - one.m4a\n  - two.m4a\n";
const std::string badList = "title: Evening walks\ntracks: [one.m4a\n";

std::string text(QWidget* widget)
{
    auto* ink = dynamic_cast<InkText*>(widget);
    return ink ? ink->text().toStdString() : std::string("<not a text>");
}

// Writes `yaml` at `path` so that the session's watch sees a change: another size, or a
// modification time at least a second later.
void rewrite(const std::string& path, const std::string& yaml)
{
    std::ofstream(path, std::ios::trunc) << yaml;
}

TEST(TroubleHeadline, cutsAfterTheFirstSentenceButNeverInsideAPath)
{
    struct Case {
        PlaylistReader::Failure failure;
        std::optional<std::string> path;
        std::string wrong;
        std::optional<std::string> rest;
    };
    const std::string weird = "/home/ann/Mr. Smith. Talks/list.yaml";
    const Case cases[] = {
        // Two sentences with a line number: the line and the first sentence, then the second.
        {{"A track needs a file. Write it as file: name.m4a.", 4}, "/x/list.yaml",
         "Line 4: A track needs a file.", "Write it as file: name.m4a."},
        // No ". " at all: a single sentence, ending in its full stop, stays whole.
        {{"The sections must be a list.", std::nullopt}, "/x/list.yaml", "The sections must be a list.", std::nullopt},
        {{"no full stop here", 2}, std::nullopt, "Line 2: no full stop here", std::nullopt},
        // Ending in ". ": an empty rest, shown as an empty line.
        {{"Something is off. ", std::nullopt}, std::nullopt, "Something is off.", ""},
        // Only the first ". " cuts.
        {{"One. Two. Three.", std::nullopt}, std::nullopt, "One.", "Two. Three."},
        // The session's own text about an unreadable file keeps its path whole, whatever it holds.
        {{"The file could not be read: " + weird, std::nullopt}, weird, "The file could not be read: " + weird,
         std::nullopt},
        {{"The file could not be read: " + weird, std::nullopt}, std::nullopt,
         "The file could not be read: " + weird, std::nullopt},
        // A text that quotes the path is cut at the first ". " outside it.
        {{"Cannot use " + weird + ". Try another name.", std::nullopt}, weird, "Cannot use " + weird + ".",
         "Try another name."},
    };
    for (const Case& c : cases) {
        const auto headline = TroubleScreen::split(c.failure, c.path);
        EXPECT_EQ(headline.wrong, c.wrong) << c.failure.text();
        EXPECT_EQ(headline.rest, c.rest) << c.failure.text();
    }
}

class Screens : public ::testing::Test {
protected:
    void SetUp() override
    {
        chosen.reset();
        stage.session->setPlaylistChooser([this] { return chosen; });
        screen = std::make_unique<PlayerScreen>(*stage.session);
        screen->resize(420, 840);
        screen->show();
    }

    std::string write(const std::string& name, const std::string& yaml)
    {
        const std::string path = stage.folder + "/" + name;
        std::ofstream(path) << yaml;
        return path;
    }

    Stage stage;
    std::optional<std::string> chosen;
    std::unique_ptr<PlayerScreen> screen;
};

TEST_F(Screens, followTheSessionFromWelcomeToPageToTroubleAndBackByThemselves)
{
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Welcome);
    ASSERT_NE(dynamic_cast<WelcomeScreen*>(screen->screen()), nullptr);

    // The welcome screen's button asks for a playlist and the page follows at once.
    const std::string good = write("good.yaml", goodList);
    chosen = good;
    static_cast<WelcomeScreen*>(screen->screen())->openButton()->click();
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Page);
    auto* page = dynamic_cast<PlaylistScreen*>(screen->screen());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->playlist().title, "Evening walks");

    // A re-read of the same file keeps the page and shows the new playlist in it.
    rewrite(good, "title: Morning walks\ntracks:\n  - one.m4a\n");
    stage.session->reload();
    EXPECT_EQ(screen->screen(), page);
    EXPECT_EQ(page->playlist().title, "Morning walks");

    // A failed re-read keeps the page (which reports the failure itself).
    rewrite(good, badList);
    stage.session->reload();
    ASSERT_TRUE(stage.session->failure());
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Page);
    EXPECT_EQ(screen->screen(), page);

    // Another file that cannot be read: the trouble screen, with its path.
    const std::string bad = write("bad.yaml", badList);
    stage.session->open(bad);
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Trouble);
    auto* trouble = dynamic_cast<TroubleScreen*>(screen->screen());
    ASSERT_NE(trouble, nullptr);
    EXPECT_EQ(trouble->failure(), *stage.session->failure());
    EXPECT_EQ(text(trouble->pathText()), bad);

    // Another file with the very same fault: the same failure, but the screen names the new file.
    const std::string alike = write("alike.yaml", badList);
    stage.session->open(alike);
    ASSERT_EQ(screen->shown(), PlayerScreen::Shown::Trouble);
    EXPECT_EQ(text(static_cast<TroubleScreen*>(screen->screen())->pathText()), alike);
    stage.session->open(bad);
    trouble = static_cast<TroubleScreen*>(screen->screen());
    EXPECT_EQ(text(trouble->pathText()), bad);

    // Put right on disk, it opens by itself through the session's watch.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    rewrite(bad, goodList);
    ASSERT_TRUE(waitUntil([&] { return screen->shown() == PlayerScreen::Shown::Page; }, 20));
    EXPECT_EQ(static_cast<PlaylistScreen*>(screen->screen())->playlist().title, "Evening walks");

    // A file that is not there: the session's own failure, the path kept whole in the headline.
    const std::string gone = stage.folder + "/Mr. Smith. Talks.yaml";
    stage.session->open(gone);
    ASSERT_EQ(screen->shown(), PlayerScreen::Shown::Trouble);
    trouble = static_cast<TroubleScreen*>(screen->screen());
    EXPECT_EQ(text(trouble->wrongText()), "The file could not be read: " + gone);
    EXPECT_EQ(trouble->restText(), nullptr);

    // The trouble screen's button opens another file.
    rewrite(good, goodList);
    chosen = good;
    trouble->openButton()->click();
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Page);
    QCoreApplication::processEvents();
}

TEST_F(Screens, theTroubleScreenShowsTheLabelHeadlineRestPathHintAndButton)
{
    const std::string bad = write("bad.yaml", "tracks:\n  - title: No file here\n");
    stage.session->open(bad);
    ASSERT_EQ(screen->shown(), PlayerScreen::Shown::Trouble);
    auto* trouble = static_cast<TroubleScreen*>(screen->screen());
    const auto headline = TroubleScreen::split(*stage.session->failure(), bad);
    EXPECT_EQ(text(trouble->wrongText()), headline.wrong);
    if (headline.rest)
        EXPECT_EQ(text(trouble->restText()), *headline.rest);
    else
        EXPECT_EQ(trouble->restText(), nullptr);
    EXPECT_EQ(text(trouble->pathText()), bad);
    EXPECT_TRUE(trouble->openButton()->isVisible());

    // The headline, the rest and the path can be selected and copied.
    for (QWidget* shown : {trouble->wrongText(), trouble->restText(), trouble->pathText()}) {
        if (!shown)
            continue;
        auto* selectable = dynamic_cast<SelectableText*>(shown);
        ASSERT_NE(selectable, nullptr) << text(shown);
        selectable->selectAll();
        EXPECT_EQ(selectable->selectedText().toStdString(), text(shown));
    }
}

TEST_F(Screens, theMastheadShowsTheNameUntilAnOpenPlaylistsTitleHasScrolledAway)
{
    Masthead* masthead = screen->masthead();
    EXPECT_EQ(masthead->height(), 52);

    // No playlist: the name, even with the flag up.
    stage.session->setTitleScrolledAway(true);
    EXPECT_FALSE(masthead->showsTitle());
    EXPECT_EQ(masthead->titleOpacity(), 0);
    EXPECT_EQ(masthead->accessibleName(), "Dorvale Player");

    // A playlist open (which lowers the flag) and its title scrolled away: the title fades in.
    stage.session->open(write("good.yaml", goodList));
    EXPECT_FALSE(masthead->showsTitle());
    stage.session->setTitleScrolledAway(true);
    EXPECT_TRUE(masthead->showsTitle());
    EXPECT_EQ(masthead->title(), "Evening walks");
    EXPECT_EQ(masthead->accessibleName(), "Evening walks");
    ASSERT_TRUE(waitUntil([&] { return masthead->titleOpacity() == 1; }, 5));

    // Back: the name fades in again.
    stage.session->setTitleScrolledAway(false);
    EXPECT_FALSE(masthead->showsTitle());
    ASSERT_TRUE(waitUntil([&] { return masthead->titleOpacity() == 0; }, 5));
}

// Drags `urls` onto `target` (the screen or any widget on it) and drops them there.
// `taken`, when given, receives the action the drop was answered with.
bool drop(QWidget& target, const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::DropAction* taken = nullptr)
{
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(200, 400);
    QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(&target, &dropped);
    if (taken)
        *taken = dropped.dropAction();
    return dropped.isAccepted();
}

TEST_F(Screens, aDropOpensTheFirstYamlFileInAnyCaseAndRefusesTheRest)
{
    const std::string notes = write("notes.txt", "hello");
    const std::string upper = write("LIST.YML", goodList);
    const std::string first = write("first.yaml", "title: First\ntracks:\n  - a.m4a\n");
    const std::string second = write("second.yaml", "title: Second\ntracks:\n  - b.m4a\n");
    const auto file = [](const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); };

    // Nothing that is a playlist: refused, nothing changes.
    EXPECT_FALSE(drop(*screen, {}));
    EXPECT_FALSE(drop(*screen, {file(notes), QUrl(QStringLiteral("https://example.com/list.yaml"))}));
    EXPECT_FALSE(stage.session->url());
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Welcome);

    // A .txt and a .YML, dropped on the welcome screen's text: the .YML.
    auto* welcome = static_cast<WelcomeScreen*>(screen->screen());
    EXPECT_TRUE(drop(*welcome->openButton(), {file(notes), file(upper)}));
    EXPECT_EQ(stage.session->url(), upper);
    EXPECT_EQ(screen->shown(), PlayerScreen::Shown::Page);

    // Two .yaml files, dropped on the page: only the first is opened.
    EXPECT_TRUE(drop(*screen->screen(), {file(first), file(second)}));
    EXPECT_EQ(stage.session->url(), first);
    EXPECT_EQ(stage.session->recents().front(), first);
    EXPECT_EQ(std::count(stage.session->recents().begin(), stage.session->recents().end(), second), 0);

    // A drag that asks to move the file (Shift held) is answered as a copy: the file is only
    // opened, and the source must not take it as moved away.
    Qt::DropAction taken = Qt::IgnoreAction;
    EXPECT_TRUE(drop(*screen, {file(second)}, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, &taken));
    EXPECT_EQ(taken, Qt::CopyAction);
    EXPECT_EQ(stage.session->url(), second);

    // The choice by itself: extensions in any case, files only, a bare ".yml" name is no extension.
    EXPECT_EQ(PlayerScreen::playlistAmong({file("/a/b.Yaml")}), "/a/b.Yaml");
    EXPECT_EQ(PlayerScreen::playlistAmong({file("/a/.yml"), file("/a/b.yaml.txt")}), std::nullopt);
    EXPECT_EQ(PlayerScreen::playlistAmong({file("/a/x.yml"), file("/a/y.yml")}), "/a/x.yml");
}

TEST_F(Screens, theScreenKeepsItsSizeLimitsAndPaintsThePage)
{
    EXPECT_EQ(screen->minimumSize(), QSize(360, 560));
    EXPECT_EQ(screen->maximumWidth(), 560);
    EXPECT_EQ(screen->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(screen->sizeHint(), QSize(420, 840));
    EXPECT_EQ(screen->palette().color(QPalette::Window), Lamp::page());
    EXPECT_TRUE(screen->autoFillBackground());
    EXPECT_TRUE(screen->acceptDrops());
}

TEST_F(Screens, theWelcomeCardHangsFortyFourPointsBelowTheButtonNotBelowItsShadow)
{
    auto* welcome = dynamic_cast<WelcomeScreen*>(screen->screen());
    ASSERT_NE(welcome, nullptr);
    ScreenColumn* column = welcome->column();
    InkButton* button = welcome->openButton();
    // The button's hard shadow falls outside its place, as a shadow takes no room: the card
    // hangs 44 points below the button's card and the button 22 below the subtitle.
    const QRect place = column->placeOf(button);
    EXPECT_EQ(place.size(), button->cardRect().size());
    EXPECT_EQ(button->mapTo(column, button->cardRect().topLeft()), place.topLeft());
    EXPECT_EQ(column->placeOf(welcome->card()).top() - (place.bottom() + 1), 44);
}

// What a screen reader gets of the welcome and trouble screens: their words and buttons, and none
// of their decorations (the icon, the pencilled pointer, the buttons' shadows).
TEST(ScreensToAScreenReader, giveTheirWordsAndButtonsAndNoDecoration)
{
    Stage stage;
    PlayerScreen screen(*stage.session);
    screen.resize(420, 840);
    screen.show();
    const auto has = [](const std::vector<QString>& names, const QString& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };

    ASSERT_EQ(screen.shown(), PlayerScreen::Shown::Welcome);
    EXPECT_EQ(ScreenReader::unread(&screen), std::vector<std::string>{});
    EXPECT_EQ(ScreenReader::named(&screen, QAccessible::Button), std::vector<QString>{"Open playlist…"});
    EXPECT_TRUE(has(ScreenReader::named(&screen, QAccessible::StaticText), "a playlist is a small file like this one"));

    const std::string bad = stage.folder + "/bad.yaml";
    std::ofstream(bad) << badList;
    stage.session->open(bad);
    ASSERT_EQ(screen.shown(), PlayerScreen::Shown::Trouble);
    EXPECT_EQ(ScreenReader::unread(&screen), std::vector<std::string>{});
    EXPECT_TRUE(has(ScreenReader::named(&screen, QAccessible::Button), "Open another…"));
}

TEST(WelcomeCard, holdsTheSixLinesOfTheSamplePlaylist)
{
    const QString sample = WelcomeScreen::samplePlaylist();
    EXPECT_EQ(sample.split('\n'), QStringList({"title: My series", "sections:", "  - title: Part one",
                                               "    color: teal", "    tracks:", "      - file: intro.m4a"}));
    IndexCard card(sample);
    EXPECT_EQ(card.words(), sample);
    // The text at its natural size, padded 20 + 20 across and 16 + 18 down; the widget holds the
    // shadow and the tape besides.
    EXPECT_GT(card.cardSize().width(), 40 + 20 * 7);
    EXPECT_EQ(card.sizeHint(), QSize(int(std::ceil(card.cardSize().width())), int(std::ceil(card.cardSize().height())))
                                   .grownBy(IndexCard::bleed()));
}

TEST(WindowDressing, paintsThePageAndDressingAgainChangesNothing)
{
    AppWindow::dress(nullptr);
    QMainWindow window;
    window.setWindowTitle("Dorvale Player");
    const Qt::WindowFlags flags = window.windowFlags();
    AppWindow::dress(&window);
    const QPalette once = window.palette();
    EXPECT_EQ(once.color(QPalette::Window), Lamp::page());
    EXPECT_EQ(once.color(QPalette::WindowText), Lamp::ink());
    EXPECT_TRUE(window.autoFillBackground());
    // The desktop's own title bar stays, with the title.
    EXPECT_EQ(window.windowFlags(), flags);
    EXPECT_EQ(window.windowTitle(), "Dorvale Player");
    AppWindow::dress(&window);
    EXPECT_EQ(window.palette(), once);
}

TEST_F(Screens, theScreenDressesTheWindowItIsShownIn)
{
    QMainWindow window;
    auto* content = new PlayerScreen(*stage.session);
    window.setCentralWidget(content);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.palette().color(QPalette::Window) == Lamp::page(); }, 5));
}

// Pixels of `image` that are exactly `colour`.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

TEST_F(Screens, theFileLinksTooltipIsInkedOnThePageLikeTheMenus)
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    AppWindow::dress(&window);
    stage.session->open(write("good.yaml", goodList));
    FileLink* link = static_cast<PlaylistScreen*>(screen->screen())->colophon()->link();
    ASSERT_NE(link, nullptr);

    // The pointer rests on the link: the desktop asks it for its tooltip.
    QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), link->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(link, &rest);
    QWidget* tip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        return tip != nullptr;
    }, 5));
    const QImage shown = tip->grab().toImage();
    // The page's colour inside an inked edge, the words in ink.
    EXPECT_EQ(shown.pixelColor(2, 2), Lamp::page());
    EXPECT_EQ(shown.pixelColor(0, shown.height() / 2), Lamp::ink());
    EXPECT_GE(pixelsOf(shown.copy(2, 2, shown.width() - 4, shown.height() - 4), Lamp::ink()), 10);
}

TEST(WindowDressing, theMenuBarShowsTheTitleTheKeyboardPickedOnTheWash)
{
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("File");
    file->addAction("Open");
    QMenu* playback = window.menuBar()->addMenu("Playback");
    playback->addAction("Play");
    window.setCentralWidget(new QWidget);
    window.resize(420, 300);
    AppWindow::dress(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenuBar* bar = window.menuBar();
    const auto washUnder = [bar](QMenu* menu) {
        return pixelsOf(bar->grab(bar->actionGeometry(menu->menuAction())).toImage(), Lamp::wash());
    };
    EXPECT_EQ(washUnder(file), 0);

    // Alt, pressed and let go alone, hands the bar the keys: its first title is picked, and shows
    // it on the wash, as an open menu's title does; the others stay on the page.
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_Alt);
    ASSERT_EQ(bar->activeAction(), file->menuAction());
    const QRect title = bar->actionGeometry(file->menuAction());
    EXPECT_GT(washUnder(file), title.width() * title.height() / 2);
    EXPECT_EQ(washUnder(playback), 0);

    // Meanwhile the keys that move the bar are its own, not the window's shortcuts on them (the
    // player's seeks): Right picks the next title, Left the one before.
    int seeks = 0;
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        auto* seek = new QAction(&window);
        seek->setShortcut(key);
        window.addAction(seek);
        QObject::connect(seek, &QAction::triggered, [&] { ++seeks; });
    }
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), playback->menuAction());
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(bar->activeAction(), file->menuAction());
    EXPECT_EQ(seeks, 0);
    QTest::keyClick(bar, Qt::Key_Escape);
    // Once the bar gives the keys back, they are the shortcuts' again, although the bar keeps the
    // focus when nothing had it before Alt.
    ASSERT_EQ(bar->activeAction(), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Right);
    EXPECT_EQ(seeks, 1);
}

// The window as the app builds it: the player's screen under the menus' commands.
TEST(PageKeysTest, moveThePageByAViewLessALittleAndToItsEndsWhileSpaceStillPlaysAndPauses)
{
    Stage stage;
    std::vector<std::string> files;
    std::string yaml = "title: Keys\ntracks:\n";
    for (int i = 0; i < 60; ++i) {
        files.push_back("t" + std::to_string(i) + ".wav");
        yaml += "  - " + files.back() + "\n";
    }
    stage.open(yaml, files);
    PlayerWindow window;
    auto* content = new PlayerScreen(*stage.session);
    window.setContent(content);
    new PlayerCommands(*stage.session, stage.player(), *window.menuBar());
    window.resize(420, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QScrollArea* area = content->shownScroll();
    ASSERT_EQ(area, static_cast<PlaylistScreen*>(content->screen())->scrollArea());
    QScrollBar* bar = area->verticalScrollBar();
    const int view = area->viewport()->height();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 4 * view; }, 5));

    // A view less a little: what was at the foot of the view is still in sight at its head.
    const int step = view - PageKeys::overlap;
    EXPECT_GT(PageKeys::overlap, 0);
    EXPECT_LT(PageKeys::overlap, view / 4);
    struct Press {
        Qt::Key key;
        std::function<int()> value;
    };
    const Press presses[] = {
        {Qt::Key_PageDown, [&] { return step; }},
        {Qt::Key_PageDown, [&] { return 2 * step; }},
        {Qt::Key_PageUp, [&] { return step; }},
        {Qt::Key_End, [&] { return bar->maximum(); }},
        {Qt::Key_PageDown, [&] { return bar->maximum(); }},
        {Qt::Key_PageUp, [&] { return bar->maximum() - step; }},
        {Qt::Key_Home, [&] { return 0; }},
        {Qt::Key_PageUp, [&] { return 0; }},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(QKeySequence(press.key).toString().toStdString());
        QTest::keyClick(&window, press.key);
        EXPECT_EQ(bar->value(), press.value());
    }
    // Nothing on the page took the keyboard on the way.
    EXPECT_EQ(qobject_cast<TrackRow*>(QApplication::focusWidget()), nullptr);

    // A scroll to the current row gives way to the keys, pressed at its first step however slowly
    // the machine runs.
    auto* page = static_cast<PlaylistScreen*>(content->screen());
    bool pressed = false;
    QObject::connect(bar, &QScrollBar::valueChanged, &window, [&] {
        if (pressed || !page->isScrolling())
            return;
        pressed = true;
        QTest::keyClick(&window, Qt::Key_End);
    });
    stage.player().change(stage.track(30), {.playing = false, .fromTheStart = false});
    ASSERT_TRUE(waitUntil([&] { return pressed; }, 10));
    EXPECT_FALSE(page->isScrolling());
    letPass(PlaylistScreen::scrollDuration / 1000.0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Space is still the player's.
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return stage.player().isPlaying(); }, 5));
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return !stage.player().isPlaying(); }, 5));
    EXPECT_EQ(qobject_cast<TrackRow*>(QApplication::focusWidget()), nullptr);
}

}
