#pragma once

#include <nlohmann/json.hpp>

#include <string>

// `dorvale-player --mcp`: an MCP server for agents. JSON-RPC 2.0, one message per line on
// standard input, one response per line on standard output, and nothing else ever on standard
// output. Thirteen tools open, read, replace and extend playlists, which this process does
// itself, and drive playback, which it relays to the running app over the control socket,
// starting the app when nothing answers there. One thread; each line is handled to the end,
// exchanges with the app included, before the next is read.
namespace MCPServer {

// Serves standard input until it ends, then exits the process with status 0. Ignores SIGPIPE.
[[noreturn]] void run();

// A tool call turned down, with a whole sentence for the agent.
struct Refusal {
    std::string message;
};

// Runs one tool with its arguments (an object) and gives its result object. Throws `Refusal`,
// `PlaylistReader::Failure`, or a std::exception whose what() is a plain sentence.
nlohmann::json perform(const std::string& name, const nlohmann::json& arguments);

}
