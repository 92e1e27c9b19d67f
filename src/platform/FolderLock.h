#pragma once

#include <chrono>
#include <string>

// An advisory lock (flock) that our own writers hold on a file's folder from reading the file
// for a change until the changed file is in place, so that two of our processes changing one
// file never both start from the same old text. It binds only writers that take it too; other
// programs are caught by the stamp check of TextFile::writeAtomically.
//
// The folder locked is the deepest one of the file's path that exists (the file's own folder
// may be made by the write), following symbolic links to the file they name. A folder made
// while we waited is locked instead, so every writer of one file ends up holding the same lock.
class FolderLock {
public:
    enum class Outcome {
        held,      // ours until destroyed
        busy,      // another writer kept it for the whole patience
        unusable,  // the file system has no such locks, or no folder could be opened
    };

    FolderLock(const std::string& file, std::chrono::milliseconds patience);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome outcome() const { return m_outcome; }

private:
    int m_descriptor = -1;
    Outcome m_outcome = Outcome::unusable;
};
