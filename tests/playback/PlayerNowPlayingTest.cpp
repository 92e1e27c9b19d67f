// The app's player in the desktop's media controls: MPRIS 2 on a private session bus, read and
// driven by playerctl and dbus-send as the desktop would. The test starts its own bus: main()
// runs the tests again inside dbus-run-session.
#include "playback/Player.h"
#include "platform/MprisService.h"
#include "platform/SilentRecording.h"
#include "support/FakeAudioEngine.h"
#include "support/PlayerTestSupport.h"
#include "support/PrivateBus.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace PlayerTestSupport;

namespace {

// Tests the player's MPRIS side from outside the process: each check runs playerctl or dbus-send
// through QProcess and compares their printed output, and a Listener on a second bus connection
// records the PropertiesChanged and Seeked signals the player emits. The fixture gives each test
// an empty home and builds tracks from silent recordings of chosen lengths, or from files of
// random bytes that the engine cannot play. Most tests follow one order: start a Player, hand it a
// playlist, choose a track, wait for the player's own state to settle, then read it back over the
// bus. The moments test runs a table of scenes, each on a fresh home with its own Player and
// Listener.
struct Ran {
    // Stays -1 when the tool never started, was killed after timing out, or did not exit normally;
    // otherwise it holds the tool's exit code.
    int status = -1;
    // The tool's standard output, trimmed at both ends; empty on any of the failures above.
    QString out;
};

// Runs a desktop tool while the event loop goes on, so that the player can answer it.
Ran run(const QString& program, const QStringList& arguments)
{
    // The process is started without blocking, so that polling with waitUntil can keep serving the
    // bus while the tool waits on the player's reply.
    QProcess process;
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForStarted(10'000)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return ran;
    }
    // If the tool is still running when the wait ends, it is killed and reaped so it does not
    // outlive the test; the result then keeps status -1 and empty output.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return ran;
    }
    // A crash gives -1, the same as a failure to start, so a check on status 0 fails in both
    // cases.
    ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return ran;
}

// Only standard output comes back, so a failed playerctl call reads as an empty string and the
// comparison that uses it fails.
QString playerctl(const QStringList& arguments)
{
    return run(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=dorvale_player")} + arguments).out;
}

// A property as dbus-send prints it, with its D-Bus type, each run of white space made one
// space ("... variant int64 3000000").
QString property(const QString& interface, const QString& name, const QString& service = MprisService::busName)
{
    // simplified() turns dbus-send's multi-line reply into one line, so checks can use endsWith on
    // the tail: "variant boolean true" or "variant int64 0".
    return run(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + service,
                MprisService::objectPath, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                QStringLiteral("string:") + interface, QStringLiteral("string:") + name})
        .out.simplified();
}

// Reads a property of the Player interface on the default bus name.
QString playerProperty(const QString& name)
{
    return property(QStringLiteral("org.mpris.MediaPlayer2.Player"), name);
}

// The id of the track the player shows, as a widget reads it from the metadata.
QString shownTrackId()
{
    // The reply holds the trackid entry as: string "mpris:trackid" variant object path "/org/...".
    const QString metadata = playerProperty(QStringLiteral("Metadata"));
    // Adding 13, the length of the text 'object path "', moves past the opening quote; the id runs
    // up to the next quote.
    const qsizetype at = metadata.indexOf(QStringLiteral("object path \"")) + 13;
    return metadata.mid(at, metadata.indexOf('"', at) - at);
}

// Asks for a position in a track, as a widget's slider does; the exit status of dbus-send.
int setPosition(const QString& trackId, qlonglong microseconds)
{
    // Returns the exit status, not the output, because SetPosition has no return value; a nonzero
    // status means the call itself was refused.
    return run(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + MprisService::busName,
                MprisService::objectPath, QStringLiteral("org.mpris.MediaPlayer2.Player.SetPosition"),
                QStringLiteral("objpath:") + trackId, QStringLiteral("int64:") + QString::number(microseconds)})
        .status;
}

// Lists only the MPRIS names on the session bus, so tests can check that exactly one player is
// registered or that none is.
QStringList mprisNames()
{
    // registeredServiceNames() makes a blocking call on the test's own session connection.
    QStringList names;
    for (const QString& name : QDBusConnection::sessionBus().interface()->registeredServiceNames().value())
        if (name.startsWith(QStringLiteral("org.mpris.MediaPlayer2.")))
            names << name;
    return names;
}

