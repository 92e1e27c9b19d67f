// Hover on the playlist page follows the real pointer at every moment: after each thing that can
// move the pointer or the page under it, exactly the widget under the pointer (a row, a button
// of the bar) shows its hover, and none does while the pointer is off the page or a menu is open.
#include "interface/bar/Fifteen.h"
#include "interface/bar/PlayerBar.h"
#include "interface/bar/SkipButton.h"
#include "interface/controls/InkButton.h"
#include "interface/page/PageStage.h"
#include "interface/page/PartBlock.h"
#include "interface/row/TrackRow.h"
#include "support/Waiting.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Whether the pointer is over `widget` where it can be seen (rows are cut off by the page's view).
bool underPointer(QWidget* widget)
{
    if (!widget || !widget->isVisible() || QApplication::activePopupWidget())
        return false;
    return widget->visibleRegion().contains(widget->mapFromGlobal(QCursor::pos()));
}

// Where a step leaves the pointer: over a row, over none (off the page, or a menu is open), or
// wherever it falls.
enum class Over { aRow, none, any };

// Every row on the page and every button of the bar shows the hover exactly when the pointer is
// over it; a row not hovered shows its own mark (a heard row its tick), no hover glyph and no
// underline.
void expectHoverWhereThePointerIs(const Page& page, const std::string& when, Over over)
{
    SCOPED_TRACE(when);
    int hovered = 0;
    int rowsHovered = 0;
    for (TrackRow* row : page.screen->parts().at(0)->rows()) {
        const bool under = underPointer(row);
        hovered += row->isHovered();
        rowsHovered += row->isHovered();
        EXPECT_EQ(row->isHovered(), under) << row->track().title;
        const RowMark::Kind mark = row->mark();
        EXPECT_EQ(mark == RowMark::Kind::hoverPlay || mark == RowMark::Kind::hoverPause, under) << row->track().title;
        EXPECT_EQ(row->showsUnderline(), under) << row->track().title;
        if (!under && page.stage.player().isHeard(row->track())) {
            EXPECT_EQ(mark, RowMark::Kind::tick) << row->track().title;
        }
    }
    PlayerBar* bar = page.screen->bar();
    for (BarGlyphButton* button :
         std::initializer_list<BarGlyphButton*>{bar->back(), bar->forward(), bar->previous(), bar->next()}) {
        hovered += button->isHovered();
        EXPECT_EQ(button->isHovered(), underPointer(button)) << button->accessibleName().toStdString();
    }
    for (InkButton* button : {bar->playButton(), bar->speedButton()}) {
        hovered += button->isHovered();
        EXPECT_EQ(button->isHovered(), underPointer(button)) << button->accessibleName().toStdString();
    }
    EXPECT_LE(hovered, 1);
    if (over != Over::any) {
        EXPECT_EQ(rowsHovered, over == Over::aRow ? 1 : 0);
    }
}

struct Step {
    std::string name;
    std::function<void(Page&)> act;
    Over over = Over::any;
};

struct Case {
    std::string name;
    std::vector<Step> steps;
};

constexpr int trackCount = 60;

// The middle of the row of track `index`.
QPoint rowMiddle(Page& page, std::size_t index)
{
    TrackRow* row = page.screen->row(page.stage.track(index).id);
    return row->mapToGlobal(row->rect().center());
}

Step restOnRow(std::size_t index)
{
    return {"the pointer rests on row " + std::to_string(index + 1),
            [index](Page& page) { Pointer::restAt(rowMiddle(page, index)); }, Over::aRow};
}

// Down (up, below 0) onto another row: a row is some 45 points high.
Step moveDown(int by)
{
    return {"the pointer moves down by " + std::to_string(by),
            [by](Page&) { Pointer::restAt(QCursor::pos() + QPoint(0, by)); }, Over::aRow};
}

