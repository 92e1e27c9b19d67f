/*
 * Drives a muted Player through a scripted listening session as a coroutine, against silent WAV
 * files written into the test folder. Each step acts on a player, awaits a condition, then records
 * a rule from the player's state, so a wait that runs out shows up as a failed rule. Steps depend
 * on one another: p1 carries its places, heard marks and move count from step to step, while p2
 * and p3 test the playlist options.
 */
#include "selfcheck/SelfTest.h"
#include "selfcheck/Waiting.h"

#include "platform/SilentRecording.h"
#include "playback/Player.h"
#include "playlists/PlaylistReader.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace SelfTest {

namespace {

using SelfCheck::sleepFor;
using SelfCheck::waitUntil;

// Waits within a track, and waits that need a track to play to its end.
constexpr double withinATrack = 4;
constexpr double toTheEnd = 6;
// Long enough for a file just written to count as a finished recording (1.2 s).
constexpr double untilFinished = 1.4;

// Silent audio in the format the player is tested on: 32-bit floating point, one channel,
// 44,100 Hz. A failure is not reported; the rules that need the file fail in their turn.
void writeSilence(const std::string& path, double seconds)
{
    SilentRecording::write(path, seconds);
}

// One test playlist read at the list place, with its tracks; refused when the reader refuses
// the text or it gives fewer tracks than the steps use.
struct TestList {
    std::optional<Playlist> playlist;
    std::vector<Track> tracks;
};

std::optional<TestList> readList(const char* text, const std::string& listPlace, std::size_t tracksUsed)
{
    try {
        TestList list;
        list.playlist = PlaylistReader::parse(text, listPlace);
        // The tracks are copied out here; the references taken to them below stay valid because
        // each TestList lives until the coroutine ends.
        list.tracks = list.playlist->tracks();
        if (list.tracks.size() < tracksUsed)
            return std::nullopt;
        return list;
    } catch (...) {
        return std::nullopt;
    }
}

bool near(double value, double target, double within)
{
    return std::abs(value - target) < within;
}

}

