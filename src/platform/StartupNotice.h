#pragma once

#include <string>

// The desktop's launch feedback on X11 (the freedesktop start-up notification protocol).
// A launcher that starts the app with a start-up token (DESKTOP_STARTUP_ID) shows a busy pointer
// until a window of that start appears or the start says it is over. A start that hands its
// playlist to the app already running ends without a window, so it says so itself.
namespace StartupNotice {

// Tells the X server's clients that the start named `id` is over ("remove: ID=…"). Nothing
// happens when `id` is empty or no X display can be reached.
void finish(const std::string& id);

// The message for `id`, as the protocol writes it: the value quoted when it holds a blank, a
// quote or a backslash.
std::string removal(const std::string& id);

}
