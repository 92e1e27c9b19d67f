// The track row on a real session and player (fake engine): its states, clicks, hover, context
// menu, the ticking dots of a recording on its way, the sweep, and what it repaints.
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "interface/rowbar/Stage.h"
#include "support/Waiting.h"

#include <QAccessible>
#include <QMenu>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>


namespace {

// one, two and three are written in SetUp. later.wav stays absent, so its row is on its way. The
// last track is a stream given by URL. three.wav has no seconds, so its length word is dashes.
const std::string playlist = R"(title: Rows
tracks:
  - file: one.wav
    title: One
    seconds: 200
  - file: two.wav
    title: Two
    seconds: 60
    about: The second one
  - file: three.wav
    title: Three
  - file: later.wav
    title: Later
    seconds: 30
  - title: A stream
    file: https://example.org/stream.mp3
)";

// Each test gets a fresh Stage with the playlist opened. TearDown moves the pointer away so a
// hover cannot carry into the next test.
class TrackRowTest : public ::testing::Test {
protected:
    void SetUp() override { stage.open(playlist, {"one.wav", "two.wav", "three.wav"}); }
    void TearDown() override { Pointer::away(); }

    // Builds a 360-wide row at its own height. Without a number the idle mark is faintPlay; with
    // one it is number.
    std::unique_ptr<TrackRow> row(std::size_t index, std::optional<long long> number = std::nullopt)
    {
        auto made = std::make_unique<TrackRow>(stage.track(index), number, Tint(0xE8D26B), *stage.session);
        made->resize(360, made->heightForWidth(360));
        return made;
    }

    // Leaves track `index` at `seconds`, then makes another track current.
    void leave(std::size_t index, double seconds)
    {
        stage.player().choose(stage.track(index));
        stage.engine->report(seconds);
        stage.player().pause();
        // Choosing another track is what leaves this one. Track 1 is chosen for index 0 and track
        // 0 otherwise, so the chosen track is never the one being left.
        stage.player().choose(stage.track(index == 0 ? 1 : 0));
    }

    Stage stage;
};

TEST_F(TrackRowTest, UntouchedHeardAndBegunRows)
{
    auto single = row(0);
    EXPECT_EQ(single->mark(), RowMark::Kind::faintPlay);
    EXPECT_EQ(single->titleColour(), Lamp::ink());
    EXPECT_EQ(single->timeWordText(), QStringLiteral("3:20"));
    EXPECT_EQ(single->timeWord().colour, Lamp::graphite());
    EXPECT_FALSE(single->lead());
    EXPECT_EQ(single->spokenValue(), QString());

    auto numbered = row(2, 3);
    EXPECT_EQ(numbered->mark(), RowMark::Kind::number);
    EXPECT_EQ(numbered->timeWordText(), QString::fromUtf8("\u2013:\u2013\u2013"));

    // A place of exactly one second is not begun; one and a half is.
    leave(0, 1);
    EXPECT_EQ(single->timeWordText(), QStringLiteral("3:20"));
    EXPECT_FALSE(single->lead());
    // 200 − 1.5 = 198.5 s remain and the word shows 3:19. This and the other expected words fit
    // rounding the remaining seconds to the nearest whole second.
    leave(0, 1.5);
    EXPECT_EQ(single->timeWordText(), QStringLiteral("3:19 left"));
    EXPECT_EQ(single->timeWord().colour, Lamp::inkSoft());
    ASSERT_TRUE(single->lead());
    // The lead is place over length: 1.5 / 200 = 0.0075.
    EXPECT_DOUBLE_EQ(*single->lead(), 1.5 / 200);

    // Heard: the tick, graphite title, faint length, no lead, whatever the place.
    stage.player().setHeard(stage.track(0), true);
    // Marked heard again after leaving, so the checks below run with the track heard while it also
    // holds a place of 100 s.
    leave(0, 100);
    stage.player().setHeard(stage.track(0), true);
    EXPECT_EQ(single->mark(), RowMark::Kind::tick);
    EXPECT_EQ(single->titleColour(), Lamp::graphite());
    EXPECT_EQ(single->timeWordText(), QStringLiteral("3:20"));
    EXPECT_EQ(single->timeWord().colour, Lamp::faint());
    EXPECT_FALSE(single->lead());
    EXPECT_EQ(single->spokenValue(), QStringLiteral("heard"));
}

