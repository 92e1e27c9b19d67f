#include "playback/Player.h"

#include "playback/Home.h"
#include "playback/PlacesFile.h"
#include "playback/PlaybackLog.h"
#include "platform/MpvAudioEngine.h"

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

// A place this close to a track's known end starts it over: what is left is too little to hear.
constexpr double startsOverWithinSecondsOfEnd = 3;
// "Play" on a track standing this close to its known end plays it again from the start.
constexpr double replaysWithinSecondsOfEnd = 0.3;
// "Previous" after this much of a track starts the track over, before it goes to the one before.
constexpr double restartsAfterSeconds = 3;
// While playing, the place is kept at most this often.
constexpr auto keepsPlaceEvery = std::chrono::seconds(5);
// No recording runs this long: a place past it is not a place (a seek far past the end of a
// track whose length is not known), and would only trouble every reader of places.json.
constexpr double longestPlace = 366.0 * 24 * 60 * 60;

// A remembered place is worth keeping only when it is a real position past the start.
bool isKeepable(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 && seconds <= longestPlace;
}

}

Player::Player(Keeping keeping, Sound sound, QObject* parent)
    : Player(keeping, std::make_unique<MpvAudioEngine>(sound), LengthProbe::seconds, parent)
{
}

Player::Player(Keeping keeping, std::unique_ptr<AudioEngine> engine, LengthProbe::Measure measure, QObject* parent)
    : QObject(parent), m_engine(std::move(engine)), m_keeps(keeping == Keeping::places), m_measure(std::move(measure))
{
    m_lengthsNotice.setSingleShot(true);
    m_lengthsNotice.setInterval(lengthsNoticeDelay);
    connect(&m_lengthsNotice, &QTimer::timeout, this, &Player::lengthsChanged);
    if (m_keeps) {
        readSpeedSetting();
        readPlaces();
    }
    m_engine->setRate(m_speed);
    connect(m_engine.get(), &AudioEngine::timeReported, this, &Player::ticked);
    connect(m_engine.get(), &AudioEngine::itemEnded, this, &Player::ended);
    connect(m_engine.get(), &AudioEngine::itemStatusChanged, this, &Player::itemChanged);
    connect(m_engine.get(), &AudioEngine::waitingChanged, this, &Player::statusChanged);
    if (m_keeps)
        answerTheSystem();
}

Player::~Player()
{
    // The engine and the media controls go first, so that none of their reports or commands
    // reaches a half-destroyed player.
    m_nowPlaying.reset();
    m_engine.reset();
}

std::string Player::placesPath()
{
    return Home::folder() + "/places.json";
}

void Player::readSpeedSetting()
{
    const QVariant value = Home::defaults()->value(QStringLiteral("speed"));
    if (!value.isValid())
        return;
    bool ok = false;
    const float speed = value.toFloat(&ok);
    if (ok)
        m_speed = speed;
}

void Player::readPlaces()
{
    // A save cut short by a kill may have left its scratch file; this player is the file's only
    // writer.
    PlacesFile::removeLeftovers(placesPath());
    PlacesFile::Reading reading = PlacesFile::read(placesPath());
    m_setPlacesFileAside = reading.isUnreadable;
    for (auto& [key, place] : reading.places)
        m_places[key] = Place{isKeepable(place.at) ? place.at : 0, place.heard};
}

void Player::savePlaces()
{
    if (!m_keeps)
        return;
    std::vector<PlacesFile::Entry> entries;
    entries.reserve(m_places.size());
    for (const auto& [key, place] : m_places)
        entries.push_back({key, {place.at, place.heard}});
    const std::string path = placesPath();
    if (m_setPlacesFileAside && PlacesFile::setAside(path))
        m_setPlacesFileAside = false;
    // Told once, not at every save: the places stay in memory and the next save writes them all.
    const std::optional<std::string> failure = PlacesFile::write(path, entries);
    if (failure && *failure != m_placesFailure)
        qCWarning(placesLog).noquote() << "The places are kept in memory only:" << QString::fromStdString(*failure);
    m_placesFailure = failure.value_or(std::string());
}

