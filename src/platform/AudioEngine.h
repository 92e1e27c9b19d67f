#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <string>

/**
 * The audio engine the player drives: one item (one recording) at a time, played, paused,
 * moved within and watched. This is the whole of what the player asks of a playback library;
 * MpvAudioEngine gives it over libmpv, and tests give it with a fake.
 *
 * Threads
 * -------
 * An engine belongs to the thread that created it (the main thread in the app) and is used
 * only there. Every signal is emitted on that thread, from its event loop: never from inside
 * one of the calls below, so a caller never re-enters itself. Work the library does on other
 * threads reaches the owner only as queued calls. The engine may be called from inside its
 * own signals, but not destroyed there (use deleteLater()); its owner destroys it, and with
 * it every report still on its way.
 *
 * Items and their identity
 * ------------------------
 * load() replaces the item; from then on the engine reports only on the new item. A report of
 * the old item that was still on its way (its end, its failure, a time) is dropped, so an old
 * recording's end can never mark the new one as played. unload() leaves the engine with no
 * item; it then reports nothing until the next load().
 *
 * Status of an item
 * -----------------
 * itemStatus() is `loading` right after load(), then becomes `ready` (the recording was
 * opened; duration() may now be known) or `failed` (it could not be opened or decoded), each
 * once per item, announced by itemStatusChanged(). A ready item may still fail later (see End
 * of an item). It is `none` without an item.
 *
 * Playing
 * -------
 * play() starts at once at the given rate, without waiting to buffer first; when data is
 * missing, isWaiting() becomes true and waitingChanged() is emitted (and again when it clears).
 * The pause state outlasts load(): an engine that was paused loads the next item paused.
 *
 * End of an item
 * --------------
 * When the item has played to its end, the engine pauses by itself and keeps the item, then
 * emits itemEnded() once. It comes after the last of the audio has been heard, never while
 * the end is still in the output's buffer. It comes again only after the item played on
 * (a play() or a seek() after the end).
 *
 * A web item whose data stops well before its known duration (the server went away, or the
 * network failed for longer than the engine keeps trying) has not played to its end: the
 * engine pauses by itself, reports the time where the sound stopped, then the item becomes
 * `failed` instead. An item whose duration is not known (a live stream) ends where its data
 * does; so does every local file.
 *
 * Seeking
 * -------
 * seek() is exact (it lands on the asked time, not a nearby key frame). Its completion is
 * called exactly once, later, on the owner thread: with `true` when the engine plays or stands
 * at the target, with `false` when the seek was superseded by load(), unload() or a failure
 * of the item. Seeks asked in quick succession may complete together. A seek asked before
 * the item is ready is held and done as soon as it is. An engine destroyed with seeks in
 * flight drops their completions uncalled.
 *
 * Time reports
 * ------------
 * While an item plays (not paused, not at its end), timeReported() comes every 0.25 s with the
 * position in seconds. Nothing comes while paused or without an item.
 *
 * Title
 * -----
 * setTitle() names what plays to the system's sound server: a desktop mixer shows the app's
 * stream by that name. The title stays until the next setTitle(), across loads.
 *
 * Rate
 * ----
 * setRate() takes effect at once when playing and is the rate of every later play(); it never
 * starts playback. Rates are clamped to what the engine can play (see minimumRate and
 * maximumRate); a NaN counts as 1. Pitch is kept whatever the rate.
 */
class AudioEngine : public QObject {
    Q_OBJECT

public:
    enum class ItemStatus { none, loading, ready, failed };

    static constexpr double minimumRate = 0.01;
    static constexpr double maximumRate = 100;

    using SeekCompletion = std::function<void(bool finished)>;

    explicit AudioEngine(QObject* parent = nullptr) : QObject(parent) { }
    ~AudioEngine() override = default;

    // `location` is an absolute file path or a web address. The item starts at `startSeconds`
    // (0 or less: its beginning). Does not change the pause state.
    virtual void load(const std::string& location, double startSeconds) = 0;
    virtual void unload() = 0;
    virtual void setTitle(const std::string& title) = 0;

    virtual void play(double rate) = 0;
    virtual void pause() = 0;
    virtual void setRate(double rate) = 0;

    virtual void seek(double seconds, SeekCompletion completion = { }) = 0;

    virtual ItemStatus itemStatus() const = 0;
    // The item's duration in seconds when it is ready and the recording tells a finite one.
    virtual std::optional<double> duration() const = 0;
    // Asked to play, but waiting for data.
    virtual bool isWaiting() const = 0;

    // The rate an engine really plays at when asked for `rate`.
    static double clampedRate(double rate);

signals:
    void timeReported(double seconds);
    void itemEnded();
    void itemStatusChanged();
    void waitingChanged();
};