// Watches, on a connection of its own, what the player announces.
class Listener : public QObject {
    Q_OBJECT

public:
    // A separate named connection sends its match rules apart from the player's, so the signals
    // arrive the way they would reach another client on the bus.
    Listener() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener")))
    {
        // An empty service matches any sender, so signals are caught under either the main bus
        // name or an instance name.
        m_bus.connect(QString(), MprisService::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.connect(QString(), MprisService::objectPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                      QStringLiteral("Seeked"), this, SLOT(seekedTo(qlonglong)));
    }
    // The connection name is fixed, so two Listeners must never be alive at the same moment; in
    // the moments test each Scene, and with it its Listener, is destroyed before the next one is
    // built.
    ~Listener() override { QDBusConnection::disconnectFromBus(QStringLiteral("listener")); }

    // One entry per PropertiesChanged signal on the Player interface, oldest first, each holding
    // only the properties that signal carried.
    std::vector<QVariantMap> changes;
    // Each position carried by a Seeked signal, in microseconds, in the order received.
    std::vector<qlonglong> seeks;

    // The last announced value of a Player property.
    QVariant last(const QString& name) const
    {
        // Searches from the newest signal backwards, because a signal carries only what changed.
        // With changes [{PlaybackStatus: Playing}, {Metadata: …}], last("PlaybackStatus") still
        // gives Playing. Returns an invalid QVariant if the property was never announced.
        for (auto each = changes.rbegin(); each != changes.rend(); ++each)
            if (each->contains(name))
                return each->value(name);
        return {};
    }

public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // Signals from the root MediaPlayer2 interface are dropped, and the invalidated list is
        // ignored.
        if (interface == QStringLiteral("org.mpris.MediaPlayer2.Player"))
            changes.push_back(changed);
    }
    void seekedTo(qlonglong position) { seeks.push_back(position); }

private:
    QDBusConnection m_bus;
};

QVariantMap demarshalled(const QVariant& value)
{
    // Nested containers such as Metadata arrive as a QDBusArgument rather than a map and have to
    // be streamed out. Plain maps fall through to toMap().
    if (value.canConvert<QDBusArgument>()) {
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }
    return value.toMap();
}

class PlayerNowPlaying : public ::testing::Test {
protected:
    // Each test starts from an empty home, so places and speed kept by one test never carry into
    // another.
    void SetUp() override { freshHome(); }

    // An empty home: no places, no speed kept, no recordings.
    void freshHome()
    {
        home = TestHome::fresh();
        folder = home + "/audio";
        std::filesystem::create_directories(folder);
    }

    // The raise and quit hooks are static and may capture a test's locals by reference, as
    // raiseAndQuitRunTheAppsHooks does, so they are cleared after each test.
    void TearDown() override
    {
        NowPlaying::setRaise({});
        NowPlaying::setQuit({});
    }

    // Builds a track from a real silent recording of the given length; the title is the name up to
    // its first dot ("one.wav" gives "one"), or the whole name if it has no dot.
    Track recording(const std::string& name, double seconds, std::optional<std::string> album = {},
                    std::optional<std::string> section = {})
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(SilentRecording::write(path, seconds));
        age(path);
        Track made = track(path);
        made.title = name.substr(0, name.find('.'));
        made.album = album;
        made.section = section;
        return made;
    }

    // A file of random bytes with a recording's name: the engine cannot play it.
    Track noise(const std::string& name)
    {
        // Given the same name, the noise file's content is the same on every run, because the
        // generator's seed is fixed.
        const std::string path = folder + "/" + name;
        std::mt19937 bytes(35);
        std::ofstream file(path, std::ios::binary);
        // Writes 64 KiB of generated bytes.
        for (int each = 0; each < 64 * 1024; ++each)
            file.put(static_cast<char>(bytes()));
        file.close();
        age(path);
        Track made = track(path);
        made.title = name.substr(0, name.find('.'));
        return made;
    }

    std::string home;
    std::string folder;
};

