#pragma once

#include <optional>
#include <string>

// The program entry: picks one mode from the command line and runs it.
namespace Launch {

// Tests, in this order and wherever they stand: "--help", "--mcp", "--check", "--selftest";
// none of them starts the windowed app. Never returns.
[[noreturn]] void main(int argc, char** argv);

// "--muted" anywhere on the command line, or DORVALE_PLAYER_MUTED exactly "1". Worked out once.
bool isMuted();

// The first argument after the program path that ends in .yaml or .yml (any case) and does not
// begin with "-": "~" expanded, made absolute and standardized.
std::optional<std::string> playlistArgument();

}
