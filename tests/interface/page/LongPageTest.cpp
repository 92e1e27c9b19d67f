// A playlist page far longer than its view: rows are made as they come near the view and let go
// far from it, and everything the page and its rows do still holds: where rows stand, the scroll
// to the current row, the sweep, a re-read in place, the order assistive technology reads, the
// "on its way" dots, and the page's right margin. (Hover as the page moves: PageHoverTest.)
#include "interface/page/PageStage.h"
#include "interface/page/PartBlock.h"
#include "interface/page/RowRun.h"
#include "interface/row/TrackRow.h"
#include "interface/screen/ScreenScrollBar.h"
#include "support/Waiting.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <fstream>
#include <map>


namespace {

constexpr int longCount = 2000;

// The files in titled albums of 100 tracks each.
std::string albumsList(const std::vector<std::string>& files)
{
    std::string yaml = "title: A long page\nsections:\n  - title: All of it\n    tracks:\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % 100 == 0)
            yaml += "      - title: Album " + std::to_string(i / 100 + 1) + "\n        tracks:\n";
        yaml += "          - file: " + files[i] + "\n";
    }
    return yaml;
}

// The distance between two rows that follow one another in a run.
int spacing(const TrackRow* row)
{
    const int gap = qobject_cast<const RowRun*>(row->parentWidget())->gap();
    return gap > 0 ? gap + 1 : 0;
}

// The rows the page's one section shows now.
std::vector<TrackRow*> madeRows(const Page& page)
{
    return page.screen->parts().at(0)->rows();
}

// Each track's place in the playlist, by id.
std::map<std::string, std::size_t> positions(const Page& page)
{
    std::map<std::string, std::size_t> made;
    const std::vector<Track> tracks = page.stage.session->playlist()->tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        made[tracks[i].id] = i;
    return made;
}

// The rows are made in or near the view (never more than a few views' worth), in the order of
// the playlist, one rule and an item's gap apart, and the view has no hole where a row should be.
void expectRowsAroundTheView(const Page& page, const char* where)
{
    SCOPED_TRACE(where);
    QApplication::processEvents();
    const std::vector<TrackRow*> rows = madeRows(page);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.size(), 150u);
    const auto order = positions(page);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::size_t before = order.at(rows[i - 1]->track().id);
        const std::size_t after = order.at(rows[i]->track().id);
        EXPECT_LT(before, after);
        if (after == before + 1 && rows[i]->parentWidget() == rows[i - 1]->parentWidget()) {
            EXPECT_EQ(rows[i]->y() - (rows[i - 1]->y() + rows[i - 1]->height()), spacing(rows[i]));
        }
    }
    QWidget* content = page.screen->scrollArea()->widget();
    const int viewHeight = page.screen->scrollArea()->viewport()->height();
    int sinceRow = 0;
    for (int y = 0; y < viewHeight; y += 5) {
        // Within a run, nothing but a rule and a gap lies between two rows.
        bool onRow = false;
        bool inRun = false;
        for (QWidget* hit = content->childAt(QPoint(200, page.scrollBar()->value() + y)); hit && hit != content;
             hit = hit->parentWidget()) {
            onRow = onRow || (qobject_cast<TrackRow*>(hit) && hit->isVisible());
            inRun = inRun || qobject_cast<RowRun*>(hit);
        }
        sinceRow = inRun && !onRow ? sinceRow + 5 : 0;
        EXPECT_LE(sinceRow, PartBlock::itemGap + 6) << "no row at " << y << " in the view";
    }
}

TEST(LongPageTest, RowsAreMadeNearTheViewWhereverThePageIs)
{
    const auto files = numberedFiles(longCount);
    for (const auto& [shape, yaml] : {std::pair{"an album", longList(files)}, std::pair{"albums", albumsList(files)}}) {
        SCOPED_TRACE(shape);
        Page page(yaml, files);
        QScrollBar* bar = page.scrollBar();
        // The page is as long as all of its rows, made or not.
        const TrackRow* first = madeRows(page).front();
        EXPECT_GE(bar->maximum() + bar->pageStep(), longCount * first->height());

        expectRowsAroundTheView(page, "top");
        for (int step = 0; step < 6; ++step)
            bar->setValue(bar->value() + bar->pageStep());
        expectRowsAroundTheView(page, "six views down");
        bar->setValue(bar->maximum() / 2);
        expectRowsAroundTheView(page, "a jump to the middle");
        bar->setValue(bar->value() - bar->pageStep() / 3);
        expectRowsAroundTheView(page, "a third of a view up");
        bar->setValue(bar->maximum());
        expectRowsAroundTheView(page, "bottom");
        EXPECT_EQ(madeRows(page).back()->track().id, page.stage.session->playlist()->tracks().back().id);
        bar->setValue(0);
        expectRowsAroundTheView(page, "back to the top");
    }
}

