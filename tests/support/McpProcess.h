#pragma once

#include "support/ChildProcess.h"
#include "support/TestTime.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// `dorvale-player --mcp` as a child process, driven line by line the way an agent host does:
// requests on its standard input, responses read from its standard output with a deadline.
class McpProcess {
public:
    // `environment` entries are set (or, with an empty optional, removed) on top of this
    // process's environment. `program`: another build of dorvale-player than this one's.
    explicit McpProcess(const std::map<std::string, std::optional<std::string>>& environment, std::string program = executable())
    {
        ChildProcess::Environment merged(environment);

        std::string flag = "--mcp";
        char* arguments[] = {program.data(), flag.data(), nullptr};

        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execve(program.c_str(), arguments, merged.entries());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }

    ~McpProcess()
    {
        closeInput();
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    McpProcess(const McpProcess&) = delete;
    McpProcess& operator=(const McpProcess&) = delete;

    static std::string executable()
    {
        return ChildProcess::program();
    }

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Ends the apps that a server started for this home: each test's home is a fresh folder, so
    // the processes whose environment names it are this test's own and nobody else's.
    static void endAppsStartedFor(const std::string& home)
    {
        for (const pid_t app : appsStartedFor(home))
            ::kill(app, SIGKILL);
    }

    // The processes (other than this one) whose environment names `home` as theirs.
    static std::vector<pid_t> appsStartedFor(const std::string& home)
    {
        const std::string marker = "DORVALE_PLAYER_HOME=" + home;
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos || std::to_string(::getpid()) == name)
                continue;
            std::ifstream file(entry.path() / "environ", std::ios::binary);
            std::string variable;
            while (std::getline(file, variable, '\0')) {
                if (variable == marker) {
                    found.push_back(std::stoi(name));
                    break;
                }
            }
        }
        return found;
    }

    // Writes the bytes as they are (add the newline yourself).
    void write(const std::string& bytes)
    {
        size_t offset = 0;
        while (offset < bytes.size()) {
            const ssize_t written = ::write(m_input, bytes.data() + offset, bytes.size() - offset);
            if (written <= 0)
                return;
            offset += static_cast<size_t>(written);
        }
    }

    void send(const std::string& line) { write(line + "\n"); }

    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    // The next whole line of standard output, or none when the output ended or the deadline passed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + TestTime::scaled(timeout);
        for (;;) {
            const size_t newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            if (!fill(deadline))
                return std::nullopt;
        }
    }

    // Everything written to standard output until it closes (or the deadline passes).
    std::string readToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(30), bool* closed = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + TestTime::scaled(timeout);
        while (fill(deadline)) { }
        if (closed)
            *closed = m_outputEnded;
        std::string rest = std::move(m_buffer);
        m_buffer.clear();
        return rest;
    }

    // The exit status, waiting at most `timeout`; none when it has not exited normally by then.
    std::optional<int> exitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + TestTime::scaled(timeout);
        while (!m_status) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_status = status;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            ::usleep(5000);
        }
        if (!WIFEXITED(*m_status))
            return std::nullopt;
        return WEXITSTATUS(*m_status);
    }

private:
    bool fill(std::chrono::steady_clock::time_point deadline)
    {
        if (m_outputEnded)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watch{m_output, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[65536];
        const ssize_t count = ::read(m_output, chunk, sizeof chunk);
        if (count <= 0) {
            m_outputEnded = true;
            return false;
        }
        m_buffer.append(chunk, static_cast<size_t>(count));
        return true;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_buffer;
    bool m_outputEnded = false;
    std::optional<int> m_status;
};
