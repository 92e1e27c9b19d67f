#include "platform/MpvAudioEngine.h"

#include "platform/MpvLibrary.h"
#include "platform/PlatformLog.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>

namespace {

constexpr std::uint64_t propertyReply = 0;

// A web item whose sound stops more than this before its duration was cut off. No less: the
// player starts a track over from a place this close to its end, so a failure kept there would
// only have the whole track played again.
constexpr double stopsShortBySeconds = 3;

// How long after eof-reached mpv may take to pause at the end by itself: its output buffer
// (0.2 s, and the sound server's) plays out first.
constexpr int endGraceMilliseconds = 2000;

std::string number(double value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// A command given as separate strings, so a file name is never parsed or quoted.
int command(const MpvLibrary& lib, mpv_handle* mpv, std::initializer_list<const char*> words, mpv_node* result = nullptr)
{
    std::vector<const char*> arguments(words);
    arguments.push_back(nullptr);
    if (result) {
        std::vector<mpv_node> items(words.size());
        std::size_t i = 0;
        for (const char* word : words) {
            items[i].format = MPV_FORMAT_STRING;
            items[i].u.string = const_cast<char*>(word);
            ++i;
        }
        mpv_node_list list{static_cast<int>(items.size()), items.data(), nullptr};
        mpv_node node;
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        return lib.commandNode(mpv, &node, result);
    }
    return lib.command(mpv, arguments.data());
}

}

MpvAudioEngine::MpvAudioEngine(Sound sound, QObject* parent)
    : AudioEngine(parent), m_muted(sound == Sound::muted)
{
    // libmpv parses numbers with the C library and refuses to start under another LC_NUMERIC.
    std::setlocale(LC_NUMERIC, "C");

    m_ticker.setInterval(250);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &MpvAudioEngine::tick);
    m_endWatch.setSingleShot(true);
    m_endWatch.setInterval(endGraceMilliseconds);
    connect(&m_endWatch, &QTimer::timeout, this, [this] {
        // mpv stands at the end of its data but will not pause by itself: take it as paused there.
        setPause(true);
        reachedEnd();
    });
}

bool MpvAudioEngine::start()
{
    if (m_mpv)
        return true;
    if (m_tried)
        return false;
    m_tried = true;
    m_lib = MpvLibrary::get();
    if (!m_lib)
        return false;
    m_mpv = m_lib->create();
    if (!m_mpv)
        return false;
    // A player with no video output and no terminal has no use for mpv's built-in scripts (each
    // one a Lua state and a thread of its own) nor for auto-profiles, which run on every
    // property change.
    // The sound server names the stream by mpv's expanded `title` ("<file> - mpv" by default); it
    // is the track's title, taken as it is (a forced media title is never expanded).
    const std::array<std::pair<const char*, const char*>, 21> options{{
        {"config", "no"},
        {"terminal", "no"},
        {"load-scripts", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"vid", "no"},
        {"vo", "null"},
        {"idle", "yes"},
        {"keep-open", "always"},
        {"hr-seek", "yes"},
        {"audio-pitch-correction", "yes"},
        {"audio-client-name", "dorvale-player"},
        {"title", "${media-title}"},
        {"force-media-title", m_title.c_str()},
        {"pause", m_wantsPause ? "yes" : "no"},
        {"mute", m_muted ? "yes" : "no"},
        {"ao", m_muted ? "null" : ""},
    }};
    for (const auto& [name, value] : options)
        if (*value)
            m_lib->setOptionString(m_mpv, name, value);
    if (m_lib->initialize(m_mpv) < 0) {
        m_lib->terminateDestroy(m_mpv);
        m_mpv = nullptr;
        return false;
    }
    for (const char* name : {"pause", "paused-for-cache", "core-idle", "eof-reached"})
        m_lib->observeProperty(m_mpv, propertyReply, name, MPV_FORMAT_FLAG);
    m_lib->setWakeupCallback(m_mpv, &MpvAudioEngine::wakeUp, this);
    double speed = m_rate;
    m_lib->setProperty(m_mpv, "speed", MPV_FORMAT_DOUBLE, &speed);
    return true;
}

MpvAudioEngine::~MpvAudioEngine()
{
    if (!m_mpv)
        return;
    // After this returns no callback runs any more, so none can post to a dead object.
    m_lib->setWakeupCallback(m_mpv, nullptr, nullptr);
    m_lib->terminateDestroy(m_mpv);
}

