#include "platform/AppLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

std::string executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}

namespace AppLibrary {

int run(const char* entry, int argc, char** argv)
{
    const std::string folder = executableFolder();
    const std::string path = folder + "/" + DORVALE_APP_LIBRARY_RELATIVE;
    void* handle = folder.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "This mode is not built yet: %s could not be loaded.\n", path.c_str());
        return 1;
    }
    using Entry = int (*)(int, char**);
    auto function = reinterpret_cast<Entry>(::dlsym(handle, entry));
    if (!function) {
        std::fprintf(stderr, "This mode is not built yet: %s has no %s.\n", path.c_str(), entry);
        return 1;
    }
    return function(argc, argv);
}

}
