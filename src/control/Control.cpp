#include "control/Control.h"

#include "platform/JsonText.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "playlists/Paths.h"

#include <QString>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

using nlohmann::json;

namespace Control {

namespace {

// A command that cannot be done, with the sentence the agent gets.
struct Refusal {
    std::string message;
};

const std::string unreadable = "The request could not be read.";

std::function<void()>& windowShower()
{
    static std::function<void()> show;
    return show;
}

// A member of the request, or null when absent.
const json& member(const json& request, const char* key)
{
    static const json absent;
    const auto found = request.find(key);
    return found == request.end() ? absent : *found;
}

bool flag(const json& request, const char* key, bool fallback)
{
    const json& value = member(request, key);
    return value.is_boolean() ? value.get<bool>() : fallback;
}

// Tenths, halves away from zero; what is not finite reads 0. From 2^52 on every double is a
// whole number: it is given as it is, and never multiplied, which could overflow to infinity.
double tenths(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (std::abs(value) >= 4503599627370496.0)
        return value;
    return std::round(value * 10) / 10;
}

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

// What a refusal quotes of the client's own words: a line may hold a megabyte, a sentence
// should not. A longer text is cut, at a character's start, and ends in an ellipsis.
constexpr std::size_t longestQuote = 64;

std::string cut(const std::string& text)
{
    if (text.size() <= longestQuote)
        return text;
    std::size_t end = longestQuote;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "…";
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive)
        == 0;
}

// The last component of the source's path: of the file's path, or of the web address's path.
std::string fileName(const Track& track)
{
    if (track.source.isFile()) {
        std::string path = track.source.path();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return QUrl(QString::fromStdString(track.sourceKey())).fileName().toStdString();
}

// Blanks and tabs off both ends; line breaks stay.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// An optional "+" or "-" and digits only, within the range of a 64-bit integer.
std::optional<std::int64_t> decimalInteger(const std::string& text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Read with the sign, so the most negative integer is in range.
    const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return value;
}

// A JSON number that holds a whole number of the 64-bit range.
std::optional<std::int64_t> wholeNumber(const json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::trunc(number) && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

std::string label(const Track& track, size_t index)
{
    const std::string& name = track.album ? *track.album : track.section ? *track.section : track.title;
    return std::to_string(index + 1) + " (" + name + ")";
}

const Track& find(const json& reference, const std::vector<Track>& tracks)
{
    const size_t n = tracks.size();
    if (n == 0)
        throw Refusal{"No playlist with tracks is open."};
    std::optional<std::int64_t> number = wholeNumber(reference);
    std::string text;
    if (reference.is_string()) {
        text = trimmed(reference.get<std::string>());
        number = decimalInteger(text);
    }
    if (number) {
        if (*number >= 1 && static_cast<std::uint64_t>(*number) <= n)
            return tracks[static_cast<size_t>(*number - 1)];
        throw Refusal{"There is no track " + std::to_string(*number) + ": the playlist has " + std::to_string(n) + "."};
    }
    if (text.empty())
        throw Refusal{"Say which track: its number in the playlist, its title, or its file."};

    std::vector<size_t> matches;
    for (size_t i = 0; i < n; ++i)
        if (equalIgnoringCase(tracks[i].title, text))
            matches.push_back(i);
    if (matches.empty()) {
        for (size_t i = 0; i < n; ++i)
            if (tracks[i].sourceKey() == text || equalIgnoringCase(fileName(tracks[i]), text))
                matches.push_back(i);
    }
    if (matches.empty())
        throw Refusal{"No track is called " + inQuotes(cut(text)) + "."};
    if (matches.size() == 1)
        return tracks[matches.front()];
    std::string labels;
    for (const size_t i : matches)
        labels += (labels.empty() ? "" : ", ") + label(tracks[i], i);
    throw Refusal{std::to_string(matches.size()) + " tracks are called " + inQuotes(text) + ". Use a number: " + labels + "."};
}

// A track's number: the 1-based position of the first track of the list with its source key.
std::optional<std::size_t> numberOf(const Track& track, const std::vector<Track>& tracks)
{
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].sourceKey() == track.sourceKey())
            return i + 1;
    return std::nullopt;
}

// The numbers of every source key at once, so that numbering the whole list costs the same per
// track however long the playlist.
std::unordered_map<std::string_view, std::size_t> numbersOf(const std::vector<Track>& tracks)
{
    std::unordered_map<std::string_view, std::size_t> numbers;
    numbers.reserve(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i)
        numbers.try_emplace(tracks[i].sourceKey(), i + 1);
    return numbers;
}

json describe(const Track& track, std::optional<std::size_t> number, const Session& session)
{
    const Player& player = session.player();
    json description = {
        {"title", track.title},
        {"file", track.sourceKey()},
        {"ready", !session.missing().contains(track.sourceKey())},
        {"heard", player.isHeard(track)},
    };
    if (number)
        description["number"] = *number;
    if (track.about)
        description["about"] = *track.about;
    if (track.section)
        description["section"] = *track.section;
    if (track.album)
        description["album"] = *track.album;
    if (const std::optional<double> seconds = player.length(track))
        description["seconds"] = JsonText::number(tenths(*seconds));
    if (const double progress = player.progress(track); progress > 0)
        description["position"] = JsonText::number(tenths(progress));
    return description;
}

void refuseOnFailure(const Session& session)
{
    if (session.failure())
        throw Refusal{session.failure()->text()};
}

void perform(const std::string& command, const json& request, Session& session)
{
    Player& player = session.player();
    if (command == "status")
        return;
    if (command == "open") {
        const json& path = member(request, "path");
        if (!path.is_string())
            throw Refusal{"Say which playlist to open."};
        session.open(Paths::expandTilde(path.get<std::string>()));
        refuseOnFailure(session);
        if (const auto& show = windowShower())
            show();
        return;
    }
    if (command == "reload") {
        session.reload();
        refuseOnFailure(session);
        return;
    }
    if (command == "play") {
        if (!player.play())
            throw Refusal{"There is no track ready to play."};
        return;
    }
    if (command == "pause") {
        player.pause();
        return;
    }
    if (command == "stop") {
        player.stop();
        return;
    }
    if (command == "change_track") {
        const std::vector<Track>& tracks = session.tracks();
        const Track& track = find(member(request, "track"), tracks);
        if (!track.isFinished())
            throw Refusal{"The file for " + inQuotes(track.title) + " is not there yet: " + track.sourceKey()};
        player.change(track,
                      {.playing = flag(request, "play", true), .fromTheStart = flag(request, "from_start", false)});
        return;
    }
    if (command == "next") {
        if (!player.next())
            throw Refusal{"There is no track ready after this one."};
        return;
    }
    if (command == "previous") {
        if (!player.current())
            throw Refusal{"No track is loaded."};
        player.previous();
        return;
    }
    if (command == "seek") {
        if (!player.current())
            throw Refusal{"No track is loaded."};
        const json& seconds = member(request, "seconds");
        if (!seconds.is_number())
            throw Refusal{"Say where to go, in seconds from the start of the track."};
        player.seek(seconds.get<double>());
        return;
    }
    if (command == "speed") {
        const json& speed = member(request, "speed");
        const double value = speed.is_number() ? speed.get<double>() : std::nan("");
        if (!(value >= 0.5 && value <= 2))
            throw Refusal{"The speed is a number from 0.5 to 2."};
        player.setSpeed(static_cast<float>(value));
        return;
    }
    throw Refusal{"The app does not know the request " + inQuotes(cut(command)) + "."};
}

}

