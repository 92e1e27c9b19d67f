#pragma once

#include <nlohmann/json.hpp>

// The MCP mode's side of the control socket: one request, one connection, one reply.
namespace MCPServer {

// Sends one control request to the app and gives the status object of its reply. When nothing
// answers, starts the app and tries again for 12 s. Throws `Refusal` ("Dorvale Player did not
// start.", "... did not answer.", "... refused that." or the app's own refusal) or, for a reply
// that is not JSON, a std::runtime_error with a plain sentence.
nlohmann::json ask(const nlohmann::json& request);

}
