/*
 * Publishes the player's state as an MPRIS player on a D-Bus connection and turns incoming D-Bus
 * calls into the actions the player registered. registerOn exports the object before claiming a
 * name, trying the plain name and then a per-process one. The destructor undoes both only when a
 * name was won. Incoming commands, skips and seeks are queued through later(), so they run after
 * the D-Bus call has returned. show and clear both go through publish, which compares the new
 * track, status and rate with what was last told and sends one PropertiesChanged signal carrying
 * only what differs.
 */
#include "platform/MprisService.h"


#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisRootAdaptor.h"
#include "platform/PlatformLog.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaObject>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Rounds to the nearest microsecond; NaN, infinities, zero and negatives give 0. For example,
// 2.5000004 s gives 2500000.
qlonglong microseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return static_cast<qlonglong>(std::llround(seconds * 1e6));
}

// Two values count as the same when both are empty, or when both hold equal key, title, album and
// length; a change only in other fields sends no Metadata update.
bool sameShown(const std::optional<NowPlaying::Info>& a, const std::optional<NowPlaying::Info>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->key == b->key && a->title == b->title && a->album == b->album && a->lengthSeconds == b->lengthSeconds;
}

}

const QString MprisService::busName = QStringLiteral("org.mpris.MediaPlayer2.dorvale_player");
const QString MprisService::objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

MprisService::MprisService(QDBusConnection bus, Position position)
    : m_bus(std::move(bus)), m_position(std::move(position))
{
    // Each adaptor takes this object as its parent, so it is deleted with it; registerObject with
    // ExportAdaptors exports both interfaces.
    new MprisRootAdaptor(this);
    m_player = new MprisPlayerAdaptor(this);
}

std::unique_ptr<MprisService> MprisService::registerOn(QDBusConnection bus, Position position)
{
    // No session bus is an ordinary headless start, not a failure.
    if (!bus.isConnected()) {
        qCDebug(mprisLog) << "No session bus: no media controls." << bus.lastError().message();
        return nullptr;
    }
    std::unique_ptr<MprisService> service(new MprisService(bus, std::move(position)));
    // The object first, so that whoever sees the name appear finds the player behind it.
    if (!bus.registerObject(objectPath, service.get(), QDBusConnection::ExportAdaptors)) {
        qCWarning(mprisLog).noquote() << "The media controls could not start: the object" << objectPath
                                      << "could not be registered -" << bus.lastError().message();
        return nullptr;
    }
    QString refusal;
    // Tries the shared name first, then that name plus ".instance1234" for pid 1234. The first
    // name accepted is kept, and refusal holds the last error for the warning.
    for (const QString& name : {busName, busName + QStringLiteral(".instance") + QString::number(::getpid())}) {
        if (bus.registerService(name)) {
            service->m_name = name;
            return service;
        }
        refusal = bus.lastError().message();
    }
    qCWarning(mprisLog).noquote() << "The media controls could not start: the bus gave no name" << busName << "-" << refusal;
    // No name was won, so the exported object is withdrawn here; the destructor will not do it
    // because m_name is still empty.
    bus.unregisterObject(objectPath);
    return nullptr;
}

MprisService::~MprisService()
{
    // An empty m_name means registerOn failed and already cleaned up, so nothing is unregistered
    // twice.
    if (!m_name.isEmpty()) {
        m_bus.unregisterService(m_name);
        m_bus.unregisterObject(objectPath);
    }
}

void MprisService::answer(Command command, Action action)
{
    // A later answer for the same command replaces the earlier one.
    m_actions[command] = std::move(action);
}

void MprisService::answerSkip(SeekAction skipBy)
{
    m_skipBy = std::move(skipBy);
}

void MprisService::answerPosition(SeekAction seekTo)
{
    m_seekTo = std::move(seekTo);
}