void MpvAudioEngine::wakeUp(void* context)
{
    auto* engine = static_cast<MpvAudioEngine*>(context);
    if (engine->m_drainPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(engine, &MpvAudioEngine::drain, Qt::QueuedConnection);
}

void MpvAudioEngine::drain()
{
    m_drainPosted = false;
    while (m_mpv) {
        const mpv_event* event = m_lib->waitEvent(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handle(*event);
    }
}

void MpvAudioEngine::handle(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        m_started = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED: {
        if (m_started != m_item || m_status != ItemStatus::loading)
            break;
        double seconds = 0;
        if (m_lib->getProperty(m_mpv, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0 && std::isfinite(seconds) &&
            seconds > 0)
            m_duration = seconds;
        if (m_heldSeek) {
            const double target = *m_heldSeek;
            m_heldSeek.reset();
            auto completions = std::move(m_heldCompletions);
            m_heldCompletions.clear();
            sendSeek(target, [completions = std::move(completions)](bool finished) {
                for (const auto& completion : completions)
                    if (completion)
                        completion(finished);
            });
        }
        setStatus(ItemStatus::ready);
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end->playlist_entry_id != m_item)
            break;
        if (end->reason == MPV_END_FILE_REASON_REDIRECT && end->playlist_insert_id > 0) {
            // A stream playlist was opened in its entries' place: follow the first of them.
            m_item = end->playlist_insert_id;
            break;
        }
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            fail(QString::fromUtf8(m_lib->errorString(end->error)));
        else if (end->reason == MPV_END_FILE_REASON_EOF && m_status == ItemStatus::loading)
            fail(QStringLiteral("it ended before it began"));
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_started == m_item)
            finishAcknowledgedSeeks();
        break;
    case MPV_EVENT_COMMAND_REPLY:
        for (auto each = m_seeks.begin(); each != m_seeks.end(); ++each) {
            if (each->reply != event.reply_userdata)
                continue;
            if (event.error < 0) {
                completeUnfinished(std::move(each->completion));
                m_seeks.erase(each);
            } else {
                each->acknowledged = true;
            }
            break;
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (property->format == MPV_FORMAT_FLAG)
            propertyChanged(property->name, *static_cast<const int*>(property->data) != 0);
        break;
    }
    default:
        break;
    }
}

void MpvAudioEngine::propertyChanged(const char* name, bool value)
{
    const std::string_view property(name);
    if (property == "pause") {
        m_isPaused = value;
        // mpv pauses by itself only at the end of an item (keep-open), once the output has
        // played out the last of the audio. eof-reached alone comes while the end is still in
        // the output's buffer, and would cut off every track's last fraction of a second.
        if (value && !m_wantsPause && !m_endReported && m_status == ItemStatus::ready && m_started == m_item) {
            int atEnd = 0;
            if (m_lib->getProperty(m_mpv, "eof-reached", MPV_FORMAT_FLAG, &atEnd) >= 0 && atEnd) {
                m_wantsPause = true;
                reachedEnd();
                return;
            }
        }
    } else if (property == "paused-for-cache") {
        m_pausedForCache = value;
    } else if (property == "core-idle") {
        m_coreIdle = value;
    } else if (property == "eof-reached") {
        m_atEndOfData = value;
    }
    updateWaiting();
    updateTimers();
}

void MpvAudioEngine::reachedEnd()
{
    if (const auto stopped = stoppedShortAt()) {
        // The player keeps the place where the sound stopped, to go on from there.
        emit timeReported(*stopped);
        fail(QStringLiteral("its stream stopped at %1 s of %2 s").arg(*stopped, 0, 'f', 1).arg(*m_duration, 0, 'f', 1));
        return;
    }
    m_endReported = true;
    updateTimers();
    updateWaiting();
    emit itemEnded();
}

std::optional<double> MpvAudioEngine::stoppedShortAt() const
{
    // libmpv takes the end of a stream's data for the end of the item: a server that stops
    // sending (once libavformat's retries, about 11 s, are spent) ends the item as a whole one
    // ends, with no error and the same eof-reached. Only the item's duration, which an item of
    // known length has from its headers or its size, tells the two apart. A live stream has
    // none, and a local file's data is all there.
    if (!m_duration)
        return std::nullopt;
    int viaNetwork = 0;
    if (m_lib->getProperty(m_mpv, "demuxer-via-network", MPV_FORMAT_FLAG, &viaNetwork) < 0 || !viaNetwork)
        return std::nullopt;
    double at = 0;
    if (m_lib->getProperty(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &at) < 0 || !std::isfinite(at))
        return std::nullopt;
    if (*m_duration - at <= stopsShortBySeconds)
        return std::nullopt;
    // A duration libavformat estimated from the bit rate (a variable-rate mp3 without a header
    // that gives its length, an AAC stream) can be too long: a stream read to its last bytes
    // has ended, whatever the estimate said. The bytes left unread are held to the same 3 s, at
    // the stream's mean byte rate.
    std::int64_t read = 0;
    std::int64_t size = 0;
    if (m_lib->getProperty(m_mpv, "stream-pos", MPV_FORMAT_INT64, &read) >= 0 &&
        m_lib->getProperty(m_mpv, "stream-end", MPV_FORMAT_INT64, &size) >= 0 && read > 0 && read <= size &&
        double(size - read) / double(size) * *m_duration <= stopsShortBySeconds)
        return std::nullopt;
    return at;
}

void MpvAudioEngine::fail(const QString& why)
{
    // The player shows the track as failed; why is said only here.
    if (m_status != ItemStatus::failed)
        qCWarning(engineLog).noquote() << "libmpv could not play" << QString::fromStdString(m_location) << "-" << why;
    abandonSeeks();
    setStatus(ItemStatus::failed);
}

void MpvAudioEngine::updateWaiting()
{
    const bool waiting = m_item >= 0 && m_status != ItemStatus::failed && !m_wantsPause && !m_endReported &&
                         (m_pausedForCache || m_coreIdle || m_status == ItemStatus::loading);
    if (waiting == m_isWaiting)
        return;
    m_isWaiting = waiting;
    // Told from the event loop, never from inside a call; one announcement covers every flip
    // before it, and the listener reads isWaiting() as it is then.
    if (m_waitingAnnounced)
        return;
    m_waitingAnnounced = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_waitingAnnounced = false;
            emit waitingChanged();
        },
        Qt::QueuedConnection);
}

