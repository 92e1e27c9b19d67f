#include "app/MissingFiles.h"

namespace {

// Large enough that blocks are few, small enough that the last one wastes little.
constexpr std::size_t blockSize = 64 * 1024;
constexpr std::size_t recentFolders = 4;

}

void MissingFiles::add(std::string_view path, bool ownTrack)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    const std::string_view name = path.substr(folder.size());
    // Tracks often take turns between a few folders (an album's, then loose files'): the last
    // few are looked at before a folder is kept again.
    std::size_t index = m_folders.size();
    for (std::size_t back = 1; back <= recentFolders && back <= m_folders.size(); ++back) {
        if (m_folders[m_folders.size() - back] == folder) {
            index = m_folders.size() - back;
            break;
        }
    }
    if (index == m_folders.size())
        m_folders.emplace_back(folder);
    if (m_names.empty() || m_names.back().size() + name.size() > m_names.back().capacity()) {
        m_names.emplace_back();
        m_names.back().reserve(std::max(blockSize, name.size()));
    }
    std::string& block = m_names.back();
    m_entries.push_back({static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(m_names.size() - 1),
                         static_cast<std::uint32_t>(block.size()), static_cast<std::uint32_t>(name.size()), ownTrack});
    block.append(name);
}

void MissingFiles::forEach(const std::function<void(const std::string&)>& each) const
{
    std::string path;
    for (const bool own : {true, false}) {
        for (const Entry& entry : m_entries) {
            if (static_cast<bool>(entry.ownTrack) != own)
                continue;
            path.assign(m_folders[entry.folder]);
            path.append(m_names[entry.name], entry.start, entry.size);
            each(path);
        }
    }
}
