/*
 * Names and checks the place of the control socket. The bound path is the socket address's own cut
 * of the given path. prepare makes the home folder and the socket's folder, then refuses a
 * directory at the socket's path or a folder this process cannot write to and enter, and words
 * each refusal through couldNotMake.
 */
#include "control/ControlSocket.h"

#include "control/ControlLine.h"
#include "platform/FolderMaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ControlSocket {

std::string couldNotMake(const std::string& path, int error)
{
    return "the control socket " + path + " could not be made (" + std::strerror(error) + ").";
}

std::string boundPath(const std::string& path)
{
    const sockaddr_un record = ControlLine::address(path);
    return std::string(record.sun_path, strnlen(record.sun_path, sizeof record.sun_path));
}

std::optional<std::string> prepare(const std::string& path, const std::string& home)
{
    const std::string bound = boundPath(path);
    const size_t slash = bound.rfind('/');
    // A path without a slash lies in the current folder, and one such as "/s" lies in the root.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : bound.substr(0, slash);
    // The home folder is made even when the socket lies elsewhere: its writers expect it.
    const int homeError = FolderMaker::makePrivate(home);
    const int folderError = folder == home ? homeError : FolderMaker::makeOwn(folder);
    if (folderError)
        return couldNotMake(bound, folderError);
    struct stat attributes;
    if (::lstat(bound.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode))
        return couldNotMake(bound, EISDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return couldNotMake(bound, errno);
    return std::nullopt;
}

}
