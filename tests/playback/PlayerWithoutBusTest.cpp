// The app's player where no session bus answers: it plays as ever, without media controls.
#include "playback/Player.h"
#include "platform/SilentRecording.h"
#include "support/PlayerTestSupport.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace PlayerTestSupport;

namespace {

TEST(PlayerWithoutBus, theAppsPlayerPlaysAsEver)
{
    const std::string folder = TestHome::fresh() + "/audio";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/one.wav";
    // Writes a silent recording three seconds long, enough to pass the half-second mark and to
    // seek to second 2 inside it.
    ASSERT_TRUE(SilentRecording::write(path, 3));
    age(path);
    const Track one = track(path);

    Player player(Keeping::places, Sound::muted);
    player.use(playlist({one}), Reading::another);
    player.choose(one);
    EXPECT_TRUE(player.isPlaying());
    // Time past half a second shows the engine really advances, not just that play was accepted.
    ASSERT_TRUE(waitUntil([&] { return player.time() > 0.5; }));
    player.pause();
    player.seek(2);
    // The kept place may land later than the seek call returns, so the test waits for exactly one
    // entry under this track's key reading 2.
    ASSERT_TRUE(waitUntil([&] { return player.places().count(one.sourceKey()) == 1 && player.places().at(one.sourceKey()).at == 2; }));
    player.play();
    player.stop();
    // After stop, no track stays current.
    EXPECT_FALSE(player.current());
}

}

int main(int argc, char** argv)
{
    // Whatever the environment: a session bus address that leads nowhere.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dorvale-player-no-bus", 1);
    // The address is set before gtest starts, so every test in this program sees it from its first
    // line.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