TEST_F(TrackRowTest, CurrentRowPlayingPausedAndHovered)
{
    auto r = row(0, 1);
    // Heard is set first, to show that the current state is what the row speaks.
    stage.player().setHeard(stage.track(0), true);
    // A click on a ready row that is not current makes it current and plays it.
    Pointer::click(r.get());
    ASSERT_TRUE(stage.player().isCurrent(stage.track(0)));
    ASSERT_TRUE(stage.player().isPlaying());
    // At 50 of 200 s, 150 s remain (2:30) and the lead is 50 / 200 = 0.25.
    stage.engine->report(50);

    EXPECT_EQ(r->mark(), RowMark::Kind::arrow);
    EXPECT_TRUE(r->isTitleSwept());
    EXPECT_EQ(r->timeWordText(), QStringLiteral("2:30 left"));
    ASSERT_TRUE(r->lead());
    EXPECT_DOUBLE_EQ(*r->lead(), 0.25);
    EXPECT_EQ(r->spokenValue(), QStringLiteral("playing")); // not "heard"

    // On the playing current row, hover shows a pause glyph and no underline. The click that
    // follows pauses, and the glyph turns to play. Moving away brings the arrow back.
    Pointer::restOn(r.get());
    EXPECT_EQ(r->mark(), RowMark::Kind::hoverPause);
    EXPECT_FALSE(r->showsUnderline());
    Pointer::click(r.get());
    EXPECT_FALSE(stage.player().isPlaying());
    EXPECT_EQ(r->mark(), RowMark::Kind::hoverPlay);
    EXPECT_EQ(r->spokenValue(), QStringLiteral("paused"));
    Pointer::away();
    EXPECT_EQ(r->mark(), RowMark::Kind::arrow);
    Pointer::click(r.get());
    EXPECT_TRUE(stage.player().isPlaying());

    // The row is one accessible element with no children. Its title is the name and its spoken
    // state is the value.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(r.get());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("One"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("playing"));
    EXPECT_EQ(element->childCount(), 0);
}

// What a screen reader gets of a row: its state as its description (which Linux screen readers
// speak for a button) as well as its value; and the click as its press action, which a row whose
// recording is on its way does not have.
TEST_F(TrackRowTest, AssistiveTechnologyHearsTheStateAndPressesTheRow)
{
    auto first = row(0, 1);
    auto second = row(1, 2);
    // Row 3 is later.wav, absent, so it serves as the row whose recording is on its way.
    auto onItsWay = row(3);
    const QString press = QAccessibleActionInterface::pressAction();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(first.get());
    ASSERT_TRUE(element);
    ASSERT_TRUE(element->actionInterface());
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->actionInterface()->actionNames(), QStringList{press});
    // Before anything plays, the first row is untouched and speaks nothing.
    EXPECT_EQ(element->text(QAccessible::Description), QString());

    struct Step {
        const char* what;
        std::function<void()> act;
        QString spoken;
    };
    // Each step is checked in both Description and Value. Once another row is pressed, the first
    // is neither current nor heard, so both are empty until it is marked heard.
    const Step steps[] = {
        {"pressed: it starts", [&] { element->actionInterface()->doAction(press); }, "playing"},
        {"the time goes on", [&] { stage.engine->report(10); }, "playing"},
        {"pressed again: it pauses", [&] { element->actionInterface()->doAction(press); }, "paused"},
        {"and again: it plays on", [&] { element->actionInterface()->doAction(press); }, "playing"},
        {"another row pressed", [&] {
             QAccessible::queryAccessibleInterface(second.get())->actionInterface()->doAction(press);
         }, ""},
        {"marked heard", [&] { stage.player().setHeard(stage.track(0), true); }, "heard"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(element->text(QAccessible::Description), step.spoken);
        EXPECT_EQ(element->text(QAccessible::Value), step.spoken);
    }
    // The fifth step made track 1 current, and its own row now speaks "playing".
    EXPECT_TRUE(stage.player().isCurrent(stage.track(1)));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(second.get())->text(QAccessible::Description), "playing");

    QAccessibleInterface* waiting = QAccessible::queryAccessibleInterface(onItsWay.get());
    ASSERT_TRUE(waiting);
    // The waiting row is disabled and lists no actions. A press sent to it anyway leaves track 1
    // current.
    EXPECT_TRUE(waiting->state().disabled);
    EXPECT_TRUE(waiting->actionInterface()->actionNames().isEmpty());
    waiting->actionInterface()->doAction(press);
    EXPECT_TRUE(stage.player().isCurrent(stage.track(1)));
}