// Checks the identity properties under the main bus name and the empty state before any track has
// been chosen.
TEST_F(PlayerNowPlaying, theAppsPlayerTakesItsNameWithWhoItIs)
{
    Player player(Keeping::places, Sound::muted);
    // Exactly one MPRIS name is on the private bus: the player's main name, with no instance
    // suffix.
    EXPECT_EQ(mprisNames(), QStringList{MprisService::busName});
    EXPECT_TRUE(run(QStringLiteral("playerctl"), {QStringLiteral("--list-all")}).out.split('\n').contains(QStringLiteral("dorvale_player")));

    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    EXPECT_TRUE(property(root, QStringLiteral("Identity")).endsWith(QStringLiteral("variant string \"Dorvale Player\"")));
    EXPECT_TRUE(property(root, QStringLiteral("DesktopEntry")).endsWith(QStringLiteral("string \"dorvale-player\"")));
    EXPECT_TRUE(property(root, QStringLiteral("CanRaise")).endsWith(QStringLiteral("boolean true")));
    EXPECT_TRUE(property(root, QStringLiteral("CanQuit")).endsWith(QStringLiteral("boolean true")));
    EXPECT_TRUE(property(root, QStringLiteral("HasTrackList")).endsWith(QStringLiteral("boolean false")));

    // Nothing is current yet: stopped, nothing shown.
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    // An empty metadata dictionary prints as "array [ ]" once whitespace is collapsed.
    EXPECT_TRUE(playerProperty(QStringLiteral("Metadata")).endsWith(QStringLiteral("array [ ]")));
    EXPECT_TRUE(playerProperty(QStringLiteral("Position")).endsWith(QStringLiteral("int64 0")));
}

// Another connection claims the main name first, so the player has to fall back to an instance
// name.
TEST_F(PlayerNowPlaying, aNameAlreadyTakenGivesAnInstanceNameAndTheNameGoesWithThePlayer)
{
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    ASSERT_TRUE(other.registerService(MprisService::busName));
    {
        Player player(Keeping::places, Sound::muted);
        // The expected fallback is the main name plus ".instance" and this process's id.
        const QString instance = MprisService::busName + QStringLiteral(".instance") + QString::number(::getpid());
        EXPECT_TRUE(mprisNames().contains(instance));
        EXPECT_TRUE(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity"), instance)
                        .endsWith(QStringLiteral("\"Dorvale Player\"")));
    }
    // After the player is destroyed, only the other connection's main name is left, so the
    // instance name was released with the player.
    EXPECT_EQ(mprisNames(), QStringList{MprisService::busName});
    // Dropping the other connection releases the main name, so later tests can claim it.
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

// Waits until playback has actually passed 0.2 s, so that any registration would already have
// happened before the check for no names.
TEST_F(PlayerNowPlaying, aPlayerThatKeepsNothingRegistersNothing)
{
    Player player(Keeping::nothing, Sound::muted);
    const Track one = recording("one.wav", 3);
    player.use(playlist({one}), Reading::another);
    player.choose(one);
    ASSERT_TRUE(waitUntil([&] { return player.time() > 0.2; }));
    EXPECT_TRUE(mprisNames().isEmpty());
}

TEST_F(PlayerNowPlaying, playerctlReadsWhatPlaysAndTheInformationFollowsThePlayer)
{
    // The Listener is created before the Player, so it catches the player's first announcements.
    Listener listener;
    Player player(Keeping::places, Sound::muted);
    // Long enough to be still playing when a slow machine has run the first questions.
    const Track one = recording("one.wav", 20, std::string("An Album"), std::string("Side One"));
    const Track two = recording("two.wav", 4, std::nullopt, std::string("Side Two"));
    const Track three = recording("three.wav", 5);
    player.use(playlist({one, two, three}), Reading::another);

    player.choose(one);
    // mpris:length is only known once the player has measured the recording, so the test waits for
    // its length before asking for it: 20 s reads as 20000000 µs.
    ASSERT_TRUE(waitUntil([&] { return player.lengths().count(one.sourceKey()) == 1; }));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("one"));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("album")}), QStringLiteral("An Album"));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}), QStringLiteral("20000000"));
    // The types the desktop expects: the track id an object path, the length 64-bit microseconds.
    const QString metadata = playerProperty(QStringLiteral("Metadata"));
    // The id is checked as an object path under /org/dorvale_player/track/, and the length as
    // int64, because those are the D-Bus types playerctl and desktop widgets read.
    EXPECT_TRUE(metadata.contains(QStringLiteral("string \"mpris:trackid\" variant object path \"/org/dorvale_player/track/t")))
        << metadata.toStdString();
    EXPECT_TRUE(metadata.contains(QStringLiteral("string \"mpris:length\" variant int64 20000000")))
        << metadata.toStdString();
    EXPECT_TRUE(playerProperty(QStringLiteral("Rate")).endsWith(QStringLiteral("double 1")));
    // The position is read live, from the player's time.
    ASSERT_TRUE(waitUntil([&] { return player.time() > 0.5; }));
    // The bounds allow for time spent on the earlier calls: at least 0.4 s played, no more than
    // the 20 s track plus a little slack.
    const double position = playerctl({QStringLiteral("position")}).toDouble();
    EXPECT_GT(position, 0.4);
    EXPECT_LT(position, 20.01);
    EXPECT_TRUE(player.isCurrent(one));

    player.pause();
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    EXPECT_EQ(listener.last(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));

    // Another track: its title, and its section's title where it has no album.
    player.next();
    // The second track's length is awaited before reading, and its album falls back to the section
    // title "Side Two" because it has no album of its own.
    ASSERT_TRUE(waitUntil([&] { return player.lengths().count(two.sourceKey()) == 1; }));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("two"));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("album")}), QStringLiteral("Side Two"));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    // Polled, because the signal can arrive after playerctl's reply.
    ASSERT_TRUE(waitUntil([&] {
        return demarshalled(listener.last(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:title")) == QStringLiteral("two");
    }));
    EXPECT_EQ(listener.last(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));

    // A track with neither album nor section shows no album.
    player.next();
    // Switching to the third track is not awaited here; the title is read straight away.
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("three"));
    EXPECT_FALSE(playerProperty(QStringLiteral("Metadata")).contains(QStringLiteral("xesam:album")));

    // Stopped: nothing shown.
    player.stop();
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    // Stopping clears the metadata on the bus, and the signal carries an empty map.
    EXPECT_TRUE(playerProperty(QStringLiteral("Metadata")).endsWith(QStringLiteral("array [ ]")));
    ASSERT_TRUE(waitUntil([&] { return listener.last(QStringLiteral("PlaybackStatus")) == QStringLiteral("Stopped"); }));
    EXPECT_TRUE(demarshalled(listener.last(QStringLiteral("Metadata"))).isEmpty());
}

