// The player on the real engine (libmpv), muted, with silent recordings.
#include "playback/Player.h"
#include "platform/SilentRecording.h"
#include "playback/PlayerTestSupport.h"
#include "playback/TestHome.h"

#include <gtest/gtest.h>

using namespace PlayerTestSupport;

namespace {

class PlayerEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = TestHome::fresh();
        folder = home + "/audio";
        std::filesystem::create_directories(folder);
    }

    Track recording(const std::string& name, double seconds)
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(SilentRecording::write(path, seconds));
        age(path);
        return track(path);
    }

    std::string home;
    std::string folder;
};

TEST_F(PlayerEngineTest, aTrackPlaysAndItsTimeAdvances)
{
    Player player(false, true);
    const Track one = recording("one.wav", 3);
    player.use(playlist({one}), true);
    player.choose(one);
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return player.time() > 0.5; }));
    EXPECT_TRUE(player.isCurrent(one));
    ASSERT_TRUE(player.length(one).has_value());
    EXPECT_NEAR(*player.length(one), 3, 0.05);
}

}