void MprisService::later(Action action)
{
    // An empty action is dropped. Qt discards a queued functor whose context object is destroyed
    // before it runs.
    if (action)
        QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void MprisService::command(Command command)
{
    // Commands with no registered action are ignored.
    if (const auto found = m_actions.find(command); found != m_actions.end())
        later(found->second);
}

void MprisService::skip(qlonglong offsetMicroseconds)
{
    if (!m_skipBy)
        return;
    // The D-Bus offset is in microseconds, so -5000000 becomes a skip of -5.0 s. The callback is
    // copied into the lambda, so a later answerSkip does not alter a skip already queued.
    const double seconds = static_cast<double>(offsetMicroseconds) / 1e6;
    later([skipBy = m_skipBy, seconds] { skipBy(seconds); });
}

void MprisService::setPosition(const QDBusObjectPath& track, qlonglong positionMicroseconds)
{
    // A position meant for a track that is no longer shown (a slider let go just as the track
    // changed) is stale: it must not move the new track.
    if (!m_seekTo || !m_info || track.path() != trackId())
        return;
    // A position outside the track shown does nothing, as MPRIS has it: through the player's own
    // clamp, one past the end would end the track, mark it heard and start the next. Where the
    // length is not known yet, that clamp is all there is.
    if (positionMicroseconds < 0)
        return;
    // A position equal to the length is accepted. With a length of 180000000, a position of
    // 180000000 passes but 180000001 is dropped.
    if (const auto length = lengthShown(); length && positionMicroseconds > *length)
        return;
    const double seconds = static_cast<double>(positionMicroseconds) / 1e6;
    later([seekTo = m_seekTo, seconds] { seekTo(seconds); });
}

void MprisService::raise()
{
    later([] { NowPlaying::runRaise(); });
}

void MprisService::quit()
{
    later([] { NowPlaying::runQuit(); });
}

void MprisService::show(const Info& info, State state)
{
    // The rate travels inside Info; clear passes its own because it has no Info.
    publish(info, state, info.rate);
}

void MprisService::clear(double rate)
{
    // With no state given, m_state keeps its old value; "Stopped" comes from m_info being empty.
    publish(std::nullopt, std::nullopt, rate);
}

void MprisService::publish(const std::optional<Info>& info, std::optional<State> state, double rate)
{
    // The status is derived from m_info and m_state rather than stored, so it must be read before
    // they change.
    const QString statusBefore = playbackStatus();
    const bool metadataChanged = !sameShown(m_info, info);
    const bool rateChanged = rate != m_rate;
    m_info = info;
    if (state)
        m_state = *state;
    m_rate = rate;

    // QtDBus sends no PropertiesChanged of its own: the controls learn of each change here.
    QVariantMap changed;
    if (metadataChanged)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (playbackStatus() != statusBefore)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    if (rateChanged)
        changed.insert(QStringLiteral("Rate"), m_rate);
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    // The arguments are the interface name, the changed properties with their values, and an empty
    // list of invalidated names.
    signal << playerInterface << changed << QStringList();
    m_bus.send(signal);
}

void MprisService::seeked(double seconds)
{
    // Seeked is signalled only while a track is shown.
    if (m_info)
        emit m_player->Seeked(microseconds(seconds));
}

QString MprisService::trackId() const
{
    if (!m_info)
        return {};
    // A track's id is a D-Bus object path; the source key is any text, so it is hashed (FNV-1a).
    std::uint64_t hash = 14695981039346656037ull;
    // Each byte is XORed in and then multiplied by the prime, wrapping at 64 bits. The same key
    // always yields the same path, which setPosition relies on to tell a stale request from a
    // current one.
    for (const unsigned char byte : m_info->key) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    char digits[17];
    // The 16 zero-padded hex digits and the terminator fill the 17-byte buffer exactly; a hash of
    // 0xab gives "00000000000000ab".
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return QStringLiteral("/org/dorvale_player/track/t") + QLatin1String(digits);
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    if (!m_info)
        return map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    map.insert(QStringLiteral("xesam:title"), QString::fromStdString(m_info->title));
    if (m_info->album)
        map.insert(QStringLiteral("xesam:album"), QString::fromStdString(*m_info->album));
    // The length is left out when it is unknown, negative or not finite.
    if (const auto length = lengthShown())
        map.insert(QStringLiteral("mpris:length"), *length);
    return map;
}

std::optional<qlonglong> MprisService::lengthShown() const
{
    if (!m_info || !m_info->lengthSeconds || !std::isfinite(*m_info->lengthSeconds) || *m_info->lengthSeconds < 0)
        return std::nullopt;
    return microseconds(*m_info->lengthSeconds);
}

QString MprisService::playbackStatus() const
{
    if (!m_info)
        return QStringLiteral("Stopped");
    // A shown track is reported as Paused in every state other than playing.
    return m_state == State::playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

qlonglong MprisService::position() const
{
    // Without a track or a position callback, the position reads 0.
    if (!m_info || !m_position)
        return 0;
    return microseconds(m_position());
}
