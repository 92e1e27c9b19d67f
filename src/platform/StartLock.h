#pragma once

#include <chrono>
#include <string>

// An exclusive lock on a file, held by one starting app at a time (flock). Two apps started at
// the same moment would otherwise both find no instance on the control socket and both run; the
// second now waits until the first serves the socket, then finds it. The kernel drops the lock
// when its holder ends, however it ends. A holder checks, once it has the lock, that the file it
// locked still stands at the path, so the file may be removed while someone waits on it.
class StartLock {
public:
    // Takes the lock at `path` (creating the file, mode 0600), waiting at most `patience` for
    // another holder; after that, or when the file cannot be opened, goes on without it.
    StartLock(const std::string& path, std::chrono::milliseconds patience);
    ~StartLock();

    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    bool isHeld() const { return m_held; }

    // Removes the lock file at `path` when no start holds it (an orderly quit's tidying up).
    // True when it is gone.
    static bool removeUnused(const std::string& path);

private:
    int m_descriptor = -1;
    bool m_held = false;
};
