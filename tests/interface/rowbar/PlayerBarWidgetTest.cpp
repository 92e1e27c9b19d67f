// The player bar on a real session and player (fake engine): when it shows, its texts, the
// waiting notice, the scrubber's seeks and drags, the controls and the speed list.
#include "interface/bar/Fifteen.h"
#include "interface/bar/PlayMark.h"
#include "interface/bar/PlayerBar.h"
#include "interface/bar/Scrubber.h"
#include "interface/bar/SkipButton.h"
#include "interface/bar/SpeedCaption.h"
#include "interface/bar/SpeedList.h"
#include "interface/bar/Times.h"
#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/page/PlaylistScreen.h"
#include "interface/screen/PlayerScreen.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "interface/ScreenReader.h"
#include "interface/rowbar/Stage.h"
#include "support/Waiting.h"

#include <QAbstractButton>
#include <QAccessible>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

// A window size as the tests' names and messages show it.
static void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << " x " << size.height();
}

namespace {

const std::string playlist = R"(title: Bar
sections:
  - title: Side A
    tracks:
      - file: one.wav
        title: One
        seconds: 200
      - file: two.wav
        title: Two
)";

class PlayerBarWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage.open(playlist, {"one.wav", "two.wav"});
        // The page holds the bar; the bar shows and hides itself.
        page = std::make_unique<QWidget>();
        page->resize(400, 300);
        bar = new PlayerBar(*stage.session->playlist(), *stage.session, page.get());
        bar->resize(400, 260);
        page->show();
        QApplication::processEvents();
    }

    void TearDown() override { Pointer::away(); }

    void clickButton(QAbstractButton* button) { button->click(); }

    Stage stage;
    std::unique_ptr<QWidget> page;
    PlayerBar* bar = nullptr;
};

TEST_F(PlayerBarWidgetTest, ShowsOnlyWithACurrentTrack)
{
    EXPECT_FALSE(bar->isVisible());
    stage.player().choose(stage.track(0));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->title()->text(), QStringLiteral("One"));
    EXPECT_EQ(bar->subtitleText()->text(), QStringLiteral("Side A"));
    EXPECT_EQ(bar->subtitleText()->colour(), Lamp::graphite());
    stage.engine->report(65);
    EXPECT_EQ(bar->times()->played(), QStringLiteral("1:05"));
    EXPECT_EQ(bar->times()->left(), QStringLiteral("2:15 left"));

    stage.player().choose(stage.track(1));
    EXPECT_EQ(bar->times()->left(), QStringLiteral("0:00 left")); // no length known
    stage.player().stop();
    EXPECT_FALSE(bar->isVisible());
}

// The player reports its time four times a second; the times are laid out and painted again
// only when a text they show changes.
TEST_F(PlayerBarWidgetTest, TimesRepaintOnlyWhenTheirTextsChange)
{
    stage.player().choose(stage.track(0));
    stage.engine->report(65);
    QApplication::processEvents();
    Times* times = bar->times();
    PaintCounter counter(times);

    struct Step {
        double reported;
        bool repaints;
    };
    for (const Step step : {Step{65.1, false}, Step{65.2, false}, Step{65.4, false}, Step{66.0, true},
                            Step{66.3, false}, Step{64.0, true}}) {
        counter.paints = 0;
        stage.engine->report(step.reported);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, step.repaints) << "at " << step.reported;
    }
    EXPECT_EQ(times->played(), QStringLiteral("1:04"));
    EXPECT_EQ(times->left(), QStringLiteral("2:16 left"));
}

// A report moves the pencil of a 200-second track on a 400-pixel bar by half a pixel or so: the
// scrubber repaints only when the line's end reaches another pixel, and after those partial
// paints the window holds what a fresh paint draws, up to the pencil at the very end.
TEST_F(PlayerBarWidgetTest, ScrubberRepaintsOnlyWhenThePencilMovesAPixel)
{
    stage.player().choose(stage.track(0));
    stage.engine->report(50);
    QApplication::processEvents();
    Scrubber* scrubber = bar->scrubber();
    ASSERT_EQ(scrubber->width(), 400);
    PaintCounter counter(scrubber);

    struct Step {
        double reported;
        bool repaints;
    };
    for (const Step step : {Step{50.1, false}, Step{50.2, false}, Step{50.3, true}, Step{50.4, false},
                            Step{49.0, true}, Step{200, true}, Step{230, false}}) {
        counter.paints = 0;
        stage.engine->report(step.reported);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, step.repaints) << "at " << step.reported;
        EXPECT_EQ(scrubber->shownEnd(), std::lround(std::min(step.reported, 200.0) * 2)) << "at " << step.reported;
        EXPECT_EQ(Screen::shown(page.get()), Screen::fresh(page.get())) << "at " << step.reported;
    }
    EXPECT_DOUBLE_EQ(scrubber->pencilX(scrubber->shownEnd()), 400 - 5); // the pencil reaches the end
}