void MpvAudioEngine::updateTimers()
{
    const bool playing = m_status == ItemStatus::ready && !m_wantsPause && !m_isPaused && !m_endReported;
    if (playing && !m_ticker.isActive())
        m_ticker.start();
    else if (!playing && m_ticker.isActive())
        m_ticker.stop();
    // mpv pauses at the end once the output has played out the last audio, within a fraction of
    // a second of eof-reached. After an underrun at the end of a stream's data (the sound stopped
    // while it waited, then the data ended) it may never pause: the end is then taken here.
    const bool atEnd = playing && m_atEndOfData && m_started == m_item;
    if (atEnd && !m_endWatch.isActive())
        m_endWatch.start();
    else if (!atEnd)
        m_endWatch.stop();
}

void MpvAudioEngine::tick()
{
    double seconds = 0;
    if (m_mpv && m_lib->getProperty(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) >= 0)
        emit timeReported(seconds);
}

void MpvAudioEngine::setStatus(ItemStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    updateWaiting();
    updateTimers();
    emit itemStatusChanged();
}

void MpvAudioEngine::setPause(bool paused)
{
    m_wantsPause = paused;
    if (m_mpv) {
        int flag = paused ? 1 : 0;
        m_lib->setProperty(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
    }
    updateWaiting();
    updateTimers();
}

void MpvAudioEngine::load(const std::string& location, double startSeconds)
{
    abandonSeeks();
    m_duration.reset();
    m_endReported = false;
    m_atEndOfData = false;
    m_status = ItemStatus::loading;
    m_item = -1;
    m_location = location;

    if (start()) {
        const std::string start = "start=" + number(std::isfinite(startSeconds) && startSeconds > 0 ? startSeconds : 0);
        mpv_node result;
        const int loaded = command(*m_lib, m_mpv, {"loadfile", location.c_str(), "replace", start.c_str()}, &result);
        if (loaded < 0)
            qCWarning(engineLog).noquote() << "libmpv refused to load" << QString::fromStdString(location) << "-"
                                           << m_lib->errorString(loaded);
        if (loaded >= 0) {
            if (result.format == MPV_FORMAT_NODE_MAP) {
                for (int i = 0; i < result.u.list->num; ++i) {
                    if (std::string_view(result.u.list->keys[i]) == "playlist_entry_id" &&
                        result.u.list->values[i].format == MPV_FORMAT_INT64)
                        m_item = result.u.list->values[i].u.int64;
                }
            }
            m_lib->freeNodeContents(&result);
        }
    }
    updateWaiting();
    updateTimers();
    if (m_item < 0) {
        // Told later, as every report is, never from inside load().
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_item < 0 && m_status == ItemStatus::loading)
                    setStatus(ItemStatus::failed);
            },
            Qt::QueuedConnection);
    }
}

