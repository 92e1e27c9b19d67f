#pragma once

#include <nlohmann/json.hpp>

// The MCP mode's side of the control socket: one request, one connection, one reply.
namespace MCPServer {

// Sends one control request to the app and gives the status object of its reply. When nothing
// answers, starts the app and tries again for 12 s; but when no app could make its control
// socket (a read-only home, a folder at the socket's path, a socket folder that is not the
// user's own), it starts none and says why ("Dorvale Player cannot be reached: the control
// socket ... could not be made (...)."), and while an app it started still runs it starts no
// other ("Dorvale Player is running but does not answer on ..."). Throws `Refusal` ("Dorvale
// Player did not start.", "... did not answer.", "... refused that.", a reply over
// `ControlLine::replyLimit`, or the app's own refusal)
// or, for a reply that is not JSON, a std::runtime_error with a plain sentence.
nlohmann::json ask(const nlohmann::json& request);

}
