#include "platform/ExistenceProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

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
    release();
}

void ExistenceProbe::release()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_holding = false;
}

void ExistenceProbe::hold(std::string_view folder)
{
    if (m_holding && folder == m_folder)
        return;
    release();
    m_folder = std::string(folder);
    m_descriptor = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Only a folder that is surely not there answers for what would be in it; any other failure
    // (too many open files, ...) leaves each path to a stat of its own.
    m_holding = m_descriptor >= 0 || errno == ENOENT || errno == ENOTDIR;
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
    hold(slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash));
    if (!m_holding)
        return statWhole(path);
    if (m_descriptor < 0)
        return std::nullopt;
    struct stat attributes;
    // The name runs to the end of the path's text, so it ends with the path's own NUL.
    if (::fstatat(m_descriptor, name.data(), &attributes, 0) != 0)
        return std::nullopt;
    return attributes;
}
