#include "playback/Home.h"

#include "platform/FolderMaker.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>

#include <cstdlib>
#include <cstring>

namespace {

// How long a write waits for the store's lock. A writer holds it for a few milliseconds; one
// that stays longer is a lock of another host (QLockFile counts it stale once it is 30 s old, so
// a later change gets through), a torn lock that a live process still holds, or something in the
// way that cannot be removed at all (a folder, a dangling link).
constexpr int lockPatienceMs = 500;

std::string configFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

std::string settingsPath()
{
    return Home::testFolder() ? Home::folder() + "/settings.conf" : configFolder() + "/dorvale-player/settings.conf";
}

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

namespace Home {

// "speed" is written as a float and read back through QVariant::toFloat; "recentPlaylists" as a
// list of texts (QSettings gives a one-element list back as a list).
std::unique_ptr<QSettings> defaults()
{
    return std::make_unique<QSettings>(QFile::decodeName(settingsPath().c_str()), QSettings::IniFormat);
}

std::optional<std::string> keep(const QString& key, const QVariant& value)
{
    const std::string path = settingsPath();
    const auto couldNotWrite = [&](const std::string& why) {
        return "the settings file " + path + " could not be written" + (why.empty() ? "" : " (" + why + ")") + ".";
    };
    // The lock goes beside the file: its folder must be there first.
    if (const int error = FolderMaker::makePrivate(path.substr(0, path.rfind('/'))); error != 0)
        return couldNotWrite(std::string("its folder could not be made: ") + std::strerror(error));

    const QString file = QFile::decodeName(path.c_str());
    const QString lockPath = file + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    removeTornLock(lock, lockPath);
    if (!lock.tryLock(lockPatienceMs))
        return couldNotWrite(lockTrouble(lock, path + ".lock"));

    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
    // QSettings takes this same lock as it writes, and waits for it without end. It is let go only
    // now, once it is known to be ours to take: the sync finds it free unless another writer took
    // it in these few microseconds, and a writer holds it for milliseconds.
    lock.unlock();
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return std::nullopt;
    return couldNotWrite({});
}

}
