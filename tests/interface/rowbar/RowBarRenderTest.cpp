// Track rows in their main states and the player bar with and without its speed list, drawn and
// compared with the reference PNGs in tests/interface/references (scripts/render-references
// draws them anew). Every rendering is also written to <build>/test-scratch/interface-renders/.
#include "interface/ReferenceImage.h"
#include "interface/bar/PlayerBar.h"
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "interface/rowbar/Stage.h"
#include "support/Waiting.h"

#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>


namespace {


// Six tracks whose titles name the state each row is put in; only the second has an about line and
// a title long enough to wrap at 360 pixels.
const std::string rows = R"(title: Rows
style:
  highlighter: yellow
albums:
  - title: An album
    color: teal
    tracks:
      - file: one.wav
        title: Untouched
        seconds: 200
      - file: two.wav
        title: The current track, long enough to take two lines
        about: Recorded in one take
        seconds: 240
      - file: three.wav
        title: Heard already
        seconds: 95
      - file: four.wav
        title: Begun and left
        seconds: 300
      - file: five.wav
        title: Still on its way
        seconds: 60
      - file: six.wav
        title: Under the pointer
        seconds: 61
)";

TEST(RowBarRenderTest, TrackRowsInTheirMainStates)
{
    Stage stage;
    // five.wav is left out of the finished files, so track 4 stays absent and its row draws as a
    // recording on its way.
    stage.open(rows, {"one.wav", "two.wav", "three.wav", "four.wav", "six.wav"});
    Player& player = stage.player();
    // The order sets up the rows. Track 2 is marked heard. Track 3 is played to 100 of 300 s,
    // paused and then left begun when track 1 is chosen. Track 1 ends up current at 60 of 240 s.
    player.setHeard(stage.track(2), true);
    player.choose(stage.track(3));
    stage.engine->report(100);
    player.pause();
    player.choose(stage.track(1));
    stage.engine->report(60);

    std::vector<std::unique_ptr<TrackRow>> made;
    for (std::size_t i = 0; i < 6; ++i) {
        // The rows are numbered 1 to 6 and share one tint. Each row's height comes from
        // heightForWidth at the fixed 360-pixel width, so a wrapping title gives a taller row.
        made.push_back(std::make_unique<TrackRow>(stage.track(i), (long long)(i + 1), Tint(0xE8D26B), *stage.session));
        made.back()->resize(360, made.back()->heightForWidth(360));
    }
    Pointer::AwayAfter away;
    // The sixth row is drawn hovered. The assert stops the test before drawing if the hover did
    // not take.
    Pointer::restOn(made[5].get());
    ASSERT_TRUE(made[5]->isHovered());
    // Waits for the current row's title sweep to finish, so the image holds its end state rather
    // than a frame from the middle of the animation.
    ASSERT_TRUE(waitUntil([&] { return made[1]->sweepProgress() >= 1; }));
    QThread::msleep(250); // the underline's 0.18 s
    QApplication::processEvents();

    // The canvas is the stacked rows with a 16-pixel margin above and below and 22 pixels on each
    // side: 360 + 2 × 22 = 404 wide.
    int height = 0;
    for (const auto& row : made)
        height += row->height();
    QImage image = ReferenceImage::canvas(360 + 2 * 22, height + 2 * 16);
    QPainter painter(&image);
    int y = 16;
    for (const auto& row : made) {
        // Rows are stacked from y = 16 down, each drawn whole at x = 22 and offset by the heights
        // of the rows above it.
        row->render(&painter, QPoint(22, y), QRegion(), QWidget::DrawChildren);
        y += row->height();
    }
    painter.end();
    EXPECT_TRUE(ReferenceImage::matches(image, QStringLiteral("track-rows")));
}

const std::string barList = R"(title: Bar
style:
  highlighter: pink
sections:
  - title: Side A
    tracks:
      - file: one.wav
        title: A walk through the old town
        color: coral
        seconds: 200
)";

// Draws the bar 380 wide with a 10-pixel band of canvas above it.
QImage renderBar(PlayerBar& bar)
{
    const int width = 380;
    // The bar is sized twice. The first size lets the layout work at this width, and the pending
    // events are then handled. The second size picks up any height that changed once they were.
    bar.resize(width, bar.layout()->totalHeightForWidth(width));
    QApplication::processEvents();
    bar.resize(width, bar.layout()->totalHeightForWidth(width));
    QImage image = ReferenceImage::canvas(width, bar.height() + 10);
    QPainter painter(&image);
    bar.render(&painter, QPoint(0, 10), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

TEST(RowBarRenderTest, PlayerBarWithAndWithoutSpeeds)
{
    Stage stage;
    stage.open(barList, {"one.wav"});
    // Track 0 is current at 75 of 200 s, so the bar shows a begun place.
    stage.player().choose(stage.track(0));
    stage.engine->report(75);
    PlayerBar bar(*stage.session->playlist(), *stage.session);
    bar.show();
    EXPECT_TRUE(ReferenceImage::matches(renderBar(bar), QStringLiteral("player-bar")));

    // The same bar is drawn again with the speed list open and a speed of 1.25. renderBar
    // recomputes the height, so the taller bar fits its canvas.
    stage.session->setSpeedsOpen(true);
    stage.player().setSpeed(1.25f);
    EXPECT_TRUE(ReferenceImage::matches(renderBar(bar), QStringLiteral("player-bar-speeds")));
}

}
