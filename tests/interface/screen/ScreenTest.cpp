// The window's content: which screen follows the session, the trouble screen's headline, the
// masthead's name and title, drops of files, the keys that move the page, and the window's
// dressing and size.
#include "interface/PlayerCommands.h"
#include "interface/ScreenReader.h"
#include "interface/app/AppWindow.h"
#include "interface/app/PlayerWindow.h"
#include "interface/bar/PlayerBar.h"
#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/controls/SelectableText.h"
#include "interface/page/Colophon.h"
#include "interface/page/FileLink.h"
#include "interface/page/PlaylistScreen.h"
#include "interface/page/TitleBlock.h"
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
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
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
    // A button's caption is its name, met once: not again as a text inside it.
    EXPECT_FALSE(has(ScreenReader::named(&screen, QAccessible::StaticText), "Open playlist…"));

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

// How far apart two colours stand to the eye: the contrast ratio of their relative luminances,
// from 1:1 to 21:1, as WCAG 2.1 reckons it.
double contrast(const QColor& one, const QColor& other)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The share of the pixels along the edge of `image` that stand out from `ground` at 3:1 or more.
double edgeStandingOut(const QImage& image, const QColor& ground)
{
    int out = 0;
    int all = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1) {
                ++all;
                out += contrast(image.pixelColor(x, y), ground) >= 3;
            }
    return all ? double(out) / all : 0;
}

TEST(WindowDressing, theMenuBarShowsTheTitleTheKeyboardPickedInABoxThatStandsOutFromTheBar)
{
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("File");
    QAction* open = file->addAction("Open");
    QAction* reload = file->addAction("Reload");
    QMenu* playback = window.menuBar()->addMenu("Playback");
    playback->addAction("Play");
    window.setCentralWidget(new QWidget);
    window.resize(420, 300);
    AppWindow::dress(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenuBar* bar = window.menuBar();
    const auto title = [bar](QMenu* menu) {
        return bar->grab(bar->actionGeometry(menu->menuAction())).toImage();
    };
    EXPECT_EQ(pixelsOf(title(file), Lamp::wash()), 0);
    EXPECT_EQ(edgeStandingOut(title(file), Lamp::page()), 0);

    // Alt, pressed and let go alone, hands the bar the keys: its first title is picked, and shows
    // it on the wash inside a box in ink that stands out from the bar's page at 3:1 or more (the
    // wash alone is 1.24:1), as an open menu's title does; the others stay on the page.
    EXPECT_LT(contrast(Lamp::wash(), Lamp::page()), 1.3);
    EXPECT_GT(contrast(Lamp::ink(), Lamp::page()), 15);
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_Alt);
    ASSERT_EQ(bar->activeAction(), file->menuAction());
    const QRect fileTitle = bar->actionGeometry(file->menuAction());
    EXPECT_GT(pixelsOf(title(file), Lamp::wash()), fileTitle.width() * fileTitle.height() / 2);
    EXPECT_EQ(edgeStandingOut(title(file), Lamp::page()), 1);
    EXPECT_EQ(pixelsOf(title(playback), Lamp::wash()), 0);
    EXPECT_EQ(edgeStandingOut(title(playback), Lamp::page()), 0);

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

    // Down opens the picked menu; its title keeps the box, and the item the keyboard picks in it
    // is boxed the same way.
    QTest::keyClick(bar, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == file; }, 5));
    EXPECT_EQ(edgeStandingOut(title(file), Lamp::page()), 1);
    const auto item = [file](QAction* action) { return file->grab(file->actionGeometry(action)).toImage(); };
    for (QAction* picked : {open, reload}) {
        if (file->activeAction() != picked)
            QTest::keyClick(file, Qt::Key_Down);
        ASSERT_EQ(file->activeAction(), picked);
        QAction* other = picked == open ? reload : open;
        EXPECT_EQ(edgeStandingOut(item(picked), Lamp::page()), 1);
        EXPECT_EQ(edgeStandingOut(item(other), Lamp::page()), 0);
    }
    QTest::keyClick(file, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }, 5));
    EXPECT_EQ(bar->activeAction(), file->menuAction());

    QTest::keyClick(bar, Qt::Key_Escape);
    // Once the bar gives the keys back, they are the shortcuts' again.
    ASSERT_EQ(bar->activeAction(), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Right);
    EXPECT_EQ(seeks, 1);
    EXPECT_EQ(edgeStandingOut(title(file), Lamp::page()), 0);
}

// The window as the app builds it, on a playlist of `count` tracks: the player's screen under the
// menus' commands, shown and asked to be active.
struct ShownWindow {
    explicit ShownWindow(int count)
    {
        std::vector<std::string> files;
        std::string yaml = "title: Keys\ntracks:\n";
        for (int i = 0; i < count; ++i) {
            files.push_back("t" + std::to_string(i) + ".wav");
            yaml += "  - " + files.back() + "\n";
        }
        stage.open(yaml, files);
        content = new PlayerScreen(*stage.session);
        window.setContent(content);
        new PlayerCommands(*stage.session, stage.player(), *window.menuBar());
        window.resize(420, 700);
        window.show();
        window.activateWindow();
    }

