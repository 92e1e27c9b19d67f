#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

// A tiny file system of its own (tmpfs) mounted on an empty folder, to fill up or make read-only
// under a test. Needs the right to mount (root in CI); `mounted()` says whether it could be had,
// and a test without it skips. Unmounted at the end, so nothing stays behind.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const std::string& size = "256k") : m_folder(folder)
    {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size + ",mode=0755").c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& path() const { return m_folder; }

    // Writes a file that takes every block left; true when the file system is full afterwards.
    bool fill(const std::string& name = "filler")
    {
        std::ofstream file(m_folder + "/" + name, std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 1 << 20 && file.write(block.data(), block.size()); ++i)
            file.flush();
        return !file;
    }

    // Makes the whole file system read-only, as a remount would on a failing disk.
    bool makeReadOnly()
    {
        return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};
