#pragma once

#include <sys/types.h>

#include <string>

// The one way this program makes folders: the app's own (places, settings, control socket),
// which nobody else may enter, and the folders an agent's playlist needs, which follow the
// user's umask like `mkdir -p`.
namespace FolderMaker {

// Makes `folder` and every missing folder above it, each with `mode` (less the umask). A folder
// that is already there is left as it is. 0 when the folder stands afterwards, else the errno of
// the first failure (ENOTDIR when something other than a folder is in the way).
int make(const std::string& folder, mode_t mode);

// `make` with mode 0700: only the user may enter what is made.
int makePrivate(const std::string& folder);

// `makePrivate`, then checks that the folder is fit to hold the user's control socket in a
// folder that others may write to, such as /tmp: a real folder (not a symbolic link), owned by
// this user and closed to everyone else. 0, or EPERM when it is someone else's or open to others
// (another user made it first, or a hand changed it), ENOTDIR when it is not a folder.
int makeOwn(const std::string& folder);

}
