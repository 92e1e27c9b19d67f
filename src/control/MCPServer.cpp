#include "control/MCPServer.h"

#include "control/MCPCatalogue.h"
#include "control/MCPLineInput.h"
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
#include <string_view>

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

void writeAll(std::string_view bytes)
{
    size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(protocolOutput, bytes.data() + offset, bytes.size() - offset);
        if (written < 0 && errno == EINTR)
            continue;
        // The agent host has stopped reading: nobody will see another answer, so carrying out
        // further requests would only change things behind its back.
        if (written <= 0)
            std::_Exit(1);
        offset += static_cast<size_t>(written);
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
    // The newline is written on its own: appended, it could make a long line copy itself.
    writeAll(line);
    writeAll("\n");
}

enum class Outcome { done, failed };

Json toolResult(std::string text, Outcome outcome)
{
    return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::move(text)}}})},
                {"isError", outcome == Outcome::failed}};
}

Json call(const std::string& name, Json arguments)
{
    try {
        nlohmann::json converted(arguments);
        // A request's texts may be long: they are held once, not twice, while the tool works.
        arguments = Json();
        const nlohmann::json result = MCPServer::perform(name, converted);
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

Json response(Json&& id, const char* outcome, Json&& value)
{
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["id"] = std::move(id);
    message[outcome] = std::move(value);
    return message;
}

// Answers one message. The id and the arguments are taken out of it, not copied: a request may
// be long, and its answer may hold as much again.
std::optional<Json> answer(Json& message)
{
    const auto id = message.find("id");
    if (id == message.end())
        return std::nullopt;
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string())
        return std::nullopt;
    const auto paramsMember = message.find("params");
    Json params = paramsMember != message.end() && paramsMember->is_object() ? std::move(*paramsMember) : Json::object();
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
                      arguments != params.end() && arguments->is_object() ? std::move(*arguments) : Json::object());
    } else {
        return response(std::move(*id), "error", Json{{"code", -32601}, {"message", "Unknown method: " + name}});
    }
    return response(std::move(*id), "result", std::move(result));
}

Json failure(int code, std::string message)
{
    return response(nullptr, "error", Json{{"code", code}, {"message", std::move(message)}});
}

// A request past a bound: the line was never read as a whole, so its id is not known.
const int invalidRequest = -32600;

const std::string tooLong = "The request is too long: a request line holds at most " +
                            std::to_string(MCPServer::longestLine >> 20) + " MiB (" +
                            std::to_string(MCPServer::longestLine) + " bytes).";
const std::string tooLarge = "The request is too large: a request holds at most " +
                             std::to_string(MCPServer::mostValues) + " JSON values.";
const std::string tooLongANumber = "The request holds too long a number: a number is written with at most " +
                                   std::to_string(MCPServer::longestNumber) + " characters.";
const std::string tooLongAText = "The request holds too long a text: a text is written with at most " +
                                 std::to_string(MCPServer::longestText >> 20) + " MiB (" +
                                 std::to_string(MCPServer::longestText) + " bytes), except a playlist's yaml.";

// Answers a line read to its end, not cut short.
void handle(JsonText::OrderedReading reading)
{
    if (reading.isTooLarge) {
        send(failure(invalidRequest, tooLarge));
        return;
    }
    if (!reading.value) {
        send(failure(-32700, "This is not JSON."));
        return;
    }
    Json& message = *reading.value;
    if (message.is_object()) {
        if (auto answered = answer(message))
            send(*answered);
        return;
    }
    // A batch: answered only when every element is an object.
    if (!std::all_of(message.begin(), message.end(), [](const Json& element) { return element.is_object(); }))
        return;
    Json responses = Json::array();
    for (Json& element : message) {
        if (auto answered = answer(element))
            responses.push_back(std::move(*answered));
    }
    if (!responses.empty())
        send(responses);
}

}

namespace MCPServer {

void run()
{
    ::signal(SIGPIPE, SIG_IGN);
    AppStarter::rememberExecutable();
    takeStandardOutput();
    MCPLineInput input(0, longestLine, longestNumber, longestText);
    while (input.startLine()) {
        // Parsed as it comes: the line is never held, only the value built from it.
        JsonText::OrderedReading reading;
        try {
            reading = JsonText::readOrdered(input.stream(), mostValues);
        } catch (const MCPLineInput::Cut&) {
            // Too long, holding a NUL byte or too long a number or text, or not JSON: refused
            // below, whatever its start built.
        }
        input.skipRest();
        if (input.isTooLong())
            send(failure(invalidRequest, tooLong));
        else if (input.holdsNul())
            send(failure(-32700, "This is not JSON."));
        else if (input.holdsLongNumber())
            send(failure(invalidRequest, tooLongANumber));
        else if (input.holdsLongText())
            send(failure(invalidRequest, tooLongAText));
        else if (!input.isEmpty())
            handle(std::move(reading));
    }
    std::exit(0);
}

}