TEST_F(TrackRowTest, HoverOnAReadyRowDrawsTheUnderline)
{
    // Track 1 has a file and is not current, so hovering it offers play and underlines it.
    auto r = row(1, 2);
    Pointer::restOn(r.get());
    EXPECT_EQ(r->mark(), RowMark::Kind::hoverPlay);
    EXPECT_TRUE(r->showsUnderline());
    // underlineDrawn rises to 1 over time rather than at once, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return r->underlineDrawn() == 1; }, 5));
    Pointer::away();
    EXPECT_FALSE(r->showsUnderline());
    // With the pointer gone, the numbered row falls back to its number.
    EXPECT_EQ(r->mark(), RowMark::Kind::number);
    EXPECT_TRUE(waitUntil([&] { return r->underlineDrawn() == 0; }, 5));
}

TEST_F(TrackRowTest, ARowThatStopsBeingCurrentUnderARestingPointerDrawsTheUnderline)
{
    auto r = row(1, 2);
    // While its track is current and playing, the hovered row shows pause and its underline stays
    // undrawn.
    stage.player().choose(stage.track(1));
    Pointer::restOn(r.get());
    EXPECT_EQ(r->mark(), RowMark::Kind::hoverPause);
    EXPECT_EQ(r->underlineDrawn(), 0);

    // The next track (Ctrl+Right): the hover glyph and the underline come together.
    stage.player().choose(stage.track(2));
    EXPECT_EQ(r->mark(), RowMark::Kind::hoverPlay);
    EXPECT_TRUE(r->showsUnderline());
    EXPECT_TRUE(waitUntil([&] { return r->underlineDrawn() == 1; }, 5));

    // Current again under the pointer: the swept title, no underline.
    stage.player().choose(stage.track(1));
    EXPECT_TRUE(waitUntil([&] { return r->underlineDrawn() == 0; }, 5));
}

TEST_F(TrackRowTest, ARowNotReadyIgnoresClicksAndHover)
{
    auto r = row(3, 4);
    // later.wav is absent, so the row is not ready and draws faint with the on-its-way word.
    EXPECT_FALSE(r->facts().ready);
    EXPECT_EQ(r->titleColour(), Lamp::faint());
    EXPECT_EQ(r->timeWord().kind, TimeWord::Kind::onItsWay);
    Pointer::restOn(r.get());
    EXPECT_EQ(r->mark(), RowMark::Kind::number);
    EXPECT_FALSE(r->showsUnderline());
    // No track was ever chosen in this test, so an empty current() shows the click chose nothing.
    Pointer::click(r.get());
    EXPECT_FALSE(stage.player().current());
}

TEST_F(TrackRowTest, BrokenRowSaysSoAndStaysClickable)
{
    auto r = row(0);
    Pointer::click(r.get());
    // The engine fails the load started by the click, and the player records the track's source
    // key as broken.
    stage.engine->fail();
    ASSERT_TRUE(stage.player().broken().count(stage.track(0).sourceKey()));
    EXPECT_EQ(r->timeWordText(), QStringLiteral("won't play"));
    EXPECT_EQ(r->timeWord().colour, Lamp::pencil());
    // Clicking the broken row again, from another current track, plays it and clears its broken
    // mark.
    stage.player().choose(stage.track(1));
    Pointer::click(r.get());
    EXPECT_TRUE(stage.player().isCurrent(stage.track(0)));
    EXPECT_FALSE(stage.player().broken().count(stage.track(0).sourceKey()));
}