Step wheel()
{
    return {"the wheel turns five clicks", [](Page& page) {
                QWidget* viewport = page.screen->scrollArea()->viewport();
                const QPointF global(QCursor::pos());
                QWheelEvent turn(viewport->mapFromGlobal(global), global, QPoint(), QPoint(0, -5 * 120), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &turn);
                Pointer::settle();
            }, Over::aRow};
}

Step reRead(std::string name, std::function<std::string(const std::string&)> text)
{
    return {std::move(name), [text](Page& page) {
                const std::string path = page.stage.folder + "/list.yaml";
                std::ofstream(path) << text(longList(numberedFiles(trackCount)));
                page.stage.session->reload();
                // As the window does: the page takes a playlist that changed, in place.
                if (*page.stage.session->playlist() != page.screen->playlist())
                    page.screen->setPlaylist(*page.stage.session->playlist());
                Pointer::settle();
            }, Over::aRow};
}

// Eats what the window system tells the app's windows of the pointer crossing into a menu that
// opens under it. On X11 the menu grabs the pointer and Qt passes over the crossings a grab
// makes, so neither the window below nor the menu hears of it; the offscreen platform tells both.
class NoCrossing : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return watched->isWindowType() && (event->type() == QEvent::Leave || event->type() == QEvent::Enter);
    }
};

// A row's context menu opens, and Mark as Heard is chosen where the menu lies over another row.
Case menuCase(bool windowTold)
{
    return {windowTold ? "a menu closes over another row" : "a menu closes over another row, no window told of its opening",
            {restOnRow(3),
             {"the row's context menu opens", [windowTold](Page& page) {
                  TrackRow* row = page.screen->row(page.stage.track(3).id);
                  const QPoint at = row->rect().center();
                  QContextMenuEvent open(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
                  NoCrossing noCrossing;
                  if (!windowTold)
                      qApp->installEventFilter(&noCrossing);
                  QApplication::sendEvent(row, &open);
                  Pointer::settle();
                  qApp->removeEventFilter(&noCrossing);
                  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
              }, Over::none},
             {"the pointer moves onto Mark as Heard, over another row", [](Page&) {
                  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  ASSERT_NE(menu, nullptr);
                  Pointer::restAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().at(1)).center()));
              }, Over::none},
             {"Mark as Heard is chosen", [](Page& page) {
                  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  ASSERT_NE(menu, nullptr);
                  // Through the window system, as a person's click comes.
                  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                                    menu->windowHandle()->mapFromGlobal(QCursor::pos()));
                  Pointer::settle();
                  ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
                  ASSERT_TRUE(page.stage.player().isHeard(page.stage.track(3)));
              }, Over::aRow},
             moveDown(60),
             {"the pointer leaves the window", [](Page&) { Pointer::away(); }, Over::none}}};
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> made{
        {"the pointer leaves the window after a scroll",
         {restOnRow(3), wheel(), {"the pointer leaves the window", [](Page&) { Pointer::away(); }, Over::none}}},
        {"the wheel, then the pointer moves", {restOnRow(3), wheel(), moveDown(60), moveDown(60)}},
        {"the scroll bar, then the pointer moves",
         {restOnRow(3),
          {"the scroll bar moves the page", [](Page& page) {
               page.scrollBar()->setValue(page.scrollBar()->value() + 130);
               Pointer::settle();
           }, Over::aRow},
          moveDown(60)}},
        {"the page scrolls to a track the player moved to",
         {restOnRow(3),
          {"the player moves on to track 30", [](Page& page) {
               page.stage.player().change(page.stage.track(29), {.playing = false, .fromTheStart = false});
               ASSERT_TRUE(waitUntil([&] { return !page.screen->isScrolling() && page.scrollBar()->value() > 0; }));
               Pointer::settle();
           }, Over::aRow},
          moveDown(-60)}},
        {"a caution note comes and goes under a resting pointer",
         {restOnRow(3), reRead("a re-read fails", [](const std::string&) { return std::string("title: [unclosed\n"); }),
          reRead("a re-read succeeds", [](const std::string& good) { return good; }), moveDown(60)}},
        {"a row above the pointer grows",
         {restOnRow(3),
          reRead("a re-read gives the first track a long title",
                 [](const std::string& good) {
                     std::string longer = good;
                     const std::string first = "- file: t0.wav\n";
                     longer.replace(longer.find(first), first.size(),
                                    first + "        title: " + std::string(30, 'w') + " " + std::string(30, 'w') + "\n");
                     return longer;
                 }),
          moveDown(60)}},
        {"the bar appears and goes under a resting pointer",
         {{"the pointer rests low on the page", [](Page& page) {
               QWidget* viewport = page.screen->scrollArea()->viewport();
               Pointer::restAt(viewport->mapToGlobal(QPoint(90, viewport->height() - 30)));
           }, Over::aRow},
          {"a track starts: the bar shows", [](Page& page) {
               page.stage.player().choose(page.stage.track(0));
               Pointer::settle();
           }, Over::none},
          {"the player stops: the bar goes", [](Page& page) {
               page.stage.player().stop();
               Pointer::settle();
           }, Over::aRow}}},
        menuCase(false),
        menuCase(true),
    };
    return made;
}

