#pragma once

#include <string>

namespace SelfTest {

// The run's own folder: "dorvale-player-selftest-" + a new UUID inside the system's temporary
// folder, so that runs never share files. The playback group writes its recordings there, and
// when the session has no runtime folder, Qt is given "runtime" inside it rather than making
// one of its own in the temporary folder that would outlive the run. It is removed with
// everything in it on every way out: when the run ends, early or not, and when the process is
// interrupted (SIGINT, SIGTERM, SIGHUP) meanwhile. Only a folder whose name holds this run's UUID is ever
// removed. Failures to create or remove it are not reported: the rules that need its files
// fail in their turn.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& uuid() const { return m_uuid; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // "runtime" inside the folder, made private to the user; empty when it cannot be made.
    std::string makeRuntimeFolder() const;

    // The names of the files the group may write there; an interruption removes exactly these,
    // the (empty) runtime folder and then the folder itself.
    static constexpr const char* fileNames[] = {"one.wav", "two.wav", "three.wav", "four.wav"};

private:
    std::string m_uuid;
    std::string m_path;
};

}
