#pragma once

#include "control/ControlLine.h"
#include "platform/JsonText.h"
#include "support/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The real windowed app, started as its own process for a test and driven over its control
// socket. The app is killed when this goes, should the test not have ended it.
class RunningApp {
public:
    struct Options {
        std::string home;                     // DORVALE_PLAYER_HOME
        std::vector<std::string> arguments;   // after the program path
        // Set (or, with no value, remove) these variables; the rest of the environment is kept.
        std::map<std::string, std::optional<std::string>> environment;
        // Started in a session of its own, without a controlling terminal, as the desktop and
        // the --mcp mode start it.
        bool withoutTerminal = false;
        // The program to start, when not the built dorvale-player (a command a launcher reads).
        std::string program = {};
    };

    // The built dorvale-player.
    static std::string program() { return ChildProcess::program(); }

    // A fresh, short home folder in /tmp (the socket path must stay short), removed by the
    // caller's fixture.
    static std::string temporaryHome()
    {
        std::string pattern = "/tmp/dorvale-app-test-XXXXXX";
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }

    explicit RunningApp(Options options)
        : m_home(std::move(options.home))
    {
        ChildProcess::Environment::Changes changes{
            {"DORVALE_PLAYER_HOME", m_home},
            {"DORVALE_PLAYER_MUTED", "1"},
        };
        if (!std::getenv("QT_QPA_PLATFORM"))
            changes["QT_QPA_PLATFORM"] = "offscreen";
        for (const auto& [name, value] : options.environment)
            changes[name] = value;
        ChildProcess::Environment environment(changes);

        std::vector<std::string> texts{options.program.empty() ? program() : options.program};
        texts.insert(texts.end(), options.arguments.begin(), options.arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        // What the app says on its standard error is kept beside the home, for a failing test.
        m_log = m_home + "/app-" + std::to_string(++counter()) + ".log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (options.withoutTerminal)
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        if (::posix_spawn(&m_pid, texts[0].c_str(), &actions, &attributes, argv.data(), environment.entries()) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    ~RunningApp()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    pid_t pid() const { return m_pid; }
    std::string socketPath() const { return m_home + "/control.sock"; }
    std::string log() const
    {
        std::ifstream file(m_log);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // One request, its reply as JSON; none when nobody answered.
    std::optional<nlohmann::json> ask(const nlohmann::json& request) const
    {
        const auto reply = ControlLine::ask(socketPath(), request.dump(), std::chrono::seconds(20));
        if (!reply)
            return std::nullopt;
        return JsonText::read(*reply);
    }

    // The status object, once the app answers; none when it has not within `deadline`.
    std::optional<nlohmann::json> waitForStatus(std::chrono::milliseconds deadline = std::chrono::seconds(30)) const
    {
        return waitFor([](const nlohmann::json&) { return true; }, deadline);
    }

    // Polls the status until `holds` is true of it.
    template <typename Condition>
    std::optional<nlohmann::json> waitFor(Condition holds, std::chrono::milliseconds deadline = std::chrono::seconds(30)) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (const auto reply = ask({{"command", "status"}}); reply && reply->is_object() && reply->contains("status")) {
                if (holds((*reply)["status"]))
                    return (*reply)["status"];
            }
            if (!isRunning())
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return std::nullopt;
    }

    bool isRunning()
    {
        if (m_pid <= 0 || m_exited)
            return false;
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !m_exited;
    }
    bool isRunning() const { return const_cast<RunningApp*>(this)->isRunning(); }

    // The exit status once the app has ended (-1: by a signal); none when it still runs after
    // `deadline`.
    std::optional<int> waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (isRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!m_exited)
            return std::nullopt;
        return m_status;
    }

    void signal(int number) const { ::kill(m_pid, number); }

private:
    static int& counter()
    {
        static int value = 0;
        return value;
    }

    std::string m_home;
    std::string m_log;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};
