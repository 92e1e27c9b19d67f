#pragma once

#include "control/ControlLine.h"
#include "control/StandInConnections.h"
#include "platform/JsonText.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A stand-in for the app's control server: listens at a socket path, takes one request line per
// connection (up to the app's limit, refusing a longer one unread), answers with one reply line
// and closes, as the real server does. By default it
// keeps an open playlist and answers "status", "open" and "reload" as the app would, and every
// other command with the status; `reply` replaces that with any reply line.
class FakeApp {
public:
    explicit FakeApp(const std::string& socketPath) : m_path(socketPath)
    {
        m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un record = ControlLine::address(socketPath);
        if (::bind(m_listening, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0 || ::listen(m_listening, 16) != 0) {
            ::close(m_listening);
            m_listening = -1;
            return;
        }
        m_thread = std::thread([this] { serve(); });
    }

    ~FakeApp()
    {
        if (m_listening >= 0) {
            ::shutdown(m_listening, SHUT_RDWR);
            m_thread.join();
            ::close(m_listening);
            ::unlink(m_path.c_str());
        }
    }

    bool listening() const { return m_listening >= 0; }

    // Answers every request with this line from now on (none: closes without a reply). The line
    // is kept as a copy: the server thread may still be answering when the test has gone on, so
    // it must never read anything the test owns.
    void reply(std::optional<std::string> line)
    {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(line);
        m_replies = true;
    }

    void setOpenPlaylist(std::optional<std::string> path)
    {
        std::lock_guard lock(m_mutex);
        m_openPath = std::move(path);
    }

    // Every request line received so far, parsed (or null when it was not JSON).
    std::vector<nlohmann::json> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    std::vector<std::string> commands() const
    {
        std::vector<std::string> names;
        for (const nlohmann::json& request : requests())
            names.push_back(request.is_object() ? request.value("command", "") : "");
        return names;
    }

    nlohmann::json status() const
    {
        std::lock_guard lock(m_mutex);
        return statusHeld();
    }

private:
    nlohmann::json statusHeld() const
    {
        nlohmann::json playlist{{"open", m_openPath.has_value()}, {"track_count", 0}, {"warnings", nlohmann::json::array()},
                                {"tracks_not_ready", nlohmann::json::array()}, {"plays_next_track", true}};
        if (m_openPath)
            playlist["path"] = *m_openPath;
        return {{"playlist", playlist}, {"playback", {{"speed", 1}, {"state", "stopped"}}}};
    }

    void serve()
    {
        for (;;) {
            const int connection = nextConnection(m_listening);
            if (connection < 0)
                return;
            const ControlLine::LimitedLine read = ControlLine::readLine(connection, ControlLine::requestLimit);
            if (read.isTooLong) {
                // As the app does: the rest is left unread, the client told why.
                ControlLine::writeLine(tooLong(), connection);
            } else if (const std::optional<std::string>& line = read.line) {
                std::optional<std::string> answer;
                {
                    std::lock_guard lock(m_mutex);
                    m_requests.push_back(JsonText::read(*line).value_or(nlohmann::json()));
                    answer = m_replies ? m_reply : defaultReply(m_requests.back());
                }
                if (answer)
                    ControlLine::writeLine(*answer, connection);
            }
            ::close(connection);
        }
    }

    static std::string tooLong()
    {
        return JsonText::controlReply(
            {{"ok", false}, {"error", "The request is too long: a request line holds at most 1 MiB (1048576 bytes)."}});
    }

    std::string defaultReply(const nlohmann::json& request)
    {
        const std::string command = request.is_object() ? request.value("command", "") : "";
        if (command == "open" && request.contains("path"))
            m_openPath = request["path"].get<std::string>();
        return JsonText::controlReply({{"ok", true}, {"status", statusHeld()}});
    }

    std::string m_path;
    int m_listening = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    bool m_replies = false;
    std::optional<std::string> m_reply;
    std::optional<std::string> m_openPath;
    std::vector<nlohmann::json> m_requests;
};