TEST_F(PlayerBarWidgetTest, WaitingNoticeInTheTracksColour)
{
    stage.player().choose(stage.track(1));
    stage.engine->reachEnd();
    ASSERT_TRUE(stage.player().isWaitingForNext());
    EXPECT_EQ(bar->subtitleText()->text(), QString::fromUtf8("waiting for the next track\u2026"));
    EXPECT_EQ(bar->subtitleText()->colour(), tintColor(stage.track(1).tint));
}

TEST_F(PlayerBarWidgetTest, ScrubberSeeksWhereReleasedAndClampsDrags)
{
    stage.player().choose(stage.track(0));
    Scrubber* scrubber = bar->scrubber();
    ASSERT_EQ(scrubber->width(), 400);
    const qreal y = scrubber->strip().center().y();

    Pointer::click(scrubber, QPointF(300, y));
    ASSERT_FALSE(stage.engine->seeks.empty());
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 150);
    stage.engine->completeSeeks();

    Pointer::press(scrubber, QPointF(100, y));
    EXPECT_DOUBLE_EQ(scrubber->fraction(), 0.25);
    Pointer::move(scrubber, QPointF(200, y));
    EXPECT_DOUBLE_EQ(scrubber->fraction(), 0.5); // the pencil follows the pointer
    stage.engine->report(20);
    EXPECT_DOUBLE_EQ(scrubber->fraction(), 0.5); // and not the player's time
    Pointer::move(scrubber, QPointF(-80, y));
    EXPECT_DOUBLE_EQ(scrubber->fraction(), 0);
    Pointer::move(scrubber, QPointF(900, y));
    EXPECT_DOUBLE_EQ(scrubber->fraction(), 1);
    Pointer::release(scrubber, QPointF(900, y));
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 200);
    EXPECT_FALSE(scrubber->held());
    stage.engine->completeSeeks();

    Pointer::press(scrubber, QPointF(50, y));
    Pointer::release(scrubber, QPointF(-30, y));
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 0);
    stage.engine->completeSeeks();

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(scrubber);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Where the track is"));
    stage.engine->report(50);
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("25 percent"));
}

// What a screen reader gets of the place in the track: the scrubber's value is the whole percent
// played (0 to 100), following the player's time and never the drag; a value set from outside
// seeks there. The times read as one text.
TEST_F(PlayerBarWidgetTest, AssistiveTechnologyReadsWhereTheTrackIs)
{
    stage.player().choose(stage.track(0)); // 200 seconds
    Scrubber* scrubber = bar->scrubber();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(scrubber);
    ASSERT_TRUE(element);
    QAccessibleValueInterface* value = element->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 100);
    QAccessibleInterface* times = QAccessible::queryAccessibleInterface(bar->times());
    ASSERT_TRUE(times);
    EXPECT_EQ(times->role(), QAccessible::StaticText);
    // The speed button is read as its label, "Speed", not again as the speed its caption shows;
    // the speed list's rule is a decoration.
    stage.session->setSpeedsOpen(true);
    EXPECT_EQ(ScreenReader::unread(bar), std::vector<std::string>{});
    const std::vector<QString> texts = ScreenReader::named(bar, QAccessible::StaticText);
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const QString& text) { return text.endsWith(u'×'); }))
        << texts.size() << " texts";

    struct Step {
        double time;
        int percent;
        const char* times;
    };
    for (const Step step : {Step{0, 0, "0:00, 3:20 left"}, Step{1.9, 0, "0:02, 3:18 left"},
                            Step{2, 1, "0:02, 3:18 left"}, Step{99.9, 49, "1:40, 1:40 left"},
                            Step{150, 75, "2:30, 0:50 left"}, Step{250, 100, "4:10, 0:00 left"}}) {
        SCOPED_TRACE(step.time);
        stage.engine->report(step.time);
        EXPECT_EQ(value->currentValue().toInt(), step.percent);
        EXPECT_EQ(element->text(QAccessible::Value), QString::number(step.percent) + " percent");
        EXPECT_EQ(times->text(QAccessible::Name), QString::fromUtf8(step.times));
    }

    // A drag moves the pencil, not the value; the seek at its end does.
    const qreal y = scrubber->strip().center().y();
    Pointer::press(scrubber, QPointF(300, y));
    Pointer::move(scrubber, QPointF(100, y));
    stage.engine->report(20);
    EXPECT_EQ(value->currentValue().toInt(), 10);
    Pointer::release(scrubber, QPointF(100, y));
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 50);
    EXPECT_EQ(value->currentValue().toInt(), 25);
    stage.engine->completeSeeks();

    value->setCurrentValue(40);
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 80);
    EXPECT_EQ(value->currentValue().toInt(), 40);
}