TEST(PageHoverTest, ExactlyTheWidgetUnderThePointerIsHovered)
{
    const auto files = numberedFiles(trackCount);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Pointer::AwayAfter away;
        Page page(longList(files), files);
        // All of the page on the offscreen screen, where the pointer can reach it.
        page.screen->resize(420, 560);
        Pointer::settle();
        for (const Step& step : c.steps) {
            step.act(page);
            if (::testing::Test::HasFatalFailure())
                return;
            expectHoverWhereThePointerIs(page, step.name, step.over);
        }
    }
}


// The window system tells a window only that the pointer came in, and where, when the pointer
// comes into it without moving (a dialog over the window closes, the app starts under a resting
// pointer); as it leaves, only that it left. Qt on Wayland moves QCursor::pos() with motion alone,
// so it still says where the pointer last moved inside the window. The row under the pointer is
// marked as it comes in, not the row it last moved over.
TEST(PageHoverTest, APointerThatComesInWithoutMovingMarksTheRowUnderIt)
{
    Pointer::AwayAfter away;
    const auto files = numberedFiles(trackCount);
    Page page(longList(files), files);
    page.screen->resize(420, 560);
    Pointer::settle();
    QWindow* window = page.screen->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto row = [&](std::size_t index) { return page.screen->row(page.stage.track(index).id); };
    const auto leave = [&] {
        QEvent left(QEvent::Leave);
        QApplication::sendEvent(window, &left);
        Pointer::settle();
    };
    const auto comeInAt = [&](std::size_t index) {
        const QPoint global = rowMiddle(page, index);
        const QPointF local = window->mapFromGlobal(QPointF(global));
        QEnterEvent came(local, local, QPointF(global));
        QApplication::sendEvent(window, &came);
        Pointer::settle();
    };
    const auto hovered = [&] {
        std::vector<std::size_t> marked;
        for (std::size_t index = 0; index < 8; ++index)
            if (row(index)->isHovered() || row(index)->showsUnderline())
                marked.push_back(index);
        return marked;
    };

    Pointer::restAt(rowMiddle(page, 1));
    ASSERT_EQ(hovered(), std::vector<std::size_t>{1});
    struct Step {
        std::string name;
        std::function<void()> act;
        std::vector<std::size_t> marked;
    };
    const Step steps[] = {
        {"the pointer leaves the window", leave, {}},
        {"it comes in on row 6", [&] { comeInAt(5); }, {5}},
        {"it leaves again", leave, {}},
        {"it comes in on row 3", [&] { comeInAt(2); }, {2}},
        {"the page scrolls a little under it", [&] {
             page.scrollBar()->setValue(page.scrollBar()->value() + 10);
             Pointer::settle();
         }, {2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(hovered(), step.marked);
    }
}

}