TEST(LongPageTest, TitlesMeasuredAfterTheFirstPaintLeaveTheViewWhereItIs)
{
    // Titles of two or three lines: rows off screen are first taken to be one line high.
    const auto files = numberedFiles(longCount);
    std::string yaml = "title: A long page\nsections:\n  - title: All of it\n    tracks:\n";
    for (const std::string& file : files)
        yaml += "      - file: " + file + "\n        title: " + file +
                " is a recording with a title long enough to need more than one line on the page\n";
    Page page(yaml, files);
    page.scrollBar()->setValue(page.scrollBar()->maximum() / 2);
    QApplication::processEvents();
    // The row in the middle of the view.
    const QPoint middle(200, page.scrollBar()->value() + page.viewportCentre());
    TrackRow* looked = nullptr;
    for (QWidget* hit = page.screen->scrollArea()->widget()->childAt(middle); hit && !looked; hit = hit->parentWidget())
        looked = qobject_cast<TrackRow*>(hit);
    ASSERT_NE(looked, nullptr);
    const QPointer<TrackRow> watched(looked);
    const int y = looked->mapTo(page.screen.get(), QPoint()).y();

    RowRun* run = page.screen->parts().at(0)->runs().at(0);
    ASSERT_TRUE(waitUntil([&] { return run->isMeasured(); }, 20));
    // The scroll range takes the measured height once the layout has run, which on a busy
    // machine can be a few turns of the event loop after the last slice.
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(waitUntil(
        [&] { return page.scrollBar()->maximum() + page.scrollBar()->pageStep() >= longCount * looked->height(); }, 5));
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(looked->mapTo(page.screen.get(), QPoint()).y(), y);
    expectRowsAroundTheView(page, "measured");
    page.scrollBar()->setValue(page.scrollBar()->maximum());
    expectRowsAroundTheView(page, "bottom");
    EXPECT_EQ(madeRows(page).back()->track().id, page.stage.session->playlist()->tracks().back().id);
}

TEST(LongPageTest, TheCurrentRowFarDownIsScrolledToAndKeepsItsSweep)
{
    const auto files = numberedFiles(longCount);
    Page page(longList(files), files);
    const std::vector<Track> tracks = page.stage.session->playlist()->tracks();
    page.stage.player().change(tracks[1500], {.playing = true, .fromTheStart = false});
    ASSERT_TRUE(waitUntil(
        [&] {
            return !page.screen->isScrolling() &&
                   std::abs(page.rowCentre(tracks[1500].id) - page.viewportCentre()) <= 1;
        },
        10));
    QPointer<TrackRow> current = page.screen->row(tracks[1500].id);
    ASSERT_TRUE(waitUntil([&] { return current->sweepProgress() >= 1; }, 5));

    // Far away and back: the same row, still swept, not swept again, in the same place.
    const int there = page.scrollBar()->value();
    page.scrollBar()->setValue(0);
    expectRowsAroundTheView(page, "top, the current row far away");
    ASSERT_FALSE(current.isNull());
    page.scrollBar()->setValue(there);
    expectRowsAroundTheView(page, "back at the current row");
    EXPECT_EQ(page.screen->row(tracks[1500].id), current.data());
    EXPECT_EQ(current->sweepProgress(), 1);
    EXPECT_LE(std::abs(page.rowCentre(tracks[1500].id) - page.viewportCentre()), 1);
}