void MpvAudioEngine::unload()
{
    abandonSeeks();
    m_item = -1;
    m_duration.reset();
    m_endReported = false;
    m_atEndOfData = false;
    if (m_mpv)
        command(*m_lib, m_mpv, {"stop"});
    m_status = ItemStatus::none;
    updateWaiting();
    updateTimers();
}

void MpvAudioEngine::setTitle(const std::string& title)
{
    m_title = title;
    if (!m_mpv)
        return;
    const char* text = m_title.c_str();
    m_lib->setProperty(m_mpv, "force-media-title", MPV_FORMAT_STRING, &text);
}

std::string MpvAudioEngine::streamTitle() const
{
    if (!m_mpv)
        return { };
    // What mpv hands the audio output: its `title` option, expanded.
    std::string title;
    mpv_node option;
    if (m_lib->getProperty(m_mpv, "title", MPV_FORMAT_NODE, &option) < 0)
        return title;
    if (option.format == MPV_FORMAT_STRING) {
        mpv_node expanded;
        if (command(*m_lib, m_mpv, {"expand-text", option.u.string}, &expanded) >= 0) {
            if (expanded.format == MPV_FORMAT_STRING)
                title = expanded.u.string;
            m_lib->freeNodeContents(&expanded);
        }
    }
    m_lib->freeNodeContents(&option);
    return title;
}

void MpvAudioEngine::play(double rate)
{
    setRate(rate);
    m_endReported = false;
    setPause(false);
}

void MpvAudioEngine::pause()
{
    setPause(true);
}

void MpvAudioEngine::setRate(double rate)
{
    m_rate = clampedRate(rate);
    if (!m_mpv)
        return;
    double speed = m_rate;
    m_lib->setProperty(m_mpv, "speed", MPV_FORMAT_DOUBLE, &speed);
}

void MpvAudioEngine::seek(double seconds, SeekCompletion completion)
{
    const double target = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (m_item < 0 || m_status == ItemStatus::failed || !m_mpv) {
        completeUnfinished(std::move(completion));
        return;
    }
    m_endReported = false;
    if (m_status == ItemStatus::loading) {
        m_heldSeek = target;
        m_heldCompletions.push_back(std::move(completion));
        return;
    }
    sendSeek(target, std::move(completion));
}

void MpvAudioEngine::sendSeek(double seconds, SeekCompletion completion)
{
    const std::uint64_t reply = m_nextReply++;
    const std::string target = number(seconds);
    const char* words[] = {"seek", target.c_str(), "absolute+exact", nullptr};
    if (m_lib->commandAsync(m_mpv, reply, words) < 0) {
        completeUnfinished(std::move(completion));
        return;
    }
    m_seeks.push_back(Seek{.reply = reply, .completion = std::move(completion)});
}

void MpvAudioEngine::abandonSeeks()
{
    m_heldSeek.reset();
    for (auto& completion : m_heldCompletions)
        completeUnfinished(std::move(completion));
    m_heldCompletions.clear();
    for (auto& seek : m_seeks)
        completeUnfinished(std::move(seek.completion));
    m_seeks.clear();
}

void MpvAudioEngine::finishAcknowledgedSeeks()
{
    // Taken out first: a completion may well ask for the next seek.
    std::vector<Seek> pending = std::move(m_seeks);
    m_seeks.clear();
    std::vector<SeekCompletion> done;
    for (auto& seek : pending) {
        if (seek.acknowledged)
            done.push_back(std::move(seek.completion));
        else
            m_seeks.push_back(std::move(seek));
    }
    for (const auto& completion : done)
        if (completion)
            completion(true);
}

void MpvAudioEngine::completeUnfinished(SeekCompletion completion)
{
    if (!completion)
        return;
    QMetaObject::invokeMethod(this, [completion = std::move(completion)] { completion(false); }, Qt::QueuedConnection);
}
