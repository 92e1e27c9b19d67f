#include "control/Control.h"

#include "platform/ControlReplyWriter.h"
#include "platform/JsonText.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "playlists/Paths.h"
#include "playlists/Utf8.h"

#include <QString>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

    // Folded once: the text may be megabytes long, and there may be a hundred thousand tracks.
    const std::string folded = Utf8::caseFolded(text);
    std::vector<size_t> matches;
    for (size_t i = 0; i < n; ++i)
        if (Utf8::foldsTo(tracks[i].title, folded))
            matches.push_back(i);
    if (matches.empty()) {
        for (size_t i = 0; i < n; ++i)
            if (tracks[i].sourceKey() == text || Utf8::foldsTo(fileName(tracks[i]), folded))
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

// Whether each track's recording is there: the session's set of missing ones, looked up once per
// track by hash rather than by a walk down a tree of long keys.
std::vector<bool> readiness(const std::vector<Track>& tracks, const std::set<std::string>& missing, std::pmr::memory_resource& memory)
{
    std::vector<bool> ready(tracks.size(), true);
    if (missing.empty())
        return ready;
    std::pmr::unordered_set<std::string_view> keys(missing.begin(), missing.end(), missing.size(), {}, {}, &memory);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        ready[i] = !keys.contains(tracks[i].sourceKey());
    return ready;
}

void describe(const Track& track, std::optional<std::size_t> number, bool ready, const Session& session,
              ControlReplyWriter& out)
{
    const Player& player = session.player();
    out.openObject();
    if (track.about) {
        out.key("about");
        out.text(*track.about);
    }
    if (track.album) {
        out.key("album");
        out.text(*track.album);
    }
    out.key("file");
    out.text(track.sourceKey());
    out.key("heard");
    out.boolean(player.isHeard(track));
    if (number) {
        out.key("number");
        out.integer(*number);
    }
    if (const double progress = player.progress(track); progress > 0) {
        out.key("position");
        out.number(tenths(progress));
    }
    out.key("ready");
    out.boolean(ready);
    if (const std::optional<double> seconds = player.length(track)) {
        out.key("seconds");
        out.number(tenths(*seconds));
    }
    if (track.section) {
        out.key("section");
        out.text(*track.section);
    }
    out.key("title");
    out.text(track.title);
    out.closeObject();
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

void status(const Session& session, bool withTracks, ControlReplyWriter& out)
{
    const std::vector<Track>& tracks = session.tracks();
    const std::optional<Playlist>& playlist = session.playlist();
    const std::set<std::string>& missing = session.missing();
    const Player& player = session.player();
    // What this request looks up is freed at its end in one piece.
    std::pmr::monotonic_buffer_resource memory;
    // The list of tracks not ready and the descriptions both need it.
    const std::vector<bool> ready = readiness(tracks, missing, memory);
    if (!tracks.empty()) {
        // Room for the whole reply at once, judged by the first track (a long reply that grows by
        // copying touches twice its memory): its key with room for escapes, and a description.
        const std::size_t perKey = 2 * tracks.front().sourceKey().size() + 4;
        const std::size_t perDescription = perKey + 2 * tracks.front().title.size() + 192;
        out.reserve(1024 + missing.size() * perKey + (withTracks ? tracks.size() * perDescription : 0));
    }

    // Keys are written in sorted order, as every control reply has them.
    out.openObject();
    out.key("playback");
    out.openObject();
    if (player.current()) {
        out.key("position");
        out.number(tenths(player.time()));
    }
    out.key("speed");
    out.number(static_cast<double>(player.speed()));
    out.key("state");
    out.text(player.isWaitingForNext() ? "waiting_for_next_track"
             : player.isPlaying()       ? "playing"
             : !player.current()        ? "stopped"
                                        : "paused");
    if (const std::optional<Track>& current = player.current()) {
        out.key("track");
        describe(*current, numberOf(*current, tracks), !missing.contains(current->sourceKey()), session, out);
    }
    out.closeObject();

    out.key("playlist");
    out.openObject();
    out.key("open");
    out.boolean(session.url().has_value());
    if (session.url()) {
        out.key("path");
        out.text(*session.url());
    }
    out.key("plays_next_track");
    out.boolean(playlist ? playlist->playsNextTrack : true);
    if (session.failure()) {
        out.key("problem");
        out.text(session.failure()->text());
    }
    if (playlist) {
        out.key("title");
        out.text(playlist->title);
    }
    out.key("track_count");
    out.integer(tracks.size());
    out.key("tracks_not_ready");
    out.openList();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (!ready[i])
            out.text(tracks[i].sourceKey());
    out.closeList();
    out.key("warnings");
    out.openList();
    if (playlist)
        for (const std::string& warning : playlist->warnings)
            out.text(warning);
    out.closeList();
    out.closeObject();

    if (withTracks) {
        // Numbered on the way, in one pass at the same cost per track however long the list: the
        // first time a key comes up, its place is its number.
        std::pmr::unordered_map<std::string_view, std::size_t> numbers(&memory);
        numbers.reserve(tracks.size());
        out.key("tracks");
        out.openList();
        for (std::size_t i = 0; i < tracks.size(); ++i)
            describe(tracks[i], numbers.try_emplace(tracks[i].sourceKey(), i + 1).first->second, ready[i], session, out);
        out.closeList();
    }
    out.closeObject();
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
        ControlReplyWriter reply;
        reply.openObject();
        reply.key("ok");
        reply.boolean(true);
        reply.key("status");
        status(session, flag(*parsed, "tracks", false), reply);
        reply.closeObject();
        return reply.take();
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
