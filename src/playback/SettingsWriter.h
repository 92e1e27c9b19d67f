#pragma once

#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <map>
#include <optional>
#include <string>

// The one writer of the settings store in a process, behind `Home::keep` and `Home::keepPending`.
// A value it could not write (the store's lock in the way, its folder or file that cannot be
// made) stays pending, the newest one of each setting, and every pending value is written at the
// first chance: with the next change, by a retry every few seconds while any is pending, and at
// quit. The file stays in QSettings' own format. Main thread only.
class SettingsWriter {
public:
    // How long the first try of a write waits for the store's lock. A writer holds it for a few
    // milliseconds; one that stays longer is a lock of another host (QLockFile counts it stale
    // once it is 30 s old), a torn lock that a live process still holds, or something in the way
    // that cannot be removed at all (a folder, a dangling link).
    static constexpr std::chrono::milliseconds lockPatience{500};
    // How often what is pending is tried again, each time without waiting for the lock.
    static constexpr std::chrono::seconds retryInterval{2};

    // The process's one writer, made at first use and never destroyed: its timer must not
    // outlive the application object, and the app ends without destroying anything.
    static SettingsWriter& shared();

    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Writes the setting, and every one still pending, at once. The first try waits up to
    // `lockPatience` for the lock; once a try has failed, the tries that follow do not wait at
    // all until one gets through. Nothing when everything was written; else why not, a sentence
    // naming the file, and the value is pending.
    [[nodiscard]] std::optional<std::string> keep(const QString& key, const QVariant& value);

    // Writes what is pending, waiting for the lock as a first try does. Nothing when nothing was
    // pending or it was written; else why not.
    [[nodiscard]] std::optional<std::string> keepPending();

    bool hasPending() const { return !m_pending.empty(); }

private:
    SettingsWriter();

    std::optional<std::string> write(std::chrono::milliseconds patience);
    void retry();

    // The newest value of each setting not written yet.
    std::map<QString, QVariant> m_pending;
    // The last try failed: the lock is taken to be still in the way.
    bool m_blocked = false;
    QTimer m_retry;
};
