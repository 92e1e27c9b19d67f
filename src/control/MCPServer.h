#pragma once

#include "playlists/PlaylistReader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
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

// The longest request line read, its newline not counted: room for update_playlist with the
// largest playlist the tools take written as JSON at three bytes a byte (a \u escape of a
// two-byte character; the short escapes of quotes, backslashes and line breaks take two), and a
// mebibyte for the rest of the request. A longer line is read to its end without being kept and
// answered with a JSON-RPC error.
inline constexpr std::size_t longestLine = 3 * PlaylistReader::largestFile + (std::size_t(1) << 20);

// The most JSON values (objects, lists, texts, numbers, Booleans and nulls) one request line may
// hold: far above any request (a tool call holds a dozen, a batch of a thousand calls some
// 20,000), and a bound on the tree it builds, which costs up to some 100 bytes a value whatever
// the text. Counted while the line is parsed; past it the line is answered with a JSON-RPC error.
inline constexpr std::size_t mostValues = 1000000;

// The most bytes a number in a request line may be written with: far above any number a request
// holds (a double's shortest form takes 24), and a bound on what the JSON parser copies into its
// error message when a number is malformed. Past it the line is answered with a JSON-RPC error.
inline constexpr std::size_t longestNumber = 256;

// The most bytes a text in a request line may be written with between its quotes, a member's
// name included, but for the value of a member named "yaml" (any member of that name, at any
// depth: the rule is kept simple), which update_playlist takes as the playlist's whole text and
// only the line's bound holds. Every other text is short (a path holds at most 4096 bytes, a
// title or a note at most `PlaylistReader::maximumText`), and answers quote some (an unknown
// method or tool, a path that cannot be opened), which would cost a long one several times over.
// It is four times the app's own bound on a request line, so that a request the app turns down
// as too long still reaches it and the agent hears the app's own words. Past it the line is cut
// and answered with a JSON-RPC error.
inline constexpr std::size_t longestText = std::size_t(4) << 20;

// A tool call turned down, with a whole sentence for the agent.
struct Refusal {
    std::string message;
};

// Runs one tool with its arguments (an object) and gives its result object. Throws `Refusal`,
// `PlaylistReader::Failure`, or a std::exception whose what() is a plain sentence.
nlohmann::json perform(const std::string& name, const nlohmann::json& arguments);

}
