#pragma once

#include <string>

// The desktop's file manager.
namespace FileManager {

// Shows the file at `path` (absolute) selected in a file manager window, through the
// org.freedesktop.FileManager1 service on the session bus. When no session bus or no such
// service answers, opens the folder that holds the file instead: never the file itself, which
// would start whatever application the file's type is bound to. Returns at once; the answer
// of the bus is awaited on the event loop.
void reveal(const std::string& path);

}
