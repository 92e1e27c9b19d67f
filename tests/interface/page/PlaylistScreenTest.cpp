// The playlist page on a real session and player (fake engine).
#include "interface/bar/PlayerBar.h"
#include "interface/page/PlaylistScreen.h"
#include "interface/rowbar/Stage.h"

#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

const std::string twoTracks = R"(title: Page
sections:
  - title: Side A
    tracks:
      - file: one.wav
        title: One
      - file: two.wav
        title: Two
)";

TEST(PlaylistScreenTest, HoldsTheScrollAreaAboveTheBar)
{
    Stage stage;
    stage.open(twoTracks, {"one.wav", "two.wav"});
    PlaylistScreen screen(*stage.session->playlist(), *stage.session);
    screen.resize(420, 840);
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.playlist().title, "Page");
    EXPECT_FALSE(screen.bar()->isVisible());
    stage.player().choose(stage.track(0));
    QApplication::processEvents();
    EXPECT_TRUE(screen.bar()->isVisible());
    EXPECT_LT(screen.scrollArea()->geometry().bottom(), screen.bar()->geometry().bottom());
}

}
