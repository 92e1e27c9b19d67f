#include "playback/SettingsWriter.h"

#include "platform/FolderMaker.h"
#include "playback/Home.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>

#include <cstring>

namespace {

// A process killed after it made the lock and before it wrote its name into it leaves the lock
// empty, and a lock without a holder's name counts as stale only after 30 s: every write would be
// given up for that long. Such a lock is removed at once, unless a live holder keeps it
// (QLockFile's own check).
void removeTornLock(QLockFile& lock, const QString& path)
{
    qint64 holder = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&holder, &host, &application) && QFile::exists(path))
        lock.removeStaleLockFile();
}

std::string lockTrouble(const QLockFile& lock, const std::string& path)
{
    if (lock.error() == QLockFile::PermissionError)
        return "its lock file " + path + " could not be made: permission denied";
    if (lock.error() != QLockFile::LockFailedError)
        return "its lock file " + path + " could not be made";
    qint64 holder = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&holder, &host, &application))
        return "its lock file " + path + " is in the way and could not be removed";
    return "its lock file " + path + " is held by process " + std::to_string(holder)
           + (host.isEmpty() ? std::string() : " on " + host.toStdString());
}

}

SettingsWriter& SettingsWriter::shared()
{
    static SettingsWriter* const writer = new SettingsWriter;
    return *writer;
}

SettingsWriter::SettingsWriter()
{
    m_retry.setInterval(retryInterval);
    QObject::connect(&m_retry, &QTimer::timeout, &m_retry, [this] { retry(); });
}

std::optional<std::string> SettingsWriter::keep(const QString& key, const QVariant& value)
{
    m_pending[key] = value;
    return write(m_blocked ? std::chrono::milliseconds(0) : lockPatience);
}

std::optional<std::string> SettingsWriter::keepPending()
{
    if (m_pending.empty())
        return std::nullopt;
    return write(lockPatience);
}

void SettingsWriter::retry()
{
    // Without waiting: a lock still in the way must not hold the window up every few seconds.
    (void)write(std::chrono::milliseconds(0));
}

std::optional<std::string> SettingsWriter::write(std::chrono::milliseconds patience)
{
    const std::string path = Home::settingsFile();
    const auto failed = [&](const std::string& why) -> std::optional<std::string> {
        m_blocked = true;
        if (!m_retry.isActive())
            m_retry.start();
        return "the settings file " + path + " could not be written" + (why.empty() ? "" : " (" + why + ")") + ".";
    };
    // The lock goes beside the file: its folder must be there first.
    if (const int error = FolderMaker::makePrivate(path.substr(0, path.rfind('/'))); error != 0)
        return failed(std::string("its folder could not be made: ") + std::strerror(error));

    const QString file = QFile::decodeName(path.c_str());
    const QString lockPath = file + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    removeTornLock(lock, lockPath);
    if (!lock.tryLock(static_cast<int>(patience.count())))
        return failed(lockTrouble(lock, path + ".lock"));

    QSettings settings(file, QSettings::IniFormat);
    for (const auto& [key, value] : m_pending)
        settings.setValue(key, value);
    // QSettings takes this same lock as it writes, and waits for it without end. It is let go only
    // now, once it is known to be ours to take: the sync finds it free unless another writer took
    // it in these few microseconds, and a writer holds it for milliseconds.
    lock.unlock();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return failed({});
    m_pending.clear();
    m_blocked = false;
    m_retry.stop();
    return std::nullopt;
}