// The desktop's media controls (its "Now Playing" display, media keys, headset buttons); a
// player that keeps nothing never touches them. They are told at the end of the operations
// that change what they show, and of any other such change soon after (see answerTheSystem),
// never from the periodic time reports: they read the position live.
void Player::tellTheSystem(Moment moment)
{
    if (!m_keeps || !m_nowPlaying)
        return;
    if (!m_current) {
        m_nowPlaying->clear(m_speed);
        return;
    }
    NowPlaying::Info info;
    info.key = m_current->sourceKey();
    info.title = m_current->title;
    info.album = m_current->album ? m_current->album : m_current->section;
    info.lengthSeconds = length(*m_current);
    info.rate = m_speed;
    m_nowPlaying->show(info, m_isPlaying ? NowPlaying::State::playing : NowPlaying::State::paused);
    if (moment == Moment::jumped)
        m_nowPlaying->seeked(m_time);
}

// The controls' commands run the player's own operations, later, on the main thread; each is
// answered before its action runs. Without a session bus there are none, silently.
void Player::answerTheSystem()
{
    if (!m_keeps)
        return;
    m_nowPlaying = NowPlaying::onSessionBus([player = QPointer<Player>(this)] { return player ? player->m_time : 0.0; });
    if (!m_nowPlaying)
        return;
    answer(NowPlaying::Command::togglePlayPause, [](Player& player) {
        if (player.isPlaying())
            player.pause();
        else
            player.play();
    });
    answer(NowPlaying::Command::play, [](Player& player) { player.play(); });
    answer(NowPlaying::Command::pause, [](Player& player) { player.pause(); });
    answer(NowPlaying::Command::next, [](Player& player) { player.next(); });
    answer(NowPlaying::Command::previous, [](Player& player) { player.previous(); });
    // A stop from the desktop only pauses: the track stays loaded, where it was left.
    answer(NowPlaying::Command::stop, [](Player& player) { player.pause(); });
    // The time is read when the skip runs, not when the command arrived.
    m_nowPlaying->answerSkip([player = QPointer<Player>(this)](double seconds) {
        if (player)
            player->seek(player->time() + seconds);
    });
    m_nowPlaying->answerPosition([player = QPointer<Player>(this)](double seconds) {
        if (player)
            player->seek(seconds);
    });

    // The operations tell the controls as they end; what they show also changes outside them:
    // a recording that fails stops the playing, a reload gives the current track another title
    // or album, a length is measured anew. Any such change is told once the work at hand is
    // done, so that an operation which changes several in turn shows no half-made state, and a
    // change already told sends nothing (the controls send only what differs). None of these
    // changes with the clock: the bus stays quiet while a track plays.
    m_systemNotice.setSingleShot(true);
    m_systemNotice.setInterval(0);
    connect(&m_systemNotice, &QTimer::timeout, this, [this] { tellTheSystem(); });
    for (const auto change :
         {&Player::currentChanged, &Player::isPlayingChanged, &Player::speedChanged, &Player::lengthsChanged})
        connect(this, change, &m_systemNotice, qOverload<>(&QTimer::start));
    // The speed kept from the last run is the controls' rate from the start.
    tellTheSystem();
}

void Player::answer(NowPlaying::Command command, std::function<void(Player&)> action)
{
    m_nowPlaying->answer(command, [player = QPointer<Player>(this), action = std::move(action)] {
        if (player)
            action(*player);
    });
}

// --- observable setters --------------------------------------------------------------------

void Player::setCurrent(std::optional<Track> track)
{
    if (m_current == track)
        return;
    m_current = std::move(track);
    emit currentChanged();
}

void Player::setPlaying(bool value)
{
    if (m_isPlaying == value)
        return;
    m_isPlaying = value;
    emit isPlayingChanged();
}

