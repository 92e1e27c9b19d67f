#include "playback/Home.h"
#include "playback/TestHome.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QSettings>

#include <filesystem>
#include <fstream>

namespace {

// A process killed while it made the settings lock leaves an empty or torn lock file, which
// QSettings would wait 30 s on at every sync. The store clears such a lock as it is opened,
// and never one that a live holder keeps.
TEST(SettingsStore, AStaleLockNeverHoldsUpAWrite)
{
    struct Case {
        const char* name;
        const char* contents;
    };
    const Case cases[] = {
        {"empty, as a kill while it was made leaves it", ""},
        {"torn after the process number", "4242\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = TestHome::fresh();
        const std::string lock = home + "/settings.conf.lock";
        std::ofstream(lock) << c.contents;
        auto settings = Home::defaults();
        EXPECT_FALSE(std::filesystem::exists(lock));
        settings->setValue(QStringLiteral("speed"), 1.5f);
        settings->sync();
        EXPECT_EQ(settings->status(), QSettings::NoError);
        EXPECT_EQ(Home::defaults()->value(QStringLiteral("speed")).toFloat(), 1.5f);
    }
}

TEST(SettingsStore, ALiveHoldersLockStays)
{
    const std::string home = TestHome::fresh();
    QLockFile held(QString::fromStdString(home + "/settings.conf.lock"));
    ASSERT_TRUE(held.tryLock(0));
    (void)Home::defaults();
    EXPECT_TRUE(std::filesystem::exists(home + "/settings.conf.lock"));
    held.unlock();
}

}
