#include "control/MCPServer.h"

#include "control/MCPCatalogue.h"
#include "platform/AppStarter.h"
#include "platform/JsonText.h"
#include "playlists/PlaylistReaderFailure.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

// The protocol layer of the MCP mode: the message loop, the method dispatch and the wrapping of
// tool results. What each tool does is in MCPToolActions.cpp.

using Json = nlohmann::ordered_json;

namespace {

// The descriptor protocol lines go to. Standard output itself is pointed at standard error
// while the server runs, so that no stray write of a library can break the stream.
int protocolOutput = 1;

void takeStandardOutput()
{
    const int duplicate = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (duplicate < 0)
        return;
    protocolOutput = duplicate;
    if (::dup2(2, 1) < 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
}

// One value as one line on the protocol stream; nothing at all when it cannot be written.
void send(const Json& value)
{
    std::string line;
    try {
        line = JsonText::compact(value);
    } catch (const std::exception&) {
        return;
    }
    line.push_back('\n');
    size_t offset = 0;
    while (offset < line.size()) {
        const ssize_t written = ::write(protocolOutput, line.data() + offset, line.size() - offset);
        if (written < 0 && errno == EINTR)
            continue;
        // The agent host has stopped reading: nobody will see another answer, so carrying out
        // further requests would only change things behind its back.
        if (written <= 0)
            std::_Exit(1);
        offset += static_cast<size_t>(written);
    }
}

enum class Outcome { done, failed };

Json toolResult(std::string text, Outcome outcome)
{
    return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::move(text)}}})},
                {"isError", outcome == Outcome::failed}};
}

Json call(const std::string& name, const Json& arguments)
{
    try {
        const nlohmann::json result = MCPServer::perform(name, nlohmann::json(arguments));
        return toolResult(JsonText::indented(result), Outcome::done);
    } catch (const MCPServer::Refusal& refusal) {
        return toolResult(refusal.message, Outcome::failed);
    } catch (const PlaylistReader::Failure& failure) {
        return toolResult(failure.text(), Outcome::failed);
    } catch (const std::exception& error) {
        return toolResult(std::string("That could not be done: ") + error.what(), Outcome::failed);
    } catch (...) {
        return toolResult("That could not be done: something went wrong inside the server.", Outcome::failed);
    }
}

std::optional<Json> answer(const Json& message)
{
    const auto id = message.find("id");
    if (id == message.end())
        return std::nullopt;
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string())
        return std::nullopt;
    const auto paramsMember = message.find("params");
    const Json params = paramsMember != message.end() && paramsMember->is_object() ? *paramsMember : Json::object();
    const std::string name = method->get<std::string>();

    Json result;
    if (name == "initialize") {
        std::string version = MCPServer::versions().front();
        if (const auto asked = params.find("protocolVersion"); asked != params.end() && asked->is_string()) {
            const auto& known = MCPServer::versions();
            if (std::find(known.begin(), known.end(), asked->get<std::string>()) != known.end())
                version = asked->get<std::string>();
        }
        result = Json{
            {"protocolVersion", version},
            {"capabilities", {{"tools", {{"listChanged", false}}}}},
            {"serverInfo", {{"name", "dorvale-player"}, {"title", "Dorvale Player"}, {"version", MCPServer::version()}}},
            {"instructions", MCPServer::instructions()},
        };
    } else if (name == "ping") {
        result = Json::object();
    } else if (name == "tools/list") {
        result = Json{{"tools", MCPServer::tools()}};
    } else if (name == "tools/call") {
        const auto toolName = params.find("name");
        const auto arguments = params.find("arguments");
        result = call(toolName != params.end() && toolName->is_string() ? toolName->get<std::string>() : std::string(),
                      arguments != params.end() && arguments->is_object() ? *arguments : Json::object());
    } else {
        return Json{{"jsonrpc", "2.0"},
                    {"id", *id},
                    {"error", {{"code", -32601}, {"message", "Unknown method: " + name}}}};
    }
    return Json{{"jsonrpc", "2.0"}, {"id", *id}, {"result", std::move(result)}};
}

void handle(const std::string& line)
{
    const std::optional<Json> message = JsonText::readOrdered(line);
    if (!message) {
        send(Json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "This is not JSON."}}}});
        return;
    }
    if (message->is_object()) {
        if (auto response = answer(*message))
            send(*response);
        return;
    }
    // A batch: answered only when every element is an object.
    if (!std::all_of(message->begin(), message->end(), [](const Json& element) { return element.is_object(); }))
        return;
    Json responses = Json::array();
    for (const Json& element : *message) {
        if (auto response = answer(element))
            responses.push_back(std::move(*response));
    }
    if (!responses.empty())
        send(responses);
}

// Reads standard input one line at a time, without its line ending ("\n" or "\r\n").
class LineReader {
public:
    std::optional<std::string> next()
    {
        for (;;) {
            const size_t newline = m_buffer.find('\n', m_scanned);
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                m_scanned = 0;
                return withoutReturn(std::move(line));
            }
            m_scanned = m_buffer.size();
            if (m_ended) {
                if (m_buffer.empty())
                    return std::nullopt;
                std::string line = std::move(m_buffer);
                m_buffer.clear();
                m_scanned = 0;
                return withoutReturn(std::move(line));
            }
            char chunk[65536];
            const ssize_t count = ::read(0, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                m_ended = true;
            else
                m_buffer.append(chunk, static_cast<size_t>(count));
        }
    }

private:
    static std::string withoutReturn(std::string line)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    std::string m_buffer;
    size_t m_scanned = 0;
    bool m_ended = false;
};

}

namespace MCPServer {

void run()
{
    ::signal(SIGPIPE, SIG_IGN);
    AppStarter::rememberExecutable();
    takeStandardOutput();
    LineReader input;
    while (const std::optional<std::string> line = input.next()) {
        if (!line->empty())
            handle(*line);
    }
    std::exit(0);
}

}
