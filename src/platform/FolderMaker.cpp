#include "platform/FolderMaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace FolderMaker {

int make(const std::string& folder, mode_t mode)
{
    struct stat attributes;
    if (::stat(folder.c_str(), &attributes) == 0)
        return S_ISDIR(attributes.st_mode) ? 0 : ENOTDIR;
    size_t position = 0;
    while (position != std::string::npos) {
        position = folder.find('/', position + 1);
        const std::string step = folder.substr(0, position);
        if (step.empty() || ::mkdir(step.c_str(), mode) == 0)
            continue;
        const int error = errno;
        // EEXIST: there already, or made meanwhile by another process; EACCES or EROFS on a
        // folder that is already there (such as /home) says nothing about the folders below it.
        if (::stat(step.c_str(), &attributes) == 0) {
            if (!S_ISDIR(attributes.st_mode))
                return ENOTDIR;
            continue;
        }
        return error;
    }
    return 0;
}

int makePrivate(const std::string& folder)
{
    return make(folder, 0700);
}

int makeOwn(const std::string& folder)
{
    if (const int error = makePrivate(folder))
        return error;
    // A trailing slash would make lstat follow a symbolic link.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat attributes;
    if (::lstat(path.c_str(), &attributes) != 0)
        return errno;
    if (S_ISLNK(attributes.st_mode))
        return EPERM;
    if (!S_ISDIR(attributes.st_mode))
        return ENOTDIR;
    if (attributes.st_uid != ::geteuid() || (attributes.st_mode & 077) != 0)
        return EPERM;
    return 0;
}

}