SelfCheck::Task playerRules(Rule rule, std::string testFolder)
{
    const auto file = [&testFolder](const char* name) { return testFolder + "/" + name; };
    writeSilence(file("one.wav"), 4);
    writeSilence(file("two.wav"), 1);
    writeSilence(file("three.wav"), 1);
    // Waiting untilFinished makes all three files older than the 1.2 s after which a recording
    // counts as finished.
    co_await sleepFor(untilFinished);

    const std::string listPlace = file("list.yaml");
    const auto first = readList("- one.wav\n- two.wav\n- three.wav\n", listPlace, 3);
    if (!first) {
        rule("the test's playlist is read", false);
        co_return;
    }
    const Track& one = first->tracks[0];
    const Track& two = first->tracks[1];
    const Track& three = first->tracks[2];

    auto p1 = std::make_unique<Player>(Keeping::nothing, Sound::muted);
    p1->use(*first->playlist, Reading::another);
    p1->measure(first->tracks);
    rule("nothing plays when a playlist opens", !p1->current() && !p1->isPlaying());

    // Lengths arrive after measure() returns, so the rule waits for all three and then checks
    // one.wav at 4 s within 0.2 s.
    co_await waitUntil(withinATrack, [&] { return p1->lengths().size() == 3; });
    const auto length = p1->length(one);
    rule("each recording is measured", length && near(*length, 4, 0.2));

    p1->choose(one);
    co_await waitUntil(withinATrack, [&] { return p1->time() > 0.5; });
    rule("a chosen track plays", p1->isPlaying() && p1->time() > 0.5);

    // Choosing the current track a second time pauses it; it had played past 0.5 s, so its paused
    // time must exceed 0.4 s.
    p1->choose(one);
    co_await waitUntil(withinATrack, [&] { return !p1->isPlaying(); });
    const double pausedAt = p1->time();
    rule("choosing the playing track pauses it", !p1->isPlaying() && pausedAt > 0.4);

    p1->choose(two);
    co_await waitUntil(withinATrack, [&] { return p1->isCurrent(two) && p1->time() > 0.1; });
    p1->stop();
    // Places are kept by source key; a missing entry reads as time 0.
    const auto kept = p1->places().find(one.sourceKey());
    const double keptAt = kept == p1->places().end() ? 0 : kept->second.at;
    rule("a track put away has kept its place", near(keptAt, pausedAt, 0.4) && !p1->current());

    p1->choose(one);
    co_await waitUntil(withinATrack, [&] { return p1->time() > pausedAt; });
    rule("a track chosen again goes on from where it was", p1->isCurrent(one) && p1->time() >= pausedAt);

    // From 3.4 s in a 4 s file about 0.6 s remain at speed 1 (the speed is set back before the
    // wait), which is what lets the wait below see two.wav start.
    p1->seek(3.4);
    rule("a track can be moved to any time", near(p1->time(), 3.4, 0.3));
    p1->setSpeed(2);
    rule("a track can play faster", p1->speed() == 2.0f);
    p1->setSpeed(1);
    rule("the seven standard speeds are offered",
         Player::speeds == std::array<float, 7>{0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f});

    co_await waitUntil(toTheEnd, [&] { return p1->isCurrent(two); });
    rule("at the end of a track the next one plays", p1->isCurrent(two) && p1->isPlaying());
    rule("a track played to its end is marked heard", p1->isHeard(one));
    // Exactly one move is expected so far: the choices made by hand above are not counted, while
    // one.wav running into two.wav is.
    rule("moving on by itself is told to the list", p1->moves() == 1);

    co_await waitUntil(toTheEnd, [&] { return p1->isCurrent(three); });
    // Three becoming current is not enough: the wait goes on until its place is marked heard, that
    // is, until it too has played out.
    co_await waitUntil(toTheEnd, [&] {
        const auto place = p1->places().find(three.sourceKey());
        return place != p1->places().end() && place->second.heard;
    });
    rule("after the last track the player waits for another",
         p1->isCurrent(three) && !p1->isPlaying() && p1->isWaitingForNext());

    // Younger than 1.2 s: still being written, as far as the player can tell.
    writeSilence(file("four.wav"), 1);
    // four.wav was written just now, so the player must not start it yet and must stay waiting on
    // three.
    const auto longer = readList("- one.wav\n- two.wav\n- three.wav\n- four.wav\n", listPlace, 4);
    if (!longer) {
        rule("the test's longer playlist is read", false);
        co_return;
    }
    const Track& four = longer->tracks[3];
    // The same list re-read with Reading::again; the rule expects three to stay current and the
    // wait to go on.
    p1->use(*longer->playlist, Reading::again);
    rule("a recording still being written is not started", p1->isWaitingForNext() && p1->isCurrent(three));

    co_await sleepFor(untilFinished);
    // Once four.wav is old enough, recordingsChanged() prompts the player to look again; the rule
    // expects four to start at once.
    p1->recordingsChanged();
    rule("the next track starts by itself the moment its recording is ready",
         p1->isCurrent(four) && p1->isPlaying() && !p1->isWaitingForNext());

    co_await waitUntil(toTheEnd, [&] { return p1->isHeard(four); });
    p1->pause();
    rule("pausing stops the waiting", !p1->isWaitingForNext());
    p1->stop();

    auto p2 = std::make_unique<Player>(Keeping::nothing, Sound::muted);
    // Only the first track is used, so one is enough; with play_next: false the player should end
    // idle after it, not waiting.
    const auto second = readList("play_next: false\ntracks:\n  - two.wav\n  - three.wav\n", listPlace, 1);
    if (!second) {
        rule("the test's second playlist is read", false);
        co_return;
    }
    const Track& secondTwo = second->tracks[0];
    p2->use(*second->playlist, Reading::another);
    p2->choose(secondTwo);
    co_await waitUntil(toTheEnd, [&] { return p2->isHeard(secondTwo); });
    rule("a playlist can stop after each track",
         p2->isCurrent(secondTwo) && !p2->isPlaying() && !p2->isWaitingForNext());

    auto p3 = std::make_unique<Player>(Keeping::nothing, Sound::muted);
    const auto third =
        readList("play_on_open: true\nspeed: 1.5\ntracks:\n  - one.wav\n  - two.wav\n", listPlace, 1);
    if (!third) {
        rule("the test's third playlist is read", false);
        co_return;
    }
    p3->use(*third->playlist, Reading::another);
    rule("a playlist that says so starts when it opens", p3->isCurrent(third->tracks[0]) && p3->isPlaying());
    rule("a playlist can set the speed", p3->speed() == 1.5f);

    const auto fourth = readList(
        "play_on_open: true\ntracks:\n  - title: New name\n    file: one.wav\n  - two.wav\n  - three.wav\n",
        listPlace, 3);
    if (!fourth) {
        rule("the test's fourth playlist is read", false);
        co_return;
    }
    // one.wav is renamed in the re-read list; the rule expects it to keep playing under its new
    // title rather than restart or stop.
    p3->use(*fourth->playlist, Reading::again);
    rule("a playlist written again leaves the track playing",
         p3->isPlaying() && p3->current() && p3->current()->title == "New name");

    const Track& fourthThree = fourth->tracks[2];
    // change() with playing false and fromTheStart true moves to three without sound; the rule
    // expects moves() to be exactly 1.
    p3->change(fourthThree, {.playing = false, .fromTheStart = true});
    rule("an agent can change the track without playing it",
         p3->isCurrent(fourthThree) && !p3->isPlaying() && p3->moves() == 1);
    p3->stop();
}

}
