#include "platform/ExistenceProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t heldFolders = 4;

std::optional<struct stat> statWhole(const std::string& path)
{
    struct stat attributes;
    if (::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return attributes;
}

}

ExistenceProbe::~ExistenceProbe()
{
    for (const Held& held : m_held) {
        if (held.descriptor >= 0)
            ::close(held.descriptor);
    }
}

const ExistenceProbe::Held* ExistenceProbe::hold(std::string_view folder)
{
    ++m_uses;
    for (Held& held : m_held) {
        if (held.folder == folder) {
            held.lastUse = m_uses;
            return &held;
        }
    }
    const std::string name(folder);
    const int descriptor = ::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Only a folder that is surely not there answers for what would be in it; any other failure
    // (too many open files, ...) leaves each path to a stat of its own.
    if (descriptor < 0 && errno != ENOENT && errno != ENOTDIR)
        return nullptr;
    Held* slot = nullptr;
    if (m_held.size() < heldFolders) {
        slot = &m_held.emplace_back();
    } else {
        slot = &*std::min_element(m_held.begin(), m_held.end(),
                                  [](const Held& a, const Held& b) { return a.lastUse < b.lastUse; });
        if (slot->descriptor >= 0)
            ::close(slot->descriptor);
    }
    *slot = {name, descriptor, m_uses};
    return slot;
}

bool ExistenceProbe::exists(const std::string& path)
{
    return attributes(path).has_value();
}

std::optional<struct stat> ExistenceProbe::attributes(const std::string& path)
{
    const auto slash = path.rfind('/');
    // The whole path is walked when its last component is not a plain name, when it is not
    // absolute, or when a NUL would end the text early (stat sees the path only up to it).
    if (slash == std::string::npos || path.front() != '/' || path.find('\0') != std::string::npos)
        return statWhole(path);
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return statWhole(path);
    const Held* held = hold(slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash));
    if (!held)
        return statWhole(path);
    if (held->descriptor < 0)
        return std::nullopt;
    struct stat attributes;
    // The name runs to the end of the path's text, so it ends with the path's own NUL.
    if (::fstatat(held->descriptor, name.data(), &attributes, 0) != 0)
        return std::nullopt;
    return attributes;
}