TEST_F(TrackRowTest, ContextMenuItems)
{
    auto r = row(0);
    std::vector<std::string> revealed;
    r->setFileRevealer([&](const std::string& path) { revealed.push_back(path); });
    // The track is left at 80 s so that it has a place for "Play from the Start" to skip over.
    leave(0, 80);

    std::unique_ptr<QMenu> menu(r->buildContextMenu());
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Play from the Start"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Mark as Heard"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Show File in File Manager"));

    // Revealing hands the track's file path to the revealer set above, and does nothing to
    // playback.
    items[3]->trigger();
    EXPECT_EQ(revealed, std::vector<std::string>{stage.track(0).source.path()});
    EXPECT_FALSE(stage.player().isCurrent(stage.track(0))); // revealing never plays nor opens

    items[1]->trigger();
    EXPECT_TRUE(stage.player().isHeard(stage.track(0)));
    // The menu is rebuilt because its heard item's text is fixed when the menu is built.
    menu.reset(r->buildContextMenu());
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Mark as Not Heard"));
    menu->actions()[1]->trigger();
    EXPECT_FALSE(stage.player().isHeard(stage.track(0)));
    // Unmarking heard also drops the stored place back to 0.
    EXPECT_EQ(stage.player().progress(stage.track(0)), 0);

    leave(0, 80);
    // The rebuilt menu's first item plays from 0 despite the 80 s place, as the engine's last load
    // shows.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(stage.player().isCurrent(stage.track(0)));
    EXPECT_EQ(stage.engine->loads.back().start, 0);

    auto web = row(4);
    menu.reset(web->buildContextMenu());
    // A stream's menu has just two items and no separator.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_FALSE(menu->actions()[1]->isSeparator());
}

TEST_F(TrackRowTest, DotsOfARecordingOnItsWayTickEveryPeriod)
{
    // The on-its-way row is shown, so its dot animation repaints it.
    auto r = row(3, 4);
    r->show();
    PaintCounter counter(r.get());
    std::vector<QString> seen;
    std::vector<std::chrono::steady_clock::time_point> when;
    // Records each distinct word and when it first appeared, until six have been seen.
    ASSERT_TRUE(waitUntil([&] {
        const QString text = r->timeWordText();
        if (seen.empty() || seen.back() != text) {
            seen.push_back(text);
            when.push_back(std::chrono::steady_clock::now());
        }
        return seen.size() >= 6;
    }));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // The characters past "on its way" count the dots. Each change adds one, wrapping after
        // three: 0, 1, 2, 3, 0.
        const int before = int(seen[i - 1].size()) - int(QStringLiteral("on its way").size());
        const int after = int(seen[i].size()) - int(QStringLiteral("on its way").size());
        EXPECT_EQ(after, (before + 1) % 4) << seen[i].toStdString();
    }
    // Five steps from the second observed change to the last take about four periods.
    const double spanned = std::chrono::duration<double>(when.back() - when[1]).count();
    // Timing starts at the second word because the first was seen at an arbitrary moment, not at a
    // change. The bound allows 30% slack: 4 × 0.35 × 0.7 = 0.98 s.
    EXPECT_GT(spanned, 4 * 0.35 * 0.7);
    EXPECT_GT(counter.paints, 3); // the row repaints as the dots move
}

TEST_F(TrackRowTest, OnlyTheCurrentRowRepaintsAsTimeGoesBy)
{
    auto current = row(0);
    auto other = row(1);
    current->show();
    other->show();
    stage.player().choose(stage.track(0));
    QApplication::processEvents();
    // The counters are installed after the choice has been processed, and reset once the sweep
    // ends. Only repaints caused by the reports below are counted.
    PaintCounter currentPaints(current.get());
    PaintCounter otherPaints(other.get());
    ASSERT_TRUE(waitUntil([&] { return current->sweepProgress() >= 1; }));
    QApplication::processEvents();
    currentPaints.paints = otherPaints.paints = 0;
    // Three reports on track 0 must repaint its row and leave the other row's paint count at 0.
    for (double t : {1.0, 1.25, 1.5}) {
        stage.engine->report(t);
        QApplication::processEvents();
    }
    EXPECT_GE(currentPaints.paints, 1);
    EXPECT_EQ(otherPaints.paints, 0);
}

