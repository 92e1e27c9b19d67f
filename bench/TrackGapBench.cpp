// The gap between two tracks when the player moves on by itself: from the engine's end of the
// first track to the second track's first audio, on libmpv, muted (null output in real time).
//
//   bench/track_gap_bench [rounds]
#include "platform/MpvAudioEngine.h"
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

void summary(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double value : values)
        sum += value;
    std::printf("%-44s median %7.1f ms   mean %7.1f ms   min %7.1f ms   max %7.1f ms   (n=%zu)\n", what,
                values[values.size() / 2], sum / values.size(), values.front(), values.back(), values.size());
}

}

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/dorvale-bench-XXXXXX");
    ::setenv("DORVALE_PLAYER_HOME", home.path().toLocal8Bit().constData(), 1);
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    const std::string folder = home.path().toStdString();
    const Track first = recording(folder + "/first.wav", 0.5);
    const Track second = recording(folder + "/second.wav", 2);
    Playlist playlist;
    playlist.title = "bench";
    Playlist::Section section;
    section.id = "0";
    section.items = {Playlist::Item{first}, Playlist::Item{second}};
    playlist.sections = {section};

    std::vector<double> toStart, toFirstReport, firstLength;
    // One engine for every round, as the app has.
    auto engine = std::make_unique<MpvAudioEngine>(true);
    MpvAudioEngine* raw = engine.get();
    Clock::time_point started, ended, playing, reported;
    // Connected before the player's own slots, so `ended` is taken before it moves on.
    QObject::connect(raw, &AudioEngine::itemEnded, [&] { ended = Clock::now(); });
    Player player(false, std::move(engine));
    QObject::connect(&player, &Player::isLoadingChanged, [&] {
        if (!player.isLoading() && player.isCurrent(second) && playing == Clock::time_point())
            playing = Clock::now();
    });
    QObject::connect(raw, &AudioEngine::timeReported, [&](double) {
        if (player.isCurrent(second) && reported == Clock::time_point())
            reported = Clock::now();
    });
    player.use(playlist, true);
    for (int round = 0; round < rounds; ++round) {
        started = ended = playing = reported = Clock::time_point();
        started = Clock::now();
        player.playFromTheStart(first);
        if (!runUntil([&] { return reported != Clock::time_point() && playing != Clock::time_point(); }, 10)) {
            std::fprintf(stderr, "round %d: the second track did not start\n", round);
            return 1;
        }
        firstLength.push_back(milliseconds(ended - started));
        toStart.push_back(milliseconds(playing - ended));
        toFirstReport.push_back(milliseconds(reported - ended));
        player.pause();
    }
    std::printf("track gap, libmpv muted (null output, real time), %d rounds\n", rounds);
    summary("first track (0.5 s) from start to its end", firstLength);
    summary("end -> next track's audio running", toStart);
    summary("end -> next track's first time report", toFirstReport);
    return 0;
}