void Player::setLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void Player::setTime(double value)
{
    if (m_time == value)  // a NaN never equals, so it always notifies
        return;
    m_time = value;
    emit timeChanged();
}

void Player::setSpeedValue(float value)
{
    if (m_speed == value)
        return;
    m_speed = value;
    emit speedChanged();
}

void Player::setWaitingForNext(bool value)
{
    if (m_isWaitingForNext == value)
        return;
    m_isWaitingForNext = value;
    emit isWaitingForNextChanged();
}

void Player::storePlace(const std::string& key, Place place)
{
    m_places[key] = place;
    emit placesChanged();
    emit placeChanged(key);
}

// --- choosing and starting -----------------------------------------------------------------

void Player::start(const Track& track, std::optional<double> from)
{
    keepPlace();
    setWaitingForNext(false);

    double position = 0;
    if (from) {
        position = *from;
    } else if (const auto place = m_places.find(track.sourceKey()); place != m_places.end() && !place->second.heard) {
        position = place->second.at;
    }
    if (!std::isfinite(position) || position < 0)
        position = 0;
    if (const auto known = length(track); known && position >= *known - startsOverWithinSecondsOfEnd)
        position = 0;

    if (m_broken.erase(track.sourceKey()) > 0)
        emit brokenChanged();

    const std::string location = track.source.isFile() ? track.source.path() : track.sourceKey();
    setCurrent(track);
    setTime(position);
    setLoading(true);
    m_engine->setTitle(track.title);
    m_engine->load(location, position);
    m_engine->play(m_speed);
    setPlaying(true);
    // A track that starts at its place jumps there, as after a seek: a widget that reads the
    // position only when told would show it at its beginning.
    tellTheSystem(position > 0 ? Moment::jumped : Moment::any);
}

std::optional<Track> Player::firstToPlay() const
{
    for (const Track& track : m_queue)
        if (!isHeard(track) && track.isFinished())
            return track;
    for (const Track& track : m_queue)
        if (track.isFinished())
            return track;
    return std::nullopt;
}

std::vector<Track>::const_iterator Player::inQueue(const std::string& key) const
{
    return std::find_if(m_queue.begin(), m_queue.end(), [&](const Track& each) { return each.sourceKey() == key; });
}

std::optional<Track> Player::following(const Track& track) const
{
    const auto found = inQueue(track.sourceKey());
    if (found == m_queue.end() || std::next(found) == m_queue.end())
        return std::nullopt;
    const Track& after = *std::next(found);
    if (!after.isFinished())
        return std::nullopt;
    return after;
}

void Player::moveOn(const Track& track)
{
    if (isHeard(track))
        start(track, 0.0);
    else
        start(track, std::nullopt);
    ++m_moves;
    emit movesChanged();
}

// --- operations ----------------------------------------------------------------------------

void Player::use(const Playlist& playlist, Reading reading)
{
    m_queue = playlist.tracks();
    m_playsNextTrack = playlist.playsNextTrack;
    if (reading == Reading::another) {
        stop();
        if (playlist.speed)
            setSpeed(*playlist.speed);
        if (playlist.playsOnOpen)
            if (const auto first = firstToPlay())
                start(*first, std::nullopt);
    } else if (m_current) {
        const auto found = inQueue(m_current->sourceKey());
        if (found != m_queue.end()) {
            const bool renamed = found->title != m_current->title;
            setCurrent(*found);
            // A mixer names the stream as the page names the track.
            if (renamed)
                m_engine->setTitle(m_current->title);
        }
    }
    recordingsChanged();
}

bool Player::play()
{
    if (!m_current) {
        const auto first = firstToPlay();
        if (!first)
            return false;
        start(*first, std::nullopt);
        return true;
    }
    // A track whose recording failed plays nothing when resumed: it is tried again instead.
    if (m_broken.count(m_current->sourceKey()) > 0) {
        const Track track = *m_current;
        start(track, std::nullopt);
        return true;
    }
    setWaitingForNext(false);
    if (const auto known = length(*m_current); known && m_time >= *known - replaysWithinSecondsOfEnd)
        seek(0);
    m_engine->play(m_speed);
    setPlaying(true);
    tellTheSystem();
    return true;
}

