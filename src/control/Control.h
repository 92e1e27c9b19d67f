#pragma once

#include <functional>
#include <string>
#include <string_view>

class ControlReplyWriter;
class Session;

// What the app does with one control request: runs one command against the session and its
// player, and replies with the status that follows (or with a refusal sentence). Runs on the
// main thread, one request at a time, and keeps nothing between requests.
//
// A request is one JSON object with a text `command`: "status", "open" (`path`), "reload",
// "play", "pause", "stop", "change_track" (`track`, `play`, `from_start`), "next", "previous",
// "seek" (`seconds`) or "speed" (`speed`); `tracks` true adds the track list to the status.
// The reply is {"ok":true,"status":{...}} or {"ok":false,"error":"..."}, compact, keys sorted,
// slashes escaped, without a newline.
namespace Control {

// The reply to the bytes of one request line, against the app's shared session. Never fails.
std::string answer(std::string_view request);
// The same against the given session.
std::string answer(std::string_view request, Session& session);

// The reply that refuses a request with the given sentence.
std::string refusal(const std::string& message);

// Writes the status object: the open playlist and playback, and with `withTracks` every track of
// the playlist held.
void status(const Session& session, bool withTracks, ControlReplyWriter& out);

// How "open" brings the window forward without taking focus. The windowed app sets it; until
// then (and in tests) "open" brings nothing forward.
void setShowWithoutTakingFocus(std::function<void()> show);

}
