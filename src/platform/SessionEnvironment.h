#pragma once

#include <map>
#include <string>
#include <string_view>

// The graphical session's environment as the user's service manager keeps it: the text that
// `systemctl --user show-environment` prints, one NAME=value a line.
namespace SessionEnvironment {

// The variables in that text. A value systemctl had to quote ($'...' with C-style escapes) is
// unquoted; one with an escape other than \n, \t, \\, \' or \" is left out, as is a line
// without "=" or without a name. A later line for the same name wins.
std::map<std::string, std::string> parse(std::string_view output);

}
