// The cost of one time report: what the engine pays to read the position from libmpv, and
// what the player pays to take a report in (its checks, `time`, one observer told).
//
//   bench/time_report_bench [reports]
#include "platform/SilentRecording.h"
#include "playback/Player.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <sys/time.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

// An engine that does nothing but hand on the reports it is given.
class ReportingEngine final : public AudioEngine {
public:
    void load(const std::string&, double) override { }
    void unload() override { }
    void setTitle(const std::string&) override { }
    void play(double) override { }
    void pause() override { }
    void setRate(double) override { }
    void seek(double, SeekCompletion) override { }
    ItemStatus itemStatus() const override { return ItemStatus::ready; }
    std::optional<double> duration() const override { return std::nullopt; }
    bool isWaiting() const override { return false; }
    // This is the only member that acts: each call emits timeReported with the given seconds, as
    // an engine's report would.
    void report(double seconds) { emit timeReported(seconds); }
};

// Gives the average per item in nanoseconds; for example, 2 ms over 20000 items gives 100 ns. The
// count must not be zero, and both callers pass at least 1.
double nanosecondsEach(Clock::duration span, long count)
{
    return std::chrono::duration<double, std::nano>(span).count() / static_cast<double>(count);
}

}

int main(int argc, char** argv)
{
    // The player's home points at a temporary folder, which QTemporaryDir removes when main
    // returns.
    QTemporaryDir home(QDir::tempPath() + "/dorvale-bench-XXXXXX");
    ::setenv("DORVALE_PLAYER_HOME", home.path().toLocal8Bit().constData(), 1);
    QCoreApplication application(argc, argv);
    // The report count is at least 1 and defaults to 200000, so the division per report never
    // divides by zero.
    const long reports = argc > 1 ? std::max(1L, std::atol(argv[1])) : 200000;
    const std::string path = home.path().toStdString() + "/ten.wav";
    SilentRecording::write(path, 10);
    const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimes(path.c_str(), past);

    // 1. Reading time-pos from a playing libmpv.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    // Each option is split at its first '=' into the name and the value given to libmpv.
    for (const char* option : {"config=no", "vid=no", "vo=null", "ao=null", "mute=yes", "keep-open=always"}) {
        const std::string text(option);
        const auto equals = text.find('=');
        mpv_set_option_string(mpv, text.substr(0, equals).c_str(), text.substr(equals + 1).c_str());
    }
    mpv_initialize(mpv);
    const char* load[] = {"loadfile", path.c_str(), nullptr};
    mpv_command(mpv, load);
    double position = -1;
    // Polls every 5 ms, for up to 5 s, until time-pos can be read, meaning playback has begun. On
    // timeout the timed reads go ahead anyway.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &position) < 0 && Clock::now() < deadline)
        QThread::msleep(5);
    // There are at most 20000 reads, and fewer when fewer reports are asked for.
    const long reads = std::min(reports, 20000L);
    auto begin = Clock::now();
    double sum = 0;
    for (long i = 0; i < reads; ++i) {
        mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &position);
        // The sum is printed as the checksum, so every read's result is used.
        sum += position;
    }
    const double readCost = nanosecondsEach(Clock::now() - begin, reads);
    mpv_terminate_destroy(mpv);

    // 2. The player taking reports in while playing.
    auto engine = std::make_unique<ReportingEngine>();
    // The player takes ownership of the engine. This pointer stays valid as long as the player
    // lives and is how reports are fed in.
    ReportingEngine* raw = engine.get();
    Player player(Keeping::nothing, std::move(engine));
    long told = 0;
    // The count of timeChanged signals is printed as "told", showing how many reports reached an
    // observer.
    QObject::connect(&player, &Player::timeChanged, [&] { ++told; });
    Track track;
    track.id = "0.0";
    track.title = "ten";
    track.source = Source::file(path);
    // Playing the track puts the player in the state in which it takes reports, as during
    // playback.
    player.playFromTheStart(track);
    begin = Clock::now();
    for (long i = 1; i <= reports; ++i)
        raw->report(0.25 * static_cast<double>(i % 16));  // within the 5 s between keeps
    const double takeCost = nanosecondsEach(Clock::now() - begin, reports);

    std::printf("time report cost (%ld reads, %ld reports, checksum %.0f, told %ld)\n", reads, reports, sum, told);
    std::printf("%-48s %8.0f ns\n", "engine: read time-pos from libmpv (playing)", readCost);
    std::printf("%-48s %8.0f ns\n", "player: take a report in (one observer)", takeCost);
    // For example, a 500 ns read plus a 250 ns take costs 750 ns; four a second is 3 µs each
    // second, or 0.0003 % of one core.
    std::printf("%-48s %8.4f %% of one core\n", "at 4 reports a second", (readCost + takeCost) * 4 / 1e9 * 100);
    return 0;
}