std::string refusal(const std::string& message)
{
    return JsonText::controlReply(json{{"ok", false}, {"error", message}});
}

json status(const Session& session, bool withTracks)
{
    const std::vector<Track>& tracks = session.tracks();
    const std::optional<Playlist>& playlist = session.playlist();

    json held = {
        {"open", session.url().has_value()},
        {"track_count", tracks.size()},
        {"warnings", playlist ? json(playlist->warnings) : json::array()},
        {"plays_next_track", playlist ? playlist->playsNextTrack : true},
    };
    json notReady = json::array();
    for (const Track& track : tracks)
        if (session.missing().contains(track.sourceKey()))
            notReady.push_back(track.sourceKey());
    held["tracks_not_ready"] = std::move(notReady);
    if (session.url())
        held["path"] = *session.url();
    if (playlist)
        held["title"] = playlist->title;
    if (session.failure())
        held["problem"] = session.failure()->text();

    const Player& player = session.player();
    const char* state = player.isWaitingForNext() ? "waiting_for_next_track"
        : player.isPlaying()                      ? "playing"
        : !player.current()                       ? "stopped"
                                                  : "paused";
    json playback = {
        {"speed", JsonText::number(static_cast<double>(player.speed()))},
        {"state", state},
    };
    if (player.current()) {
        playback["track"] = describe(*player.current(), numberOf(*player.current(), tracks), session);
        playback["position"] = JsonText::number(tenths(player.time()));
    }

    json result = {{"playlist", std::move(held)}, {"playback", std::move(playback)}};
    if (withTracks) {
        const auto numbers = numbersOf(tracks);
        json list = json::array();
        list.get_ref<json::array_t&>().reserve(tracks.size());
        for (const Track& track : tracks)
            list.push_back(describe(track, numbers.at(track.sourceKey()), session));
        result["tracks"] = std::move(list);
    }
    return result;
}

std::string answer(std::string_view request)
{
    return answer(request, Session::shared());
}

std::string answer(std::string_view request, Session& session)
{
    try {
        const std::optional<json> parsed = JsonText::read(request);
        if (!parsed || !parsed->is_object())
            return refusal(unreadable);
        const json& command = member(*parsed, "command");
        if (!command.is_string())
            return refusal(unreadable);
        try {
            perform(command.get<std::string>(), *parsed, session);
        } catch (const Refusal& refused) {
            return refusal(refused.message);
        } catch (const std::exception&) {
            return refusal(unreadable);
        }
        return JsonText::controlReply(json{{"ok", true}, {"status", status(session, flag(*parsed, "tracks", false))}});
    } catch (...) {
        // The reply itself could not be written.
        return R"({"ok":false})";
    }
}

void setShowWithoutTakingFocus(std::function<void()> show)
{
    windowShower() = std::move(show);
}

}
