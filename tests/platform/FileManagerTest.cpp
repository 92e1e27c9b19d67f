/*
 * These tests check that FileManager::reveal asks a D-Bus file manager to show the file, and
 * otherwise opens the file's folder. main starts a private dbus-daemon and sets
 * DBUS_SESSION_BUS_ADDRESS before any test runs; without it, every test is skipped. Each fixture
 * routes file: URLs to an Opener, so a folder opening is recorded rather than shown. The first
 * test owns the file manager service name on a connection of its own and serves ShowItems; the
 * second leaves the name unowned.
 */
#include "platform/FileManager.h"

#include "support/Waiting.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A file manager on the test's own bus that records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // URIs from every ShowItems call in arrival order; the second argument is ignored.
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

// Stands in for the desktop's URL opener, so no real folder window is opened.
class Opener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Set by main only once the daemon printed an address; null makes every test skip. `scratch` holds
// the bus config, the bus socket and each test's folder, and is removed at the end.
QProcess* bus = nullptr;
fs::path scratch;

class FileManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!bus)
            GTEST_SKIP() << "no private D-Bus session bus could be started";
        // A folder named after the test, so files of different tests never share a path.
        folder = scratch / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        // The space and '#' in the name must come out percent-encoded, which the FullyEncoded
        // comparison below checks.
        file = (folder / "evening #1.yaml").string();
        std::ofstream(file) << "- a.mp3\n";
        // file: URLs passed to QDesktopServices go to opener.open from now on; TearDown removes
        // the handler before the opener is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    Opener opener;
    fs::path folder;
    std::string file;
};

}

TEST_F(FileManagerTest, AsksTheFileManagerToShowTheFileSelected)
{
    // A separately named connection, so the service can be dropped at the end with
    // disconnectFromBus.
    QDBusConnection service = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                            QStringLiteral("fake-file-manager"));
    FakeFileManager fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                       QDBusConnection::ExportAllSlots));
    // The object is exported before the name is claimed, so a call arriving on the name finds it.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    FileManager::reveal(file);

    EXPECT_TRUE(waitUntil([&] { return !fake.shown.isEmpty(); }, 10));
    EXPECT_EQ(fake.shown, QStringList{QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded)});
    // The extra 0.2 s gives a fallback folder opening time to show up, so its absence means
    // something.
    letPass(0.2);
    EXPECT_TRUE(opener.opened.isEmpty());

    // Releasing the name and connection leaves no file manager for a later test.
    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
}

TEST_F(FileManagerTest, OpensTheFolderNeverTheFileWhenNoFileManagerAnswers)
{
    FileManager::reveal(file);

    ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }, 15));
    // Only the containing folder's URL is expected, never the file's own.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no bus, so it returns before a daemon is started.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // A private session bus with no services to activate, so the test never reaches the
    // desktop's own bus or its file manager.
    char pattern[] = "/tmp/dorvale-filemanager-XXXXXX";
    scratch = ::mkdtemp(pattern);
    const fs::path config = scratch / "bus.conf";
    // A session bus listening in the scratch folder whose policy lets any client send anywhere and
    // own any name, so the fake can claim the service name.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir=" << scratch.string() << "</listen>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                                 QStringLiteral("--config-file=") + QString::fromStdString(config.string())});
    // --print-address makes the daemon write its address as the first line; each wait is capped at
    // 10 s.
    if (daemon.waitForStarted(10'000) && daemon.waitForReadyRead(10'000)) {
        const QByteArray address = daemon.readLine().trimmed();
        // An empty line leaves `bus` null, so the tests skip rather than fail.
        if (!address.isEmpty()) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
            bus = &daemon;
        }
    }

    // The daemon is stopped and the scratch folder removed after all tests, and the tests' status
    // is what main returns.
    const int status = RUN_ALL_TESTS();
    daemon.terminate();
    daemon.waitForFinished(5'000);
    fs::remove_all(scratch);
    return status;
}

#include "FileManagerTest.moc"
