/*
 * Loads the app's shared library from a path relative to the running executable and calls one of
 * its functions by name, handing it argc and argv. executableFolder reads /proc/self/exe, below
 * joins the relative path set at build time, and reason trims dlerror's text. Each failure prints
 * one sentence to stderr and returns 1. RTLD_NOW resolves every symbol at load, so a library with
 * missing symbols fails here with a message and not later.
 */
#include "platform/AppLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string executableFolder()
{
    char buffer[PATH_MAX];
    // readlink does not add a terminating null, so the string is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    // The folder is returned without its trailing slash, so /opt/x/bin/player gives /opt/x/bin.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// `relative` below `folder`, each leading "../" taken off the folder, so that the path a broken
// install reports is the one a person would look for.
std::string below(std::string folder, std::string_view relative)
{
    // Each leading "../" drops the folder's last part: /opt/x/bin with "../lib/app.so" gives
    // /opt/x/lib/app.so.
    while (relative.substr(0, 3) == "../" && !folder.empty()) {
        folder.erase(folder.rfind('/'));
        relative.remove_prefix(3);
    }
    return folder + "/" + std::string(relative);
}

// dlerror's text, without the path in front that the message already names.
std::string reason(const std::string& path)
{
    const char* text = ::dlerror();
    std::string_view said = text ? text : "unknown reason";
    // dlerror often begins with the path and ": ", and that prefix is removed: "/p/app.so: cannot
    // open shared object file" becomes "cannot open shared object file".
    if (said.substr(0, path.size() + 2) == path + ": ")
        said.remove_prefix(path.size() + 2);
    return std::string(said);
}

}

namespace AppLibrary {

int run(const char* entry, int argc, char** argv)
{
    const std::string folder = executableFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "The app library could not be loaded: the program's own path (/proc/self/exe) cannot be read.\n");
        return 1;
    }
    const std::string path = below(folder, DORVALE_APP_LIBRARY_RELATIVE);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "The app library could not be loaded from %s: %s\n", path.c_str(), reason(path).c_str());
        return 1;
    }
    using Entry = int (*)(int, char**);
    auto function = reinterpret_cast<Entry>(::dlsym(handle, entry));
    if (!function) {
        std::fprintf(stderr, "The app library at %s could not be used: it has no %s.\n", path.c_str(), entry);
        return 1;
    }
    // The entry's return value becomes this function's result.
    return function(argc, argv);
}

}
