#include "playback/Session.h"

#include "playback/Home.h"
#include "playback/LaunchArguments.h"
#include "playback/PlaybackLog.h"
#include "playback/Player.h"
#include "platform/ExistenceProbe.h"
#include "platform/FileManager.h"
#include "platform/PlaylistChooser.h"
#include "platform/RecentDocuments.h"
#include "playlists/Paths.h"
#include "playlists/PlaylistReader.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

const QString recentPlaylistsKey = QStringLiteral("recentPlaylists");

// How long a recording must have stood still before it counts as written whole.
constexpr auto settling = std::chrono::milliseconds(1200);

constexpr std::chrono::milliseconds watchInterval{1000};

bool exists(const std::string& path)
{
    struct stat attributes;
    return ::stat(path.c_str(), &attributes) == 0;
}

}

Session& Session::shared()
{
    // Never destroyed: the app's session lives until the process ends, and nothing should run
    // a player's or a timer's teardown after the application object has gone.
    static Session* const instance =
        new Session(std::make_unique<Player>(Keeping::places, Launch::isMuted() ? Sound::muted : Sound::audible));
    return *instance;
}

Session::Session(std::unique_ptr<Player> player, QObject* parent)
    : QObject(parent),
      m_player(std::move(player)),
      m_chooser([] { return PlaylistChooser::choose(); }),
      m_revealer([](const std::string& path) { FileManager::reveal(path); })
{
    m_watching.setTimerType(Qt::PreciseTimer);
    m_watching.setInterval(watchInterval);
    connect(&m_watching, &QTimer::timeout, this, &Session::look);

    // A one-element list may come back from the settings file as a plain text; it is still a
    // list of one. The filtered list is not written back.
    const QStringList stored = Home::defaults()->value(recentPlaylistsKey).toStringList();
    for (const QString& entry : stored) {
        const std::string path = entry.toStdString();
        if (!path.empty() && path.front() == '/' && exists(path) && m_recents.size() < recentLimit)
            m_recents.push_back(path);
    }
}

Session::~Session() = default;

void Session::setSpeedsOpen(bool open)
{
    if (m_isSpeedsOpen == open)
        return;
    m_isSpeedsOpen = open;
    emit isSpeedsOpenChanged();
}

void Session::setTitleScrolledAway(bool away)
{
    if (m_isTitleScrolledAway == away)
        return;
    m_isTitleScrolledAway = away;
    emit isTitleScrolledAwayChanged();
}

void Session::setPlaylistChooser(std::function<std::optional<std::string>()> chooser)
{
    m_chooser = std::move(chooser);
}

void Session::setFileRevealer(std::function<void(const std::string&)> revealer)
{
    m_revealer = std::move(revealer);
}

void Session::open(const std::string& path)
{
    const std::string file = Paths::standardized(Paths::absolute(path, Paths::currentDirectory()));
    if (m_url == file) {
        reload();
        return;
    }
    setUrl(file);
    setPlaylist(std::nullopt);
    setTitleScrolledAway(false);
    remember(file);
    read(Reading::another);
    watch();
}

void Session::openAtLaunch()
{
    if (m_url)
        return;
    std::optional<std::string> target = Launch::playlistArgument();
    if (!target && !m_recents.empty())
        target = m_recents.front();
    if (target)
        open(*target);
}

void Session::choosePlaylist()
{
    if (!m_chooser)
        return;
    if (const auto chosen = m_chooser())
        open(*chosen);
}

void Session::reveal()
{
    if (m_url && m_revealer)
        m_revealer(*m_url);
}

void Session::reload()
{
    read(Reading::again);
}

void Session::remember(const std::string& path)
{
    std::vector<std::string> recents = m_recents;
    std::erase(recents, path);
    recents.insert(recents.begin(), path);
    if (recents.size() > recentLimit)
        recents.resize(recentLimit);

    QStringList paths;
    for (const std::string& entry : recents)
        paths.append(QString::fromStdString(entry));
    setRecents(std::move(recents));

    if (const auto failure = Home::keep(recentPlaylistsKey, paths); failure && !std::exchange(m_saidRecentsNotKept, true))
        qCWarning(sessionLog).noquote() << "The recent playlists are not written yet, and are tried again every few seconds and at quit:" << QString::fromStdString(*failure);

    RecentDocuments::add(path);
}