// Four reports a second move the time word once a second and the lead once a pixel: the row
// repaints only then, and after those partial paints the window holds the row as a fresh paint
// draws it, up to the lead's end at the track's end.
TEST_F(TrackRowTest, TheCurrentRowRepaintsOnlyWhenItsWordOrLeadMoves)
{
    auto r = row(0); // 200 s on 360 pixels: the lead moves 1.8 pixels a second
    r->show();
    stage.player().choose(stage.track(0));
    ASSERT_TRUE(waitUntil([&] { return r->sweepProgress() >= 1; }));
    // At 20 s the lead ends at 20 / 200 × 360 = 36 pixels and the word reads 3:00 left.
    stage.engine->report(20);
    QApplication::processEvents();
    PaintCounter counter(r.get());

    struct Step {
        double reported;
        bool repaints;
        const char* word;
    };
    // The lead's pixel fits rounding to the nearest: 20.1 gives 36.18 → 36, 20.3 gives 36.54 → 37
    // and 20.4 gives 36.72 → 37. At 20.6 the pixel stays 37 but 179.4 s remain, so the word
    // changes. At 19.0 both change (34.2 → 34, 3:01).
    for (const Step step : {Step{20.1, false, "3:00 left"},  // the lead still ends on pixel 36
                            Step{20.3, true, "3:00 left"},   // on pixel 37
                            Step{20.4, false, "3:00 left"},
                            Step{20.6, true, "2:59 left"},   // the word, on the same pixel
                            Step{20.7, false, "2:59 left"},
                            Step{19.0, true, "3:01 left"},   // back
                            Step{200, true, "0:00 left"}}) { // the end
        counter.paints = 0;
        stage.engine->report(step.reported);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, step.repaints) << "at " << step.reported;
        EXPECT_EQ(r->timeWordText(), QString::fromLatin1(step.word));
        // The window grabbed after partial repaints must equal a full fresh paint, so nothing
        // stale is left on screen.
        EXPECT_EQ(Screen::shown(r.get()), Screen::fresh(r.get())) << "at " << step.reported;
    }
    // At 200 of 200 s the lead reaches exactly 1.
    EXPECT_EQ(r->lead(), 1.0);
}

// The playing track's place is stored every few seconds; a stored place repaints only the row of
// its own track.
TEST_F(TrackRowTest, AStoredPlaceRepaintsOnlyItsOwnRow)
{
    auto first = row(0);
    auto second = row(1);
    // Away from where the pointer rests, so that neither is hovered.
    first->move(100, 100);
    second->move(100, 300);
    first->show();
    second->show();
    QApplication::processEvents();
    PaintCounter firstPaints(first.get());
    PaintCounter secondPaints(second.get());
    // Changing track 1's stored state must repaint its row alone. The first row's count stays 0.
    stage.player().setHeard(stage.track(1), true);
    QApplication::processEvents();
    EXPECT_EQ(firstPaints.paints, 0);
    EXPECT_GE(secondPaints.paints, 1);
    EXPECT_EQ(second->mark(), RowMark::Kind::tick);
    // The repainted row on screen matches a fresh paint of it.
    EXPECT_EQ(Screen::shown(second.get()), Screen::fresh(second.get()));
}

TEST_F(TrackRowTest, TheTitleSweepsEachTimeTheTrackBecomesCurrent)
{
    auto r = row(0);
    EXPECT_FALSE(r->isTitleSwept());
    stage.player().choose(stage.track(0));
    // The sweep starts as soon as the track is chosen, so its progress is still below 1.
    EXPECT_TRUE(r->isTitleSwept());
    EXPECT_LT(r->sweepProgress(), 1);
    ASSERT_TRUE(waitUntil([&] { return r->sweepProgress() >= 1; }));
    stage.player().choose(stage.track(1));
    EXPECT_FALSE(r->isTitleSwept());
    // Choosing the track again restarts the sweep from below 1 rather than keeping the finished
    // one.
    stage.player().choose(stage.track(0));
    EXPECT_LT(r->sweepProgress(), 1);
    ASSERT_TRUE(waitUntil([&] { return r->sweepProgress() >= 1; }));
}

TEST_F(TrackRowTest, ACurrentTrackWhoseFileGoesKeepsItsArrowButWaits)
{
    auto r = row(0, 1);
    stage.player().choose(stage.track(0));
    stage.engine->report(20);
    // With its file removed and the playlist reloaded, the current track's row stops being ready.
    std::filesystem::remove(stage.folder + "/one.wav");
    stage.session->reload();
    ASSERT_TRUE(waitUntil([&] { return !r->facts().ready; }));
    // Arrow, sweep and lead stay because the track is still current, while the word turns to on
    // its way.
    EXPECT_EQ(r->mark(), RowMark::Kind::arrow);
    EXPECT_TRUE(r->isTitleSwept());
    EXPECT_TRUE(r->lead());
    EXPECT_EQ(r->timeWord().kind, TimeWord::Kind::onItsWay);
    // A click on the not-ready row is ignored, so playback is not paused.
    Pointer::click(r.get());
    EXPECT_TRUE(stage.player().isPlaying()); // the click did nothing
}

}
