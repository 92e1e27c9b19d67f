#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// What an agent sees of the MCP mode before it calls anything: the protocol versions it may ask
// for, the server's version, the instructions text and the tool catalogue. Every text here is
// read by agents word for word; change none of them lightly.
namespace MCPServer {

// The protocol versions this server speaks, newest first; the first is the default.
const std::vector<std::string>& versions();

// The program's version as the server reports it.
std::string version();

// What the player is and how a playlist is written; built once and kept.
const std::string& instructions();

// The schema of a track reference: a number in the playlist, a title or a file.
nlohmann::ordered_json trackReference();

// The thirteen tools, in the order agents see them.
nlohmann::ordered_json tools();

}