TEST_F(PlayerNowPlaying, theLengthAppearsWhenTheRecordingIsReadyAndTheRateFollowsTheSpeed)
{
    Listener listener;
    // A raw pointer is taken before ownership moves into the Player, so the test can still drive
    // the fake engine.
    auto owned = std::make_unique<FakeAudioEngine>();
    FakeAudioEngine* engine = owned.get();
    // The third argument returns nullopt for every path it is given.
    Player player(Keeping::places, std::move(owned), [](const std::string&) { return std::nullopt; });
    Track one = track(folder + "/one.wav");
    one.title = "one";
    player.use(playlist({one}), Reading::another);
    player.choose(one);
    // Before the engine reports ready, there is no length to publish, so the key is left out
    // rather than set to zero.
    EXPECT_FALSE(playerProperty(QStringLiteral("Metadata")).contains(QStringLiteral("mpris:length")));
    // 42.5 s becomes 42500000 µs, both in the property and in the signal that follows.
    engine->becomeReady(42.5);
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}), QStringLiteral("42500000"));
    ASSERT_TRUE(waitUntil([&] {
        return demarshalled(listener.last(QStringLiteral("Metadata"))).value(QStringLiteral("mpris:length")) == 42'500'000LL;
    }));

    player.setSpeed(1.5f);
    EXPECT_TRUE(playerProperty(QStringLiteral("Rate")).endsWith(QStringLiteral("double 1.5")));
    ASSERT_TRUE(waitUntil([&] { return listener.last(QStringLiteral("Rate")) == 1.5; }));
    // Paused, the rate stays the speed; the status says it is paused.
    player.pause();
    EXPECT_TRUE(playerProperty(QStringLiteral("Rate")).endsWith(QStringLiteral("double 1.5")));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
}