void Player::pause()
{
    setWaitingForNext(false);
    if (!m_current)
        return;
    m_engine->pause();
    setPlaying(false);
    keepPlace();
    tellTheSystem();
}

void Player::stop()
{
    keepPlace();
    m_engine->pause();
    m_engine->unload();
    setCurrent(std::nullopt);
    setPlaying(false);
    setLoading(false);
    setWaitingForNext(false);
    setTime(0);
    tellTheSystem();
}

void Player::seek(double seconds)
{
    if (!m_current)
        return;
    setWaitingForNext(false);
    double target = std::isfinite(seconds) ? seconds : 0;
    if (const auto known = length(*m_current))
        target = std::min(target, *known);
    target = std::max(0.0, target);
    setTime(target);
    ++m_seeksInFlight;
    m_engine->seek(target, [player = QPointer<Player>(this)](bool) {
        if (!player)
            return;
        player->m_seeksInFlight = std::max(0, player->m_seeksInFlight - 1);
        player->keepPlace();
        player->tellTheSystem(Moment::jumped);
    });
}

void Player::setSpeed(float value)
{
    setSpeedValue(value);
    m_engine->setRate(value);
    if (m_keeps) {
        if (const auto failure = Home::keep(QStringLiteral("speed"), value); failure && !std::exchange(m_saidSpeedNotKept, true))
            qCWarning(playerLog).noquote() << "The speed is not written yet, and is tried again every few seconds and at quit:" << QString::fromStdString(*failure);
    }
    tellTheSystem();
}

bool Player::next()
{
    if (!m_current)
        return false;
    const auto found = inQueue(m_current->sourceKey());
    if (found == m_queue.end())
        return false;
    for (auto each = std::next(found); each != m_queue.end(); ++each) {
        if (each->isFinished()) {
            const Track track = *each;
            start(track, std::nullopt);
            return true;
        }
    }
    return false;
}

void Player::previous()
{
    if (!m_current)
        return;
    std::optional<Track> prior;
    const auto found = inQueue(m_current->sourceKey());
    if (found != m_queue.end()) {
        for (auto each = std::make_reverse_iterator(found); each != m_queue.rend(); ++each) {
            if (each->isFinished()) {
                prior = *each;
                break;
            }
        }
    }
    if (m_time > restartsAfterSeconds || !prior)
        seek(0);
    else
        start(*prior, 0.0);
}

void Player::change(const Track& track, Change how)
{
    if (how.fromTheStart)
        start(track, 0.0);
    else
        start(track, std::nullopt);
    if (!how.playing)
        pause();
    ++m_moves;
    emit movesChanged();
}

void Player::choose(const Track& track)
{
    if (!isCurrent(track))
        start(track, std::nullopt);
    else if (m_isPlaying)
        pause();
    else
        play();
}

void Player::playFromTheStart(const Track& track)
{
    start(track, 0.0);
}

void Player::recordingsChanged()
{
    if (!m_isWaitingForNext || !m_playsNextTrack || !m_current)
        return;
    if (const auto after = following(*m_current))
        moveOn(*after);
}

void Player::keepPlace()
{
    m_lastKept = std::chrono::steady_clock::now();
    if (!m_current)
        return;
    const std::string& key = m_current->sourceKey();
    const auto kept = m_places.find(key);
    if (kept != m_places.end() && kept->second.heard)
        return;
    if (!isKeepable(m_time))
        return;
    // A place already kept as it is (a pause after a pause, a stalled stream) is not written
    // again: every save rewrites the whole file, and every stored place redraws the rows.
    if (kept != m_places.end() && kept->second == Place{m_time, false})
        return;
    storePlace(key, Place{m_time, false});
    savePlaces();
}

