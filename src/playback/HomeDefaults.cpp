#include "playback/Home.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>

#include <cstdlib>

namespace {

std::string configFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

// QSettings writes under a lock file beside the settings. A process killed after it made the lock
// and before it wrote its name into it leaves the lock empty, and a lock without a holder's name
// counts as stale only after 30 s: every sync would wait for that. Such a lock is removed at once,
// unless a live holder keeps it (QLockFile's own check).
void removeTornLock(const QString& settings)
{
    QLockFile lock(settings + QStringLiteral(".lock"));
    qint64 holder = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&holder, &host, &application) && QFile::exists(settings + QStringLiteral(".lock")))
        lock.removeStaleLockFile();
}

}

namespace Home {

// Writers set a value and sync at once, so a crash or a second process never loses it.
// "speed" is written as a float and read back through QVariant::toFloat; "recentPlaylists" as
// a list of texts (QSettings gives a one-element list back as a list).
std::unique_ptr<QSettings> defaults()
{
    const std::string path = testFolder() ? folder() + "/settings.conf"
                                          : configFolder() + "/dorvale-player/settings.conf";
    const QString settings = QFile::decodeName(path.c_str());
    removeTornLock(settings);
    return std::make_unique<QSettings>(settings, QSettings::IniFormat);
}

std::optional<std::string> save(QSettings& settings)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return std::nullopt;
    return "the settings file " + QFile::encodeName(settings.fileName()).toStdString() + " could not be written.";
}

}