TEST_F(PlayerNowPlaying, theRatesOfferedAreShownAndTheDesktopSetsNeitherRateNorVolume)
{
    // The fake engine keeps the test free of real audio; no track is made ready.
    Player player(Keeping::places, std::make_unique<FakeAudioEngine>(),
                  [](const std::string&) { return std::nullopt; });
    Track one = track(folder + "/one.wav");
    player.use(playlist({one}), Reading::another);
    player.choose(one);

    // The ends of the speed list the player offers, read alone and among all the properties.
    const struct {
        const char* name;
        float speed;
        const char* shown;
    } ends[] = {{"MinimumRate", Player::speeds.front(), "double 0.5"}, {"MaximumRate", Player::speeds.back(), "double 2"}};
    // GetAll is read once, so the same values can be checked both inside the full dictionary and
    // alone.
    const QString all = run(QStringLiteral("dbus-send"),
                            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                             QStringLiteral("--dest=") + MprisService::busName, MprisService::objectPath,
                             QStringLiteral("org.freedesktop.DBus.Properties.GetAll"),
                             QStringLiteral("string:org.mpris.MediaPlayer2.Player")})
                            .out.simplified();
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        const QString alone = playerProperty(QString::fromLatin1(end.name));
        EXPECT_TRUE(alone.endsWith(QStringLiteral("variant ") + QString::fromLatin1(end.shown))) << alone.toStdString();
        // QString::number gives "0.5" for 0.5 and "2" for 2, which is how dbus-send prints
        // doubles.
        EXPECT_EQ(QString::fromLatin1(end.shown), QStringLiteral("double ") + QString::number(end.speed));
        EXPECT_TRUE(all.contains(QStringLiteral("string \"%1\" variant %2").arg(QString::fromLatin1(end.name), QString::fromLatin1(end.shown))))
            << all.toStdString();
    }

    // Neither the speed nor the loudness is taken from the desktop: both writes are refused.
    const struct {
        const char* name;
        const char* value;
    } writes[] = {{"Rate", "variant:double:2"}, {"Volume", "variant:double:0.5"}};
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        const Ran set = run(QStringLiteral("dbus-send"),
                            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                             QStringLiteral("--dest=") + MprisService::busName, MprisService::objectPath,
                             QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                             QStringLiteral("string:org.mpris.MediaPlayer2.Player"),
                             QStringLiteral("string:") + QString::fromLatin1(write.name), QString::fromLatin1(write.value)});
        // A refused Set gives dbus-send a nonzero exit status; the player's speed and the
        // published Rate both stay at 1.
        EXPECT_NE(set.status, 0);
    }
    EXPECT_EQ(player.speed(), 1.0f);
    EXPECT_TRUE(playerProperty(QStringLiteral("Rate")).endsWith(QStringLiteral("double 1")));
}

TEST_F(PlayerNowPlaying, playerctlsCommandsReachThePlayer)
{
    Listener listener;
    Player player(Keeping::places, Sound::muted);
    // Long enough never to end by themselves while a slow machine runs the commands.
    const Track one = recording("one.wav", 30);
    const Track two = recording("two.wav", 30);
    player.use(playlist({one, two}), Reading::another);
    player.choose(one);
    ASSERT_TRUE(waitUntil([&] { return player.lengths().count(one.sourceKey()) == 1; }));

    // Commands are checked by exit status alone; the effect of each one is then awaited on the
    // player itself.
    const auto command = [&](const QStringList& arguments) {
        EXPECT_EQ(run(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=dorvale_player")} + arguments).status, 0)
            << arguments.join(' ').toStdString();
    };

    command({QStringLiteral("play-pause")});
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    command({QStringLiteral("play-pause")});
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));
    command({QStringLiteral("pause")});
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    command({QStringLiteral("play")});
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));

    // Positions, absolute and relative, taken while paused so that the time stands still.
    command({QStringLiteral("pause")});
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    // An absolute position of 5 s gives player time 5 and a Seeked signal of 5'000'000 µs. "2+"
    // then moves forward to 7, and "3.5-" moves back to 3.5.
    command({QStringLiteral("position"), QStringLiteral("5")});
    ASSERT_TRUE(waitUntil([&] { return player.time() == 5; }));
    ASSERT_TRUE(waitUntil([&] { return !listener.seeks.empty() && listener.seeks.back() == 5'000'000; }));
    command({QStringLiteral("position"), QStringLiteral("2+")});
    ASSERT_TRUE(waitUntil([&] { return player.time() == 7; }));
    command({QStringLiteral("position"), QStringLiteral("3.5-")});
    ASSERT_TRUE(waitUntil([&] { return player.time() == 3.5; }));
    ASSERT_TRUE(waitUntil([&] { return listener.seeks.back() == 3'500'000; }));
    // playerctl prints the position in seconds with six decimals.
    EXPECT_EQ(playerctl({QStringLiteral("position")}), QStringLiteral("3.500000"));
    EXPECT_TRUE(player.isCurrent(one));

    // Previous past the first 3 s returns to the start of the track.
    command({QStringLiteral("previous")});
    ASSERT_TRUE(waitUntil([&] { return player.time() == 0; }));
    EXPECT_TRUE(player.isCurrent(one));

    command({QStringLiteral("next")});
    ASSERT_TRUE(waitUntil([&] { return player.isCurrent(two); }));
    EXPECT_TRUE(player.isPlaying());
    // Within the first 3 s, previous goes to the track before (paused there, so it stays within).
    player.pause();
    command({QStringLiteral("previous")});
    ASSERT_TRUE(waitUntil([&] { return player.isCurrent(one); }));

    // Stop only pauses: the track stays loaded.
    command({QStringLiteral("play")});
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));
    // The stop command leaves track one current and the status at Paused, not Stopped.
    command({QStringLiteral("stop")});
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    EXPECT_TRUE(player.isCurrent(one));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
}

