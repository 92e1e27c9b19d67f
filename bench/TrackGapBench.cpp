// The gap a listener hears between two tracks when the player moves on by itself, measured by
// difference: a 4 s recording played whole, against the same 4 s as two 2 s halves played one
// after the other; the time from the first audio until all of it has played differs by the gap
// (the clock starts when the first file's audio starts, so its loading, slow or quick on a busy
// machine, stays out of the difference). Beside
// it, the same two measures with mpv itself (libmpv given both files as its own playlist, null
// audio output in real time, as ours when muted), once without gapless playback and once with
// it. All in one process, so no process start-up blurs the difference.
//
//   bench/track_gap_bench [rounds]
#include "Timing.h"
#include "platform/MpvAudioEngine.h"
#include "platform/MpvLibrary.h"
#include "platform/SilentRecording.h"
#include "playback/Player.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

Track recording(const std::string& path, double seconds)
{
    SilentRecording::write(path, seconds);
    const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimes(path.c_str(), past);
    Track track;
    track.id = path;
    track.title = path;
    track.source = Source::file(path);
    return track;
}

Playlist playlistOf(const std::vector<Track>& tracks)
{
    Playlist playlist;
    playlist.title = "bench";
    Playlist::Section section;
    section.id = "0";
    for (const Track& track : tracks)
        section.items.push_back(Playlist::Item{track});
    playlist.sections = {section};
    return playlist;
}

bool runUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(200);
    }
    return true;
}

double milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// Milliseconds from the start of mpv's first audio to the end of its last file, with `tracks` as mpv's own
// playlist; a negative number when libmpv could not start.
enum class Joining { plain, gapless };

double bareMpv(Joining joining, const std::vector<Track>& tracks)
{
    const MpvLibrary* lib = MpvLibrary::get();
    mpv_handle* mpv = lib ? lib->create() : nullptr;
    if (!mpv)
        return -1;
    const char* const gapless = joining == Joining::gapless ? "yes" : "no";
    for (const auto& [name, value] : {std::pair{"config", "no"}, {"terminal", "no"}, {"vid", "no"}, {"vo", "null"},
                                      {"ao", "null"}, {"idle", "yes"}, {"gapless-audio", gapless}})
        lib->setOptionString(mpv, name, value);
    if (lib->initialize(mpv) < 0) {
        lib->terminateDestroy(mpv);
        return -1;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const char* command[] = {"loadfile", tracks[i].source.path().c_str(), i == 0 ? "replace" : "append", nullptr};
        lib->command(mpv, command);
    }
    std::size_t ended = 0;
    Clock::time_point started, end;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (ended < tracks.size() && Clock::now() < deadline) {
        const mpv_event* event = lib->waitEvent(mpv, 0.05);
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && started == Clock::time_point())
            started = Clock::now();
        if (event->event_id == MPV_EVENT_END_FILE && ++ended == tracks.size())
            end = Clock::now();
    }
    lib->terminateDestroy(mpv);
    return ended == tracks.size() ? milliseconds(end - started) : -1;
}

void summary(const char* who, const std::vector<double>& whole, const std::vector<double>& halves)
{
    std::vector<double> gaps;
    for (std::size_t i = 0; i < whole.size(); ++i)
        gaps.push_back(halves[i] - whole[i]);
    std::printf("%-30s whole %7.1f ms   halves %7.1f ms   gap: median %6.1f ms, least %6.1f ms, most %6.1f ms\n",
                who, Timing::median(whole), Timing::median(halves), Timing::median(gaps), *std::min_element(gaps.begin(), gaps.end()),
                *std::max_element(gaps.begin(), gaps.end()));
}

}

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/dorvale-bench-XXXXXX");
    ::setenv("DORVALE_PLAYER_HOME", home.path().toLocal8Bit().constData(), 1);
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    const std::string folder = home.path().toStdString();
    const std::vector<Track> whole{recording(folder + "/whole.wav", 4)};
    const std::vector<Track> halves{recording(folder + "/first-half.wav", 2), recording(folder + "/second-half.wav", 2)};
    const Playlist wholePlaylist = playlistOf(whole);
    const Playlist halvesPlaylist = playlistOf(halves);

    // One engine for every round, as the app has.
    auto engine = std::make_unique<MpvAudioEngine>(Sound::muted);
    Clock::time_point ended;
    const Track* last = nullptr;
    Player* listening = nullptr;
    // Connected before the player's own slots, so the end is seen before the player moves on.
    QObject::connect(engine.get(), &AudioEngine::itemEnded, [&] {
        if (last && listening && listening->isCurrent(*last))
            ended = Clock::now();
    });
    Player player(Keeping::nothing, std::move(engine));
    listening = &player;
    Clock::time_point started;
    const Track* first = nullptr;
    // The first audio: the first track is no longer loading.
    QObject::connect(&player, &Player::isLoadingChanged, [&] {
        if (!player.isLoading() && started == Clock::time_point() && first && player.isCurrent(*first))
            started = Clock::now();
    });
    const auto ours = [&](const Playlist& playlist, const std::vector<Track>& tracks) {
        player.use(playlist, Reading::another);
        started = ended = Clock::time_point();
        first = &tracks.front();
        last = &tracks.back();
        player.playFromTheStart(tracks.front());
        if (!runUntil([&] { return ended != Clock::time_point() && started != Clock::time_point(); }, 20)) {
            std::fprintf(stderr, "the playlist did not play to its end\n");
            std::exit(1);
        }
        player.stop();
        return milliseconds(ended - started);
    };

    std::vector<double> oursWhole, oursHalves, plainWhole, plainHalves, gaplessWhole, gaplessHalves;
    bool haveMpv = true;
    for (int round = 0; round < rounds; ++round) {
        oursWhole.push_back(ours(wholePlaylist, whole));
        oursHalves.push_back(ours(halvesPlaylist, halves));
        if (!haveMpv)
            continue;
        const double runs[] = {bareMpv(Joining::plain, whole), bareMpv(Joining::plain, halves),
                               bareMpv(Joining::gapless, whole), bareMpv(Joining::gapless, halves)};
        if (*std::min_element(std::begin(runs), std::end(runs)) < 0) {
            haveMpv = false;
            continue;
        }
        plainWhole.push_back(runs[0]);
        plainHalves.push_back(runs[1]);
        gaplessWhole.push_back(runs[2]);
        gaplessHalves.push_back(runs[3]);
    }
    std::printf("audible gap between two tracks: 4 s played whole against two 2 s halves, %d rounds, muted\n",
                rounds);
    summary("dorvale-player (libmpv)", oursWhole, oursHalves);
    if (haveMpv) {
        summary("mpv without gapless", plainWhole, plainHalves);
        summary("mpv gapless", gaplessWhole, gaplessHalves);
    } else {
        std::printf("libmpv did not start: no yardsticks\n");
    }
    return 0;
}