void Session::read(Reading reading)
{
    if (!m_url)
        return;
    // Taken before the read, whatever its outcome: a file that changed into something that
    // cannot be read is read once, and then not again until it changes again.
    m_stamp = FileStamp::of(*m_url);

    std::optional<Playlist> fresh;
    try {
        fresh = PlaylistReader::read(*m_url);
    } catch (const PlaylistReader::Failure& failure) {
        setFailure(failure);
        return;
    } catch (...) {
        setFailure(PlaylistReader::Failure{"The file could not be read: " + *m_url, std::nullopt});
        return;
    }

    // The held playlist is the one read, or equal to it: the player is told of it without
    // another copy of every track.
    setFailure(std::nullopt);
    setPlaylist(std::move(fresh));
    lookForRecordings();
    m_player->use(*m_playlist, reading);
}

void Session::watch()
{
    m_watching.start();
}

void Session::look()
{
    if (!m_url)
        return;
    const auto now = FileStamp::of(*m_url);
    if (!now || now == m_stamp)
        lookForRecordings();
    else
        reload();
}

void Session::lookForRecordings()
{
    // One attribute read per track file serves both the missing set and the length cache. The
    // files of a playlist mostly share a folder: each is read through that folder, held open for
    // this one look, rather than by a walk of its whole path. The missing set itself is made
    // again only when a track changed sides: with thousands of recordings on their way, most
    // ticks find them all still missing.
    const auto now = std::chrono::system_clock::now();
    bool changed = !m_unfinishedKnown;
    ExistenceProbe probe;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        const Track& track = m_tracks[i];
        if (!track.source.isFile())
            continue;
        const auto attributes = probe.attributes(track.source.path());
        const auto stamp = attributes ? std::optional(FileStamp::of(*attributes)) : std::nullopt;
        const bool unfinished = !stamp || stamp->size <= 0 || now - stamp->modified <= settling;
        if (!unfinished && m_measuredStamps[i] != stamp) {
            m_player->measure(track, *stamp);
            m_measuredStamps[i] = stamp;
        }
        changed = changed || bool(m_unfinished[i]) != unfinished;
        m_unfinished[i] = unfinished;
    }
    if (changed) {
        std::set<std::string> missing;
        for (std::size_t i = 0; i < m_tracks.size(); ++i)
            if (m_unfinished[i])
                missing.insert(m_tracks[i].sourceKey());
        setMissing(std::move(missing));
        m_unfinishedKnown = true;
    }
    m_player->recordingsChanged();
}

void Session::setUrl(std::optional<std::string> url)
{
    if (m_url == url)
        return;
    m_url = std::move(url);
    emit urlChanged();
}

void Session::setPlaylist(std::optional<Playlist> playlist)
{
    if (m_playlist == playlist)
        return;
    m_playlist = std::move(playlist);
    m_tracks = m_playlist ? m_playlist->tracks() : std::vector<Track>();
    m_measuredStamps.assign(m_tracks.size(), std::nullopt);
    m_unfinished.assign(m_tracks.size(), false);
    m_unfinishedKnown = false;
    emit playlistChanged();
}

void Session::setFailure(std::optional<PlaylistReader::Failure> failure)
{
    if (m_failure == failure)
        return;
    m_failure = std::move(failure);
    emit failureChanged();
}

void Session::setMissing(std::set<std::string> missing)
{
    if (m_missing == missing)
        return;
    m_missing = std::move(missing);
    emit missingChanged();
}

void Session::setRecents(std::vector<std::string> recents)
{
    if (m_recents == recents)
        return;
    m_recents = std::move(recents);
    emit recentsChanged();
}
