// What the session's once-a-second watch costs.
//
// Opens a playlist of 1000 tracks whose files all exist and prints:
//  - the CPU time one check of the track files takes (the process's CPU time over a run of
//    watch ticks, divided by the ticks), while nothing plays;
//  - the process's CPU share while it plays a recording, muted, for 30 s with that playlist
//    open: the session's watch, the player's time reports and kept places, and the engine.
//
// Usage: session_watch_bench [tracks] [playing seconds]
#include "playback/Player.h"
#include "playback/Session.h"
#include "platform/SilentRecording.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double processCpuSeconds()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The main thread alone: the session's checks, without the engine's own threads.
double mainThreadCpuSeconds()
{
    timespec now;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Times, in main-thread CPU, each run of the session's watch tick (its one-second timer): the
// check of the playlist file and of every track file, with nothing else of the loop around it.
class TimingApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    double tickCpu = 0;
    int ticks = 0;
    bool notify(QObject* receiver, QEvent* event) override
    {
        const auto* timer = qobject_cast<QTimer*>(receiver);
        if (event->type() != QEvent::Timer || !timer || timer->interval() != 1000)
            return QCoreApplication::notify(receiver, event);
        const double start = mainThreadCpuSeconds();
        const bool handled = QCoreApplication::notify(receiver, event);
        tickCpu += mainThreadCpuSeconds() - start;
        ++ticks;
        return handled;
    }
};

void age(const std::string& path)
{
    const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimes(path.c_str(), past);
}

void runFor(double seconds)
{
    QTimer::singleShot(std::chrono::milliseconds(static_cast<long>(seconds * 1000)), [] { QCoreApplication::exit(); });
    QCoreApplication::exec();
}

}

int main(int argc, char** argv)
{
    const int tracks = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double playingSeconds = argc > 2 ? std::atof(argv[2]) : 30;

    QTemporaryDir home(QDir::tempPath() + "/dorvale-bench-XXXXXX");
    ::setenv("DORVALE_PLAYER_HOME", home.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
    TimingApplication app(argc, argv);

    const std::string folder = home.path().toStdString();
    std::ofstream playlist(folder + "/long.yaml");
    playlist << "title: Long\ntracks:\n";
    for (int i = 0; i < tracks; ++i) {
        const std::string name = "track-" + std::to_string(i) + ".wav";
        // The first is long enough to play through the whole measurement.
        SilentRecording::write(folder + "/" + name, i == 0 ? playingSeconds + 30 : 0.05);
        age(folder + "/" + name);
        playlist << "  - " << name << "\n";
    }
    playlist.close();

    Session session(std::make_unique<Player>(Keeping::places, Sound::muted));
    session.open(folder + "/long.yaml");
    if (!session.playlist() || !session.missing().empty()) {
        std::fprintf(stderr, "the playlist did not open whole\n");
        return 1;
    }
    // The first checks measure every file's length; let that settle.
    runFor(4);

    const int seconds = 10;
    const double idleStart = processCpuSeconds();
    const double idleMainStart = mainThreadCpuSeconds();
    app.tickCpu = 0;
    app.ticks = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    runFor(seconds + 0.5);
    const double idleCpu = processCpuSeconds() - idleStart;
    const double idleMainCpu = mainThreadCpuSeconds() - idleMainStart;
    const double idleWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("tracks: %d\n", tracks);
    std::printf("one check of the track files: %.3f ms CPU (mean of %d watch ticks, idle)\n",
                app.tickCpu * 1000 / std::max(app.ticks, 1), app.ticks);
    std::printf("idle for %.1f s: main thread %.3f ms CPU per second, whole process %.3f ms per second\n", idleWall,
                idleMainCpu * 1000 / idleWall, idleCpu * 1000 / idleWall);

    session.player().play();
    const double playStart = processCpuSeconds();
    const auto playWallStart = std::chrono::steady_clock::now();
    runFor(playingSeconds);
    const double playCpu = processCpuSeconds() - playStart;
    const double playWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - playWallStart).count();
    std::printf("playing muted for %.1f s: %.3f s CPU, %.2f%% of one core (still playing: %s)\n", playWall, playCpu,
                100 * playCpu / playWall, session.player().isPlaying() ? "yes" : "no");
    return 0;
}