TEST_F(PlayerNowPlaying, aPositionMeantForAnotherTrackIsIgnored)
{
    auto owned = std::make_unique<FakeAudioEngine>();
    FakeAudioEngine* engine = owned.get();
    Player player(Keeping::places, std::move(owned), [](const std::string&) { return std::nullopt; });
    // A 60 s track, so a request for 20 s is in range.
    const Track one = track(folder + "/one.wav", 60);
    player.use(playlist({one}), Reading::another);
    player.choose(one);
    // The method call succeeds even when the id is not the shown one; only the engine's seek log
    // shows that the request was ignored.
    EXPECT_EQ(setPosition(QStringLiteral("/org/dorvale_player/track/t0000000000000000"), 20'000'000), 0);
    // Lets the player handle the call before the log is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine->seeks.empty());

    // With the id read from the metadata, the same 20'000'000 µs reaches the engine as a seek to
    // 20 s.
    EXPECT_EQ(setPosition(shownTrackId(), 20'000'000), 0);
    ASSERT_TRUE(waitUntil([&] { return !engine->seeks.empty(); }));
    EXPECT_EQ(engine->seeks.back(), 20);
}

// The moments a desktop's widget must not miss. Each row brings one about with the app's player
// (on the real engine), then reads the player as a widget does: with playerctl and dbus-send, and
// from the signals on the bus.
TEST_F(PlayerNowPlaying, theWidgetsFollowThePlayerAtEveryMoment)
{
    // The members are built in order: tracks, then the listener, then the player. So the listener
    // is connected before the player registers, and the player is destroyed before the listener.
    struct Scene {
        Scene(Track one, Track two, Track bad) : one(std::move(one)), two(std::move(two)), bad(std::move(bad)) { }

        Track one, two, bad;
        Listener listener;
        std::unique_ptr<Player> player = std::make_unique<Player>(Keeping::places, Sound::muted);

        // The bad track is in every playlist, so any scene can choose it.
        void use() { player->use(playlist({one, two, bad}), Reading::another); }
        // The app quits and starts again: what the player kept is read by the next one.
        void restart()
        {
            // The old player is destroyed before the new one is built, so its bus name is released
            // and what it kept is in place before the new player starts.
            player.reset();
            player = std::make_unique<Player>(Keeping::places, Sound::muted);
        }
        void waitForLength(const Track& track)
        {
            ASSERT_TRUE(waitUntil([&] { return player->lengths().count(track.sourceKey()) == 1; }));
        }
        // Paused in the first track at `seconds`, its place kept there.
        void leaveOneAt(double seconds)
        {
            use();
            player->choose(one);
            waitForLength(one);
            player->pause();
            player->seek(seconds);
            // Waits for the Seeked signal of the requested place, e.g. 12 s gives 12'000'000 µs,
            // and then checks that the place was kept at exactly that time.
            ASSERT_TRUE(waitUntil([&] { return !listener.seeks.empty() && listener.seeks.back() == std::llround(seconds * 1e6); }));
            ASSERT_EQ(player->places().at(one.sourceKey()).at, seconds);
        }
        // What the player announces while it plays on: nothing, a tick of the clock is no change.
        void staysQuietWhilePlaying()
        {
            // letPass waits while playback continues; the count of PropertiesChanged signals must
            // not grow during that time.
            const std::size_t before = listener.changes.size();
            letPass(1.5);
            EXPECT_TRUE(player->isPlaying());
            EXPECT_EQ(listener.changes.size(), before);
        }
    };

    // A position outside the track does nothing; the in-range one asked after it shows that
    // the player has had both by then.
    const auto askPosition = [](qlonglong microseconds) {
        // Returns a bring step: leave track one at 5 s, ask for the out-of-range position, then
        // ask for 7 s. The requests are handled in order, so seeing the 7 s Seeked means the first
        // request was handled too.
        return [microseconds](Scene& scene) {
            scene.leaveOneAt(5);
            EXPECT_EQ(setPosition(shownTrackId(), microseconds), 0);
            EXPECT_EQ(setPosition(shownTrackId(), 7'000'000), 0);
            ASSERT_TRUE(waitUntil([&] { return !scene.listener.seeks.empty() && scene.listener.seeks.back() == 7'000'000; }));
        };
    };
    const auto positionNotTaken = [](Scene& scene) {
        // The only seeks are the 5 s from leaveOneAt and the 7 s request; the out-of-range
        // position produced none.
        EXPECT_EQ(scene.listener.seeks, (std::vector<qlonglong>{5'000'000, 7'000'000}));
        EXPECT_TRUE(scene.player->isCurrent(scene.one));
        // The track is current but paused, so it is not heard, and its time stays at exactly 7.
        EXPECT_FALSE(scene.player->isHeard(scene.one));
        EXPECT_EQ(scene.player->time(), 7);
    };
    const auto rateReads = [] { EXPECT_TRUE(playerProperty(QStringLiteral("Rate")).endsWith(QStringLiteral("double 1.5"))); };

    const struct {
        const char* moment;
        std::function<void(Scene&)> bring;
        std::function<void(Scene&)> read;
    } moments[] = {
        {"a recording that cannot be played",
         [](Scene& scene) {
             scene.use();
             scene.player->choose(scene.bad);
             // Waits until the player marks the bad file broken, which needs a real attempt to
             // decode it.
             ASSERT_TRUE(waitUntil([&] { return scene.player->broken().count(scene.bad.sourceKey()) == 1; }));
         },
         [](Scene& scene) {
             EXPECT_FALSE(scene.player->isPlaying());
             // A file that cannot be played leaves the status at Paused while still showing its
             // title.
             EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
             EXPECT_TRUE(waitUntil([&] { return scene.listener.last(QStringLiteral("PlaybackStatus")) == QStringLiteral("Paused"); }));
             EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("bad"));
         }},
        {"a position past the track's end", askPosition(100'000'000), positionNotTaken},
        {"a position before the track's start", askPosition(-5'000'000), positionNotTaken},
        {"a change back to a track left at 12 s",
         [](Scene& scene) {
             scene.leaveOneAt(12);
             scene.player->choose(scene.two);
             // The seek log is cleared after switching away, so only the seek caused by the change
             // back is counted.
             scene.listener.seeks.clear();
             // Changing back to track one without playing restores its kept place with a single
             // Seeked of 12 s and a Position of 12000000.
             scene.player->change(scene.one, Player::Change{.playing = false});
         },
         [](Scene& scene) {
             EXPECT_TRUE(waitUntil([&] { return !scene.listener.seeks.empty(); }));
             EXPECT_EQ(scene.listener.seeks, std::vector<qlonglong>{12'000'000});
             EXPECT_TRUE(playerProperty(QStringLiteral("Position")).endsWith(QStringLiteral("int64 12000000")));
         }},
        {"play after a restart, at the place kept",
         [](Scene& scene) {
             scene.leaveOneAt(12);
             // After the restart, play() is called without choosing a track; the new player starts
             // at the track and place the old one kept.
             scene.restart();
             scene.listener.seeks.clear();
             scene.use();
             ASSERT_TRUE(scene.player->play());
         },
         [](Scene& scene) {
             EXPECT_TRUE(scene.player->isCurrent(scene.one));
             EXPECT_TRUE(waitUntil([&] { return !scene.listener.seeks.empty(); }));
             EXPECT_EQ(scene.listener.seeks, std::vector<qlonglong>{12'000'000});
             // At least 12, because the position is read while the track plays on from 12 s.
             EXPECT_GE(playerctl({QStringLiteral("position")}).toDouble(), 12);
         }},
        {"a reload that gives the playing track another title and an album",
         [](Scene& scene) {
             scene.use();
             scene.player->choose(scene.one);
             scene.waitForLength(scene.one);
             Track renamed = scene.one;
             renamed.title = "One, read again";
             renamed.album = "An Album";
             // Reading::again with the same track under a new title and album: the metadata must
             // follow without playback being restarted.
             scene.player->use(playlist({renamed, scene.two, scene.bad}), Reading::again);
         },
         [](Scene& scene) {
             EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("One, read again"));
             EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("album")}), QStringLiteral("An Album"));
             EXPECT_TRUE(waitUntil([&] {
                 return demarshalled(scene.listener.last(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:title")) ==
                        QStringLiteral("One, read again");
             }));
             // After the reload has been announced, continued playback adds no further signals.
             scene.staysQuietWhilePlaying();
         }},
        {"a new recording of the track paused, of another length",
         [](Scene& scene) {
             scene.leaveOneAt(5);
             // The file is rewritten at 20 s while the player is paused on it, and measure() is
             // asked to read it again.
             ASSERT_TRUE(SilentRecording::write(scene.one.source.path(), 20));
             age(scene.one.source.path());
             scene.player->measure({scene.one});
             ASSERT_TRUE(waitUntil([&] { return scene.player->length(scene.one) == 20; }));
         },
         [](Scene& scene) {
             // Measured lengths are told together, a moment after they come.
             EXPECT_TRUE(waitUntil([&] {
                 return demarshalled(scene.listener.last(QStringLiteral("Metadata"))).value(QStringLiteral("mpris:length")) ==
                        20'000'000LL;
             }));
             EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}), QStringLiteral("20000000"));
         }},
        {"a speed chosen while stopped", [](Scene& scene) { scene.player->setSpeed(1.5f); },
         [&](Scene& scene) {
             // With no track chosen, Rate still reports the speed that was set.
             rateReads();
             EXPECT_TRUE(waitUntil([&] { return scene.listener.last(QStringLiteral("Rate")) == 1.5; }));
         }},
        {"a speed kept from the last run",
         [](Scene& scene) {
             scene.player->setSpeed(1.5f);
             // The speed set before the restart is read by the new player, so the new player's
             // Rate already shows 1.5.
             scene.restart();
         },
         [&](Scene&) { rateReads(); }},
    };
    for (const auto& each : moments) {
        SCOPED_TRACE(each.moment);
        // Each row starts on a fresh home, so places and speed kept by the previous row are gone.
        // The Scene is built afterwards, so its recordings go into the new folder.
        freshHome();
        Scene scene(recording("one.wav", 30), recording("two.wav", 30), noise("bad.wav"));
        each.bring(scene);
        // An ASSERT inside a bring step only returns from that lambda, so the loop checks for a
        // fatal failure and stops before running the read step.
        if (HasFatalFailure())
            return;
        each.read(scene);
    }
}

TEST_F(PlayerNowPlaying, raiseAndQuitRunTheAppsHooks)
{
    Player player(Keeping::places, Sound::muted);
    int raised = 0;
    int quit = 0;
    // The hooks count their calls through references to these locals; TearDown clears them before
    // the locals go out of scope.
    NowPlaying::setRaise([&] { ++raised; });
    NowPlaying::setQuit([&] { ++quit; });
    const auto call = [&](const QString& method) {
        // Raise and Quit are methods of the root interface, called here with no arguments; the
        // result is the exit status.
        return run(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + MprisService::busName,
                    MprisService::objectPath, QStringLiteral("org.mpris.MediaPlayer2.") + method})
            .status;
    };
    EXPECT_EQ(call(QStringLiteral("Raise")), 0);
    ASSERT_TRUE(waitUntil([&] { return raised == 1; }));
    EXPECT_EQ(call(QStringLiteral("Quit")), 0);
    ASSERT_TRUE(waitUntil([&] { return quit == 1; }));
    // Quit does not set off the raise hook: the raise count is still 1.
    EXPECT_EQ(raised, 1);
}

}

int main(int argc, char** argv)
{
    return PrivateBus::runTests(argc, argv);
}

#include "PlayerNowPlayingTest.moc"