// --- engine reports ------------------------------------------------------------------------

void Player::ended()
{
    if (!m_current)
        return;
    storePlace(m_current->sourceKey(), Place{0, true});
    savePlaces();
    if (m_playsNextTrack) {
        if (const auto after = following(*m_current)) {
            moveOn(*after);
            return;
        }
    }
    m_engine->pause();
    setPlaying(false);
    if (const auto known = length(*m_current))
        setTime(*known);
    setWaitingForNext(m_playsNextTrack);
    tellTheSystem();
}

void Player::ticked(double seconds)
{
    if (m_seeksInFlight > 0 || !m_current)
        return;
    if (!std::isfinite(seconds) || m_isWaitingForNext)
        return;
    setTime(seconds);
    if (m_isPlaying &&
        (!m_lastKept || std::chrono::steady_clock::now() - *m_lastKept > keepsPlaceEvery))
        keepPlace();
}

void Player::statusChanged()
{
    if (m_current)
        setLoading(m_engine->isWaiting());
}

void Player::itemChanged()
{
    if (!m_current)
        return;
    switch (m_engine->itemStatus()) {
    case AudioEngine::ItemStatus::ready: {
        const std::string& key = m_current->sourceKey();
        if (m_lengths.count(key) == 0) {
            if (const auto duration = m_engine->duration()) {
                m_lengths[key] = *duration;
                emit lengthsChanged();
            }
        }
        tellTheSystem();
        break;
    }
    case AudioEngine::ItemStatus::failed:
        m_broken.insert(m_current->sourceKey());
        emit brokenChanged();
        m_engine->pause();
        setPlaying(false);
        setLoading(false);
        // A track cut off on its way keeps the place where its sound stopped, to go on from there.
        keepPlace();
        break;
    case AudioEngine::ItemStatus::none:
    case AudioEngine::ItemStatus::loading:
        break;
    }
}

// --- questions -----------------------------------------------------------------------------

bool Player::isCurrent(const Track& track) const
{
    return m_current && m_current->sourceKey() == track.sourceKey();
}

bool Player::isHeard(const Track& track) const
{
    const auto place = m_places.find(track.sourceKey());
    return place != m_places.end() && place->second.heard;
}

void Player::setHeard(const Track& track, bool heard)
{
    storePlace(track.sourceKey(), Place{0, heard});
    savePlaces();
}

std::optional<double> Player::length(const Track& track) const
{
    if (const auto known = m_lengths.find(track.sourceKey()); known != m_lengths.end())
        return known->second;
    return track.listedSeconds;
}

double Player::progress(const Track& track) const
{
    if (isCurrent(track))
        return m_time;
    const auto place = m_places.find(track.sourceKey());
    return place == m_places.end() ? 0 : place->second.at;
}

void Player::measure(const std::vector<Track>& tracks)
{
    for (const Track& track : tracks) {
        if (!track.source.isFile())
            continue;
        if (const auto stamp = FileStamp::of(track.source.path()))
            measure(track, *stamp);
    }
}

void Player::measure(const Track& track, const FileStamp& stamp)
{
    if (!track.source.isFile())
        return;
    const std::string& key = track.sourceKey();
    if (const auto measured = m_measured.find(key); measured != m_measured.end() && measured->second == stamp)
        return;
    m_measured[key] = stamp;
    LengthProbe::measureLater(track.source.path(), m_measure, this, [this, key](std::optional<double> seconds) {
        if (!seconds)
            return;
        const auto known = m_lengths.find(key);
        if (known != m_lengths.end() && known->second == *seconds)
            return;
        m_lengths[key] = *seconds;
        // Opening a long playlist measures every file at once; the results come back one by
        // one, and a page of a thousand rows re-read for each of them would keep the window
        // busy for seconds. They are told together, once the burst has passed.
        if (!m_lengthsNotice.isActive())
            m_lengthsNotice.start();
    });
}