TEST_F(PlayerBarWidgetTest, ScrubberWithoutALengthSeeksToTheStart)
{
    stage.player().choose(stage.track(1));
    stage.engine->report(30);
    Scrubber* scrubber = bar->scrubber();
    EXPECT_DOUBLE_EQ(scrubber->fraction(), 0);
    Pointer::click(scrubber, QPointF(300, scrubber->strip().center().y()));
    ASSERT_FALSE(stage.engine->seeks.empty());
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 0);
}

TEST_F(PlayerBarWidgetTest, PlayPauseJumpsAndSkips)
{
    stage.player().choose(stage.track(0));
    ASSERT_TRUE(stage.player().isPlaying());
    EXPECT_TRUE(bar->playMark()->isPlaying());
    EXPECT_EQ(bar->playButton()->accessibleName(), QStringLiteral("Pause"));
    clickButton(bar->playButton());
    EXPECT_FALSE(stage.player().isPlaying());
    EXPECT_EQ(bar->playButton()->accessibleName(), QStringLiteral("Play"));
    EXPECT_FALSE(bar->playMark()->isPlaying());
    clickButton(bar->playButton());
    EXPECT_TRUE(stage.player().isPlaying());

    stage.engine->report(100);
    clickButton(bar->forward());
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 115);
    stage.engine->completeSeeks();
    clickButton(bar->back());
    EXPECT_DOUBLE_EQ(stage.engine->seeks.back(), 100);
    stage.engine->completeSeeks();

    clickButton(bar->next());
    EXPECT_TRUE(stage.player().isCurrent(stage.track(1)));
    EXPECT_EQ(bar->title()->text(), QStringLiteral("Two"));
    clickButton(bar->previous());
    EXPECT_TRUE(stage.player().isCurrent(stage.track(0)));

    EXPECT_EQ(bar->back()->accessibleName(), QStringLiteral("Back 15 seconds"));
    EXPECT_EQ(bar->next()->accessibleName(), QStringLiteral("Next track"));
    EXPECT_EQ(bar->back()->colour(), Lamp::inkSoft());
    Pointer::restOn(bar->back());
    EXPECT_EQ(bar->back()->colour(), Lamp::ink());
    Pointer::away();
    EXPECT_EQ(bar->back()->colour(), Lamp::inkSoft());
    Pointer::restOn(bar->next());
    EXPECT_EQ(bar->next()->colour(), Lamp::ink());
}

TEST_F(PlayerBarWidgetTest, SpeedListOpensHighlightsAndStaysOpen)
{
    stage.player().choose(stage.track(0));
    EXPECT_FALSE(bar->speedList()->isVisible());
    EXPECT_EQ(bar->speedCaption()->text(), QString::fromUtf8("1\u00D7"));
    EXPECT_EQ(bar->speedButton()->accessibleName(), QStringLiteral("Speed"));

    clickButton(bar->speedButton());
    EXPECT_TRUE(stage.session->isSpeedsOpen());
    EXPECT_TRUE(bar->speedList()->isVisible());
    EXPECT_TRUE(bar->speedButton()->isOpen());
    ASSERT_EQ(bar->speedList()->choices().size(), 7u);
    EXPECT_EQ(bar->speedList()->choices()[0]->text(), QString::fromUtf8("0.5\u00D7"));
    EXPECT_EQ(bar->speedList()->highlighted(), 2);

    clickButton(bar->speedList()->choices()[3]);
    EXPECT_EQ(stage.player().speed(), 1.25f);
    EXPECT_EQ(bar->speedList()->highlighted(), 3);
    EXPECT_EQ(bar->speedCaption()->text(), QString::fromUtf8("1.25\u00D7"));
    EXPECT_TRUE(stage.session->isSpeedsOpen());

    // A speed between two of the list highlights none.
    stage.player().setSpeed(1.1f);
    EXPECT_EQ(bar->speedList()->highlighted(), -1);
    EXPECT_EQ(bar->speedCaption()->text(), QString::fromUtf8("1.1\u00D7"));

    // Stop and play again: the list is still open.
    stage.player().stop();
    EXPECT_FALSE(bar->isVisible());
    stage.player().choose(stage.track(0));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->speedList()->isVisible());

    clickButton(bar->speedButton());
    EXPECT_FALSE(stage.session->isSpeedsOpen());
    EXPECT_FALSE(bar->speedList()->isVisible());
    EXPECT_FALSE(bar->speedButton()->isOpen());
}