    Stage stage;
    PlayerWindow window;
    PlayerScreen* content = nullptr;
};

// A key as a person presses it: to the focused widget, or to the window when none has the focus.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyPress(to, key, modifiers);
    QTest::keyRelease(to, key);
}

// Counts the presses and wheel turns a widget gets.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget* widget) { widget->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel;
        return false;
    }
};

// Once the menu bar has the keys (after Alt, or after Escape closed a menu the pointer opened), a
// click or a wheel turn anywhere else in the window, or a turn to another window, gives them back
// to the window's shortcuts: Space plays or pauses and Right skips 15 seconds. The click or the
// turn still does its own work.
TEST(MenuBarKeysTest, aClickTheWheelOrAnotherWindowGivesTheKeysBackAndTheClickStillDoesItsWork)
{
    Pointer::AwayAfter away;
    ShownWindow shown(40);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    Stage& stage = shown.stage;
    PlayerWindow& window = shown.window;
    PlayerScreen* content = shown.content;
    auto* page = static_cast<PlaylistScreen*>(content->screen());
    QMenuBar* bar = window.menuBar();
    QAction* file = bar->actions().at(0);
    QScrollBar* scroll = page->scrollArea()->verticalScrollBar();
    Player& player = stage.player();
    QWidget elsewhere;
    elsewhere.resize(200, 100);

    const auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); };
    struct Case {
        std::string name;
        bool byMenu; // the bar takes the keys as Escape closes a menu the pointer opened, not by Alt
        std::function<QWidget*()> target;
        std::function<void(QWidget*)> act;
        std::function<bool()> didItsWork;
    };
    const Case cases[] = {
        {"a click on a row", false, [&] { return page->row(stage.track(5).id); }, click,
         [&] { return player.isCurrent(stage.track(5)) && player.isPlaying(); }},
        {"a click on the page's title block", false, [&]() -> QWidget* { return page->titleBlock(); }, click,
         [] { return true; }},
        {"the wheel on the page", false, [&] { return page->scrollArea()->viewport(); },
         [](QWidget* viewport) {
             const QPointF at = QRectF(viewport->rect()).center();
             QWheelEvent turn(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -2 * 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(viewport, &turn);
         },
         [&] { return scroll->value() > 0; }},
        {"a click on the player bar's play button", false, [&]() -> QWidget* { return page->bar()->playButton(); },
         click, [&] { return !player.isPlaying(); }},
        {"the window loses activation and gets it back", false, [] { return nullptr; },
         [&](QWidget*) {
             elsewhere.show();
             elsewhere.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
             window.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
             elsewhere.hide();
         },
         [] { return true; }},
        {"Escape, then the pointer passes over the bar's first title", false, [] { return nullptr; },
         [&](QWidget*) {
             pressKey(&window, Qt::Key_Escape);
             // Through the window system, as the pointer moves.
             QTest::mouseMove(window.windowHandle(), bar->mapTo(&window, bar->actionGeometry(file).center()));
             QTest::mouseMove(window.windowHandle(), page->titleBlock()->mapTo(&window, page->titleBlock()->rect().center()));
         },
         [] { return true; }},
        {"a menu the pointer opened, closed with Escape, then a click on a row", true,
         [&] { return page->row(stage.track(7).id); }, click,
         [&] { return player.isCurrent(stage.track(7)) && player.isPlaying(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setValue(0);
        player.change(stage.track(0), {.playing = true, .fromTheStart = false});
        ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }, 5));
        Pointer::settle();
        if (c.byMenu) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
            ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == file->menu(); }, 5));
            // As on the desktop, the menu takes no activation from the window: the offscreen
            // platform gives it the activation, and the window stayed inactive once it closed.
            window.windowHandle()->requestActivate();
            Pointer::settle();
            QTest::keyClick(file->menu(), Qt::Key_Escape);
            Pointer::settle();
        } else {
            pressKey(&window, Qt::Key_Alt, Qt::AltModifier);
            Pointer::settle();
        }
        ASSERT_EQ(bar->activeAction(), file);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

        QWidget* target = c.target();
        std::optional<PressCounter> presses;
        if (target)
            presses.emplace(target);
        c.act(target);
        Pointer::settle();
        if (target) {
            EXPECT_EQ(presses->presses, 1);
        }
        EXPECT_TRUE(waitUntil(c.didItsWork, 5));
        EXPECT_EQ(bar->activeAction(), nullptr);

        const bool wasPlaying = player.isPlaying();
        pressKey(&window, Qt::Key_Space);
        EXPECT_TRUE(waitUntil([&] { return player.isPlaying() != wasPlaying; }, 5));
        const double time = player.time();
        pressKey(&window, Qt::Key_Right);
        EXPECT_DOUBLE_EQ(player.time(), time + 15);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // Whatever went wrong, the next case starts with the bar at rest.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (bar->hasFocus())
            bar->clearFocus();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        Pointer::settle();
    }
}

TEST(PageKeysTest, moveThePageByAViewLessALittleAndToItsEndsWhileSpaceStillPlaysAndPauses)
{
    ShownWindow shown(60);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    Stage& stage = shown.stage;
    PlayerWindow& window = shown.window;
    PlayerScreen* content = shown.content;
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