TEST(LongPageTest, AReReadKeepsThePlaceAndTheRowsShown)
{
    const auto files = numberedFiles(longCount);
    Page page(longList(files), files);
    QObject::connect(page.stage.session.get(), &Session::playlistChanged, page.screen.get(), [&] {
        if (page.stage.session->playlist())
            page.screen->setPlaylist(*page.stage.session->playlist());
    });
    page.scrollBar()->setValue(page.scrollBar()->maximum() / 2);
    QApplication::processEvents();
    const int offset = page.scrollBar()->value();
    TrackRow* shown = madeRows(page).at(madeRows(page).size() / 2);
    const std::string id = shown->track().id;
    const int y = shown->mapTo(page.screen.get(), QPoint()).y();

    std::string yaml = longList(files);
    const std::string file = "t" + std::to_string(positions(page).at(id)) + ".wav\n";
    yaml.replace(yaml.find(file), file.size(), file + "        title: Renamed\n");
    std::ofstream(page.stage.folder + "/list.yaml") << yaml;
    page.stage.session->reload();
    QApplication::processEvents();

    EXPECT_EQ(page.scrollBar()->value(), offset);
    EXPECT_EQ(page.screen->row(id), shown);
    EXPECT_EQ(shown->track().title, "Renamed");
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->mapTo(page.screen.get(), QPoint()).y(), y);
    expectRowsAroundTheView(page, "after the re-read");
}

TEST(LongPageTest, AssistiveTechnologyReadsTheRowsInTheirOrder)
{
    const auto files = numberedFiles(longCount);
    Page page(longList(files), files);
    // Down, then up: the rows made last stand before those made first.
    page.scrollBar()->setValue(page.scrollBar()->maximum() / 2);
    QApplication::processEvents();
    page.scrollBar()->setValue(page.scrollBar()->value() - 2 * page.scrollBar()->pageStep());
    QApplication::processEvents();

    RowRun* run = page.screen->parts().at(0)->runs().at(0);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(run);
    ASSERT_TRUE(element);
    std::vector<TrackRow*> read;
    for (int i = 0; i < element->childCount(); ++i)
        if (auto* row = qobject_cast<TrackRow*>(element->child(i)->object()))
            read.push_back(row);
    EXPECT_EQ(read, run->rows());
}

TEST(LongPageTest, OnlyRowsOnScreenMoveTheirDots)
{
    // Every recording still missing: every row is "on its way".
    const auto files = numberedFiles(longCount);
    Page page(longList(files), {});
    QScrollBar* bar = page.scrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const std::vector<TrackRow*> before = madeRows(page);
    EXPECT_LT(before.size(), 150u);

    // A row in the view ticks; one made just beyond it does not, nor does one the page scrolled
    // away from, once its tick comes.
    bar->setValue(bar->value() + bar->pageStep() / 2);
    QApplication::processEvents();
    const auto onScreen = [](TrackRow* row) { return !row->visibleRegion().isEmpty(); };
    ASSERT_TRUE(waitUntil([&] {
        for (TrackRow* row : madeRows(page))
            if (row->isTicking() && !onScreen(row))
                return false;
        return true;
    }, 3));
    int ticking = 0;
    for (TrackRow* row : madeRows(page))
        ticking += row->isTicking() ? 1 : 0;
    EXPECT_GT(ticking, 0);
    const QString text = madeRows(page).at(madeRows(page).size() / 2)->timeWordText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("on its way"))) << text.toStdString();
}

TEST(LongPageTest, TheRightMarginStaysWhetherThePageScrollsOrNot)
{
    struct Case {
        const char* name;
        int tracks;
        bool scrolls;
    };
    for (const Case& c : {Case{"short", 3, false}, Case{"long", 60, true}}) {
        SCOPED_TRACE(c.name);
        const auto files = numberedFiles(c.tracks);
        Page page(longList(files), files);
        TrackRow* row = madeRows(page).front();
        const int right = row->mapTo(page.screen.get(), QPoint(row->width(), 0)).x();
        EXPECT_EQ(right, page.screen->width() - 22);
        ScreenScrollBar* bar = page.screen->scrollBar();
        EXPECT_EQ(bar->isVisible(), c.scrolls);
        if (c.scrolls) {
            // Drawn over the margin, and it scrolls the page.
            EXPECT_GE(bar->mapTo(page.screen.get(), QPoint()).x(), right);
            bar->setValue(bar->maximum());
            EXPECT_EQ(page.scrollBar()->value(), page.scrollBar()->maximum());
        }
    }
}

}