// The bar at the foot of the window, as the person sees it, at the narrowest and the default
// width and at the least and the default height.
class PlayerBarInTheWindow : public ::testing::TestWithParam<QSize> {
protected:
    // Opens a one-track playlist whose track has `title`, starts the track and shows the window's
    // content at the size under test; the bar it shows.
    PlayerBar* show(const std::string& title)
    {
        stage.open("title: Bar\ntracks:\n  - file: one.wav\n    title: \"" + title + "\"\n", {"one.wav"});
        stage.player().choose(stage.track(0));
        screen = std::make_unique<PlayerScreen>(*stage.session);
        screen->resize(GetParam());
        screen->show();
        letPass(0.2); // let the layouts settle
        auto* page = dynamic_cast<PlaylistScreen*>(screen->screen());
        return page ? page->bar() : nullptr;
    }

    // Where `widget` lies in the bar.
    static QRect placeIn(const PlayerBar* bar, const QWidget* widget)
    {
        return QRect(widget->mapTo(bar, QPoint(0, 0)), widget->size());
    }

    Stage stage;
    std::unique_ptr<PlayerScreen> screen;
};

// A title of about a hundred characters needs more than two lines: the bar shows two, the second
// cut short with an ellipsis, and grows to hold them, instead of cutting the lines through or
// squashing the controls below; and its card still reaches down to the window's bottom edge.
TEST_P(PlayerBarInTheWindow, growsToATwoLineTitleWithoutSquashingAControl)
{
    PlayerBar* bar = show("The complete recordings of an evening of songs and stories, told again at the end of a long night");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());

    InkText* title = bar->title();
    const LaidText lines(title->text(), title->textStyle(), title->width(), 2);
    ASSERT_EQ(lines.lineCount(), 2);
    EXPECT_TRUE(lines.isElided());
    EXPECT_GE(title->height(), int(lines.size().height()));
    EXPECT_EQ(title->height(), title->heightForWidth(title->width()));
    // The subtitle comes below the title's lines, not over them.
    EXPECT_GE(placeIn(bar, bar->subtitleText()).top(), placeIn(bar, title).bottom());

    for (QWidget* control : std::initializer_list<QWidget*>{bar->playButton(), bar->back(), bar->forward(),
                                                           bar->previous(), bar->next(), bar->speedButton()}) {
        SCOPED_TRACE(control->accessibleName().toStdString());
        EXPECT_EQ(control->size(), control->sizeHint());
    }

    const QRect inScreen(bar->mapTo(screen.get(), QPoint(0, 0)), bar->size());
    EXPECT_EQ(inScreen.bottom(), screen->height() - 1);
    EXPECT_EQ(inScreen.width(), screen->width());
}

// The ink buttons' hard shadows take no room: the play button stands 16 points above the bar's
// foot and the speed button's border ends where the time column above it ends, 22 points in.
TEST_P(PlayerBarInTheWindow, placesTheInkButtonsByTheirCardsNotTheirShadows)
{
    PlayerBar* bar = show("One");
    ASSERT_NE(bar, nullptr);
    const QRect play = placeIn(bar, bar->playButton());
    const QRect speed = placeIn(bar, bar->speedButton());
    const QRect times = placeIn(bar, bar->times());
    EXPECT_EQ(play.size(), QSize(44, 44));
    EXPECT_EQ(bar->height() - (play.bottom() + 1), 16);
    EXPECT_EQ(play.left(), 22);
    EXPECT_EQ(speed.right(), times.right());
    EXPECT_EQ(bar->width() - (speed.right() + 1), 22);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayerBarInTheWindow,
                         ::testing::Values(QSize(360, 560), QSize(420, 560), QSize(420, 840)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}
