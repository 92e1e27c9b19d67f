// The playlist page at the window's default size of 420 × 840, with sections, albums, a current
// track and the player bar, compared with the reference PNG in tests/interface/references
// (scripts/render-references draws it anew). Every rendering is also written to
// <build>/test-scratch/interface-renders/.
#include "interface/ReferenceImage.h"
#include "interface/page/PlaylistScreen.h"
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "interface/rowbar/Stage.h"
#include "support/Waiting.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>


namespace {


// The page drawn: a first section with a single before an album of three, a second with two tracks
// listed straight under it, plus a headline, a note and a highlighter style, so one picture covers
// each kind of block.
const std::string page = R"(title: Walks through the old town
headline: Seven conversations about the streets we cross every day, recorded over one summer
note:
  label: Before you start
  text: Listen in order; each walk picks up where the last one ended.
style:
  highlighter: yellow
sections:
  - title: The harbour
    label: Part one
    color: teal
    note: Recorded at dawn, before the ferries.
    tracks:
      - file: intro.wav
        title: A word before we go
        seconds: 95
      - title: Along the quay
        label: Walk one
        about: With the harbour master
        tracks:
          - file: quay1.wav
            title: The fish market
            seconds: 1260
          - file: quay2.wav
            title: Ropes, nets and the old customs house
            about: A detour through the warehouses
            seconds: 1500
          - file: quay3.wav
            title: Back to the lighthouse
            seconds: 900
  - title: The hill
    label: Part two
    color: coral
    tracks:
      - file: hill1.wav
        title: Up the steps
        seconds: 1800
      - file: hill2.wav
        title: The bell tower
        seconds: 1400
)";

TEST(PageRenderTest, PageWithSectionsAlbumsACurrentTrackAndTheBar)
{
    Stage stage;
    // hill2.wav is left out of the files given, so one track of the page is drawn as not yet
    // there.
    stage.open(page, {"intro.wav", "quay1.wav", "quay2.wav", "quay3.wav", "hill1.wav"});
    Player& player = stage.player();
    // The first track is heard, so its row shows the tick, and the third is current, so both marks
    // appear in the picture.
    player.setHeard(stage.track(0), true);
    player.choose(stage.track(2));
    stage.engine->report(600);

    PlaylistScreen screen(*stage.session->playlist(), *stage.session);
    screen.resize(420, 840);
    screen.show();
    QApplication::processEvents();
    TrackRow* current = screen.row(stage.track(2).id);
    ASSERT_NE(current, nullptr);
    // The current row's title sweeps in over time; waiting until its progress reaches 1, then
    // letting the last repaint through, keeps the capture from catching a frame mid-sweep.
    ASSERT_TRUE(waitUntil([&] { return current->sweepProgress() >= 1; }));
    QApplication::processEvents();

    QImage image = ReferenceImage::canvas(420, 840);
    QPainter painter(&image);
    // The canvas matches the screen's size, and DrawWindowBackground puts the page's own
    // background into the image before it is compared with the reference.
    screen.render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    painter.end();
    EXPECT_TRUE(ReferenceImage::matches(image, QStringLiteral("playlist-page")));
}

}
