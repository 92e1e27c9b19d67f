#pragma once

#include "platform/NowPlaying.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>

class MprisPlayerAdaptor;
class QDBusObjectPath;

// The player's media controls as an MPRIS 2 media player on the session bus: the object
// /org/mpris/MediaPlayer2 with the root and Player interfaces (MprisRootAdaptor,
// MprisPlayerAdaptor), under the name org.mpris.MediaPlayer2.dorvale_player, or that name with
// ".instance<pid>" when another process holds it.
//
// QtDBus calls the adaptors on the thread this object lives on (the main thread). A command is
// answered when its slot returns, so each action is posted to run after that, on the same thread.
class MprisService final : public QObject, public NowPlaying {
    Q_OBJECT

public:
    static const QString busName;
    static const QString objectPath;

    // Null when the bus does not answer or the object or every name is taken.
    static std::unique_ptr<MprisService> registerOn(QDBusConnection bus, Position position);
    ~MprisService() override;

    // The name this player holds on the bus.
    const QString& name() const { return m_name; }

    // NowPlaying
    void answer(Command command, Action action) override;
    void answerSkip(SeekAction skipBy) override;
    void answerPosition(SeekAction seekTo) override;
    void show(const Info& info, State state) override;
    void clear(double rate) override;
    void seeked(double seconds) override;

    // Read by the Player interface.
    QVariantMap metadata() const;
    QString playbackStatus() const;
    double rate() const { return m_rate; }
    qlonglong position() const;

    // Sent by the root and Player interfaces.
    void command(Command command);
    void skip(qlonglong offsetMicroseconds);
    void setPosition(const QDBusObjectPath& trackId, qlonglong positionMicroseconds);
    void raise();
    void quit();

private:
    MprisService(QDBusConnection bus, Position position);
    // Runs `action` later on this object's thread, unless this object is gone by then.
    void later(Action action);
    void publish(const std::optional<Info>& info, std::optional<State> state, double rate);
    QString trackId() const;
    // The current track's length in microseconds, when it is known.
    std::optional<qlonglong> lengthShown() const;

    QDBusConnection m_bus;
    QString m_name;
    MprisPlayerAdaptor* m_player = nullptr;
    Position m_position;
    std::map<Command, Action> m_actions;
    SeekAction m_skipBy;
    SeekAction m_seekTo;
    // What the controls were last told; nothing when no track is current (stopped).
    std::optional<Info> m_info;
    State m_state = State::paused;
    double m_rate = 1;
};
