#include "playback/Home.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QSettings>

#include <filesystem>
#include <fstream>

namespace {

// A process killed after it made the settings lock and before it wrote its name into it leaves an
// empty lock file, which QSettings would wait 30 s on at every sync. The store clears such a lock
// as it is opened, and never one that a live holder keeps.
TEST(SettingsStore, AStaleLockNeverHoldsUpAWrite)
{
    const std::string home = TestHome::fresh();
    const std::string lock = home + "/settings.conf.lock";
    std::ofstream(lock) << "";
    auto settings = Home::defaults();
    EXPECT_FALSE(std::filesystem::exists(lock));
    settings->setValue(QStringLiteral("speed"), 1.5f);
    EXPECT_EQ(Home::save(*settings), std::nullopt);
    EXPECT_EQ(Home::defaults()->value(QStringLiteral("speed")).toFloat(), 1.5f);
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
