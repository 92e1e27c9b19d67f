#pragma once

#include "platform/AudioEngine.h"
#include "platform/Sound.h"

#include <QTimer>

#include <atomic>
#include <cstdint>
#include <vector>

struct MpvLibrary;
struct mpv_handle;
struct mpv_event;

// The audio engine over libmpv (see AudioEngine for the contract).
//
// mpv runs its own threads; its wakeup callback only posts one queued call to the owner
// thread, which then drains every waiting event with mpv_wait_event(…, 0). mpv is never
// called from the callback. The process must use the C locale for LC_NUMERIC (libmpv refuses
// to start otherwise); the constructor sets it.
//
// libmpv is started with the first item loaded, not when the engine is made: a player that is
// only looked at never pays for it (see MpvLibrary). Until then pausing and the rate are only
// remembered, and applied when mpv starts.
//
// Muted, the engine uses mpv's null audio output in real time: nothing is heard and no sound
// device is needed, yet items play, end and report time as they would aloud.
class MpvAudioEngine final : public AudioEngine {
    Q_OBJECT

public:
    explicit MpvAudioEngine(Sound sound, QObject* parent = nullptr);
    ~MpvAudioEngine() override;

    // Starts libmpv unless it runs already; false when it could not be started (every item
    // then fails).
    bool isUsable() { return start(); }

    void load(const std::string& location, double startSeconds) override;
    void unload() override;
    void setTitle(const std::string& title) override;
    void play(double rate) override;
    void pause() override;
    void setRate(double rate) override;
    void seek(double seconds, SeekCompletion completion = { }) override;

    ItemStatus itemStatus() const override { return m_status; }
    std::optional<double> duration() const override { return m_duration; }
    bool isWaiting() const override { return m_isWaiting; }

    // The name mpv gives the sound server for the stream, as it makes it from its `title`
    // option; empty before mpv starts.
    std::string streamTitle() const;

private:
    struct Seek {
        std::uint64_t reply = 0;
        bool acknowledged = false;
        SeekCompletion completion;
    };

    bool start();
    static void wakeUp(void* context);
    void drain();
    void handle(const mpv_event& event);
    void propertyChanged(const char* name, bool value);
    // The item played to the end of its data: its end, or its failure when that came too soon.
    void reachedEnd();
    // Where a web item's sound stopped, when its data ran out well before its duration.
    std::optional<double> stoppedShortAt() const;
    // The item cannot be played on; `why` is said once, naming it.
    void fail(const QString& why);
    void sendSeek(double seconds, SeekCompletion completion);
    // Every seek asked for, held or sent, ends unfinished: the item it was for is gone.
    void abandonSeeks();
    // The seeks mpv has acknowledged are done; the others stay pending.
    void finishAcknowledgedSeeks();
    // Later, from the event loop: never inside the call that asked for the seek.
    void completeUnfinished(SeekCompletion completion);
    void setStatus(ItemStatus status);
    void updateWaiting();
    void updateTimers();
    void tick();
    void setPause(bool paused);

    bool m_muted;
    const MpvLibrary* m_lib = nullptr;
    mpv_handle* m_mpv = nullptr;
    bool m_tried = false;
    double m_rate = 1;
    std::atomic<bool> m_drainPosted{false};
    QTimer m_ticker;
    // Runs while mpv stands at the end of its data and has not paused (see updateTimers).
    QTimer m_endWatch;

    // What the last load asked for, to name it when it fails.
    std::string m_location;
    // The stream's name for the sound server (see setTitle).
    std::string m_title;
    // The playlist entry of our item, as loadfile named it; -1 without one.
    std::int64_t m_item = -1;
    // The entry mpv last said it started: later events without an id (file-loaded) are its.
    std::int64_t m_started = -1;
    ItemStatus m_status = ItemStatus::none;
    std::optional<double> m_duration;
    bool m_wantsPause = true;
    bool m_isPaused = true;
    bool m_endReported = false;
    bool m_pausedForCache = false;
    bool m_coreIdle = true;
    bool m_atEndOfData = false;
    bool m_isWaiting = false;
    bool m_waitingAnnounced = false;

    std::uint64_t m_nextReply = 1;
    std::vector<Seek> m_seeks;
    // A seek asked before the item was ready: done once it is.
    std::optional<double> m_heldSeek;
    std::vector<SeekCompletion> m_heldCompletions;
};
