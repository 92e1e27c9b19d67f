#pragma once

#include <nlohmann/json.hpp>

#include <chrono>

// The MCP mode's side of the control socket: one request, one connection, one reply.
namespace MCPServer {

// How long one exchange with the app may take in all: connecting (a busy app's full backlog
// holds a connect), writing the request and reading the reply. When the app had to be started
// first, the bound runs from the try that connects.
inline constexpr std::chrono::seconds relayBound{20};

// Sends one control request to the app and gives the status object of its reply, within
// `bound`. When nothing listens, starts the app and tries again for 12 s; but when no app could
// make its control socket (a read-only home, a folder at the socket's path, a socket folder that
// is not the user's own), it starts none and says why ("Dorvale Player cannot be reached: the
// control socket ... could not be made (...)."), and while an app it started still runs it
// starts no other ("Dorvale Player is running but does not answer on ..."). Throws `Refusal`
// ("Dorvale Player did not start.", "... did not answer." when the exchange did not end within
// `bound`, a reply it cut short included, or no reply came, "... refused that.", a reply over
// `ControlLine::replyLimit`, or the app's own refusal, also when it came after the request could
// not be written whole) or, for a reply that is not JSON, a std::runtime_error with a plain
// sentence.
nlohmann::json ask(const nlohmann::json& request, std::chrono::milliseconds bound = relayBound);

}
