#include "selfcheck/TestFolder.h"

#include <QUuid>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace SelfTest {

namespace {

// What a signal handler needs to clear the folder away, prepared beforehand: it may only make
// async-signal-safe calls, so every path is a ready-made C string.
constexpr std::size_t pathLimit = 4096;
constexpr std::size_t fileCount = std::size(TestFolder::fileNames);
char folderPath[pathLimit];
char filePaths[fileCount][pathLimit];
char runtimePath[pathLimit];
volatile std::sig_atomic_t armed = 0;

constexpr std::array<int, 3> interruptions{SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[interruptions.size()];

void removeAndDie(int signal)
{
    if (armed) {
        for (const char* path : filePaths)
            ::unlink(path);
        ::rmdir(runtimePath);
        ::rmdir(folderPath);
    }
    // Die of the signal itself, so that whoever waits on the process sees why it ended.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool fits(const std::string& text)
{
    return text.size() < pathLimit;
}

void arm(const std::string& folder)
{
    if (!fits(folder + "/three.wav"))
        return;
    std::strcpy(folderPath, folder.c_str());
    std::strcpy(runtimePath, (folder + "/runtime").c_str());
    for (std::size_t i = 0; i < fileCount; ++i)
        std::strcpy(filePaths[i], (folder + "/" + TestFolder::fileNames[i]).c_str());
    struct sigaction action {};
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < interruptions.size(); ++i)
        ::sigaction(interruptions[i], &action, &previous[i]);
    armed = 1;
}

void disarm()
{
    if (!armed)
        return;
    armed = 0;
    for (std::size_t i = 0; i < interruptions.size(); ++i)
        ::sigaction(interruptions[i], &previous[i], nullptr);
}

}

TestFolder::TestFolder()
    : m_uuid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString())
{
    std::error_code error;
    auto temporary = std::filesystem::temp_directory_path(error);
    if (error)
        temporary = "/tmp";
    m_path = (temporary / ("dorvale-player-selftest-" + m_uuid)).string();
    std::filesystem::create_directories(m_path, error);
    arm(m_path);
}

std::string TestFolder::makeRuntimeFolder() const
{
    const std::string runtime = file("runtime");
    if (::mkdir(runtime.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return runtime;
}

TestFolder::~TestFolder()
{
    disarm();
    // Never anything but this run's own folder, whatever the path turned out to be.
    const std::filesystem::path folder(m_path);
    if (m_uuid.empty() || folder.filename().string().find(m_uuid) == std::string::npos)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}
