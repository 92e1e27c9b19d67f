// The MCP mode's protocol layer, seen as an agent host sees it: lines in, lines out.

#include "control/MCPServer.h"
#include "support/McpProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

// Reads a checked-in fixture under the folder named by DORVALE_SOURCE_DIR, or under the working
// directory when that is unset. A file that cannot be opened yields an empty string rather than an
// error, so callers check the size before comparing.
std::string sourceFile(const std::string& relative)
{
    const char* source = std::getenv("DORVALE_SOURCE_DIR");
    // Binary mode brings line endings through byte for byte, because the instructions and tool
    // schemas are compared exactly.
    std::ifstream file(std::string(source ? source : ".") + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each test gets a fresh scratch home and a fresh MCP child process, and talks to it only through
// lines on its standard input and output.
class MCPProtocol : public ::testing::Test {
protected:
    // No app answers at this home; nothing here reaches for one.
    ScratchFolder home;
    McpProcess mcp{{{"DORVALE_PLAYER_HOME", home.path()}}};

    // The next response, which must be one line of JSON.
    Json next()
    {
        // When no line arrives, the failed expectation is recorded and null is returned, so the
        // caller's later checks fail instead of the test stopping here.
        const std::optional<std::string> line = mcp.readLine();
        EXPECT_TRUE(line.has_value()) << "no response";
        if (!line)
            return nullptr;
        // Neither accept nor parse with allow_exceptions false throws, so a malformed reply fails
        // these expectations rather than aborting the test with an exception.
        EXPECT_TRUE(Json::accept(*line)) << *line;
        // One message per line is the framing, so a newline inside a response would split it into
        // two replies for the host.
        EXPECT_EQ(line->find('\n'), std::string::npos);
        return Json::parse(*line, nullptr, false);
    }

    // Sends one line and reads exactly one reply; a line that gets no answer leaves next() waiting
    // until readLine gives up, then failing.
    Json ask(const std::string& line)
    {
        mcp.send(line);
        return next();
    }

    // Sends the line, then a ping: the ping's answer must be the next response.
    void expectSilence(const std::string& line)
    {
        // Silence cannot be seen directly, so a ping with id "after" follows, and its reply must
        // be the very next line; any answer to the first line would arrive first with another id.
        // This relies on replies keeping input order.
        mcp.send(line);
        const Json after = ask(R"({"jsonrpc":"2.0","id":"after","method":"ping"})");
        EXPECT_EQ(after["id"], "after") << "an answer came for: " << line;
    }

    Json toolCall(const std::string& params)
    {
        // The params text is spliced in raw, so callers can pass params that are not an object.
        return ask(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":)" + params + "}");
    }
};

}

TEST_F(MCPProtocol, InitializeAgreesOnAVersionAndTellsWhatThePlayerIs)
{
    struct Case {
        const char* params;
        const char* version;
    };
    // Each version in the list is echoed back. An unknown version string, a numeric version, an
    // empty params object, params that are a string, or no params at all each get the first
    // entry's version.
    const Case cases[] = {
        {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
        {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2023-01-01"})", "2025-11-25"},
        {R"({"protocolVersion":20250326})", "2025-11-25"},
        {R"({})", "2025-11-25"},
        {R"("2025-03-26")", "2025-11-25"},
        {nullptr, "2025-11-25"},
    };
    const std::string instructions = sourceFile("tests/control/data/mcp-instructions.txt");
    ASSERT_FALSE(instructions.empty());
    // All cases go to one process, so repeated initialize requests must each be answered in full.
    for (const Case& c : cases) {
        std::string line = R"({"jsonrpc":"2.0","id":1,"method":"initialize")";
        // With no params text, the line closes right after the method, so the request has no
        // params member at all, which differs from an empty object.
        line += c.params ? std::string(",\"params\":") + c.params + "}" : "}";
        const Json response = ask(line);
        EXPECT_EQ(response["jsonrpc"], "2.0");
        EXPECT_EQ(response["id"], 1);
        const Json& result = response["result"];
        EXPECT_EQ(result["protocolVersion"], c.version) << line;
        EXPECT_EQ(result["capabilities"], Json::parse(R"({"tools":{"listChanged":false}})"));
        EXPECT_EQ(result["serverInfo"]["name"], "dorvale-player");
        EXPECT_EQ(result["serverInfo"]["title"], "Dorvale Player");
        EXPECT_TRUE(result["serverInfo"]["version"].is_string());
        // The instructions are compared whole against the fixture, so any change to the server's
        // text needs the fixture changed too.
        EXPECT_EQ(result["instructions"], instructions);
        // Exactly jsonrpc, id and result, with no error member or extras.
        EXPECT_EQ(response.size(), 3u);
    }
}

TEST_F(MCPProtocol, EchoesTheIdUnchanged)
{
    // Covers ids of every JSON kind. A null id still counts as present and is answered, and the
    // object id is compared with its member order, which ordered_json keeps.
    for (const char* id : {"0", "-3", "\"abc\"", "\"\"", "null", "{\"k\":[1,\"x\"],\"a\":null}", "[1,2]", "true", "2.5"}) {
        const Json response = ask(std::string(R"({"jsonrpc":"2.0","method":"ping","id":)") + id + "}");
        EXPECT_EQ(response["id"], Json::parse(id)) << id;
        EXPECT_EQ(response["result"], Json::object()) << id;
    }
}

TEST_F(MCPProtocol, ListsTheThirteenToolsInOrder)
{
    const Json expected = Json::parse(sourceFile("tests/control/data/mcp-tools.json"));
    // Checking the fixture's size first stops a truncated fixture from passing with fewer
    // comparisons.
    ASSERT_EQ(expected.size(), 13u);
    const Json response = ask(R"({"jsonrpc":"2.0","id":"t","method":"tools/list","params":{}})");
    const Json& tools = response["result"]["tools"];
    ASSERT_EQ(tools.size(), 13u);
    // Comparing dumped text means member order and number formatting inside each schema must match
    // the fixture, not just the values.
    for (size_t i = 0; i < tools.size(); ++i)
        EXPECT_EQ(tools[i].dump(), expected[i].dump()) << "tool " << i + 1;
    // A maximum written 2, not 2.0: the speed schema is read by agents' validators.
    EXPECT_TRUE(tools[12]["inputSchema"]["properties"]["speed"]["maximum"].is_number_integer());
    // The minimum, by contrast, stays a float, so the server must keep the two number kinds apart
    // rather than normalising them.
    EXPECT_TRUE(tools[12]["inputSchema"]["properties"]["speed"]["minimum"].is_number_float());
}

TEST_F(MCPProtocol, AnswersNothingButRequestsWithAnIdAndATextMethod)
{
    // Covers a notification, a tools/call with no id, an unknown method with no id, an id with no
    // method, a non-string method, an empty line, and a lone carriage return, which is taken off
    // to leave an empty line.
    expectSilence(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    expectSilence(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"play"}})");
    expectSilence(R"({"jsonrpc":"2.0","method":"no/such/method"})");
    expectSilence(R"({"jsonrpc":"2.0","id":4})");
    expectSilence(R"({"jsonrpc":"2.0","id":4,"method":7})");
    expectSilence("");
    expectSilence("\r");

    // A request lacking the jsonrpc member is still answered, and the reply still carries "2.0".
    // -32601 is JSON-RPC's method-not-found code, and the exact text pins the member order.
    const Json unknown = ask(R"({"id":5,"method":"resources/list"})");
    EXPECT_EQ(unknown.dump(), R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"Unknown method: resources/list"}})");
}

TEST_F(MCPProtocol, RefusesLinesThatAreNotAnObjectOrAList)
{
    // -32700 is JSON-RPC's parse-error code; the id is null because none can be taken from a line
    // that does not parse.
    const std::string parseError = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"This is not JSON."}})";
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL bytes in those two strings. Covers a blank line, scalars
    // that are valid JSON but neither object nor list, trailing text, a byte that is not UTF-8,
    // and lists nested 600 deep.
    const std::vector<std::string> lines{"   ", "{", "42", "\"ping\"", "null", "true", "{\"id\":1,\"method\":\"ping\"} x",
                                   "{\"id\":1,\"method\":\"ping\"}\0x"s, "{\"id\":1,\"method\":\"ping\"}\0"s,
                                   "{\"id\":1,\"method\":\"p\xff\"}", std::string(600, '[') + std::string(600, ']'),
                                   // Cut short by the input before the parser meets the fault.
                                   "{\"id\":1,\"method\":\"p\\q\"}", "{\"id\":1 \"method\":\"ping\"}",
                                   "{\"id\":1,\"method\":\"ping\"]", "{\"id\":1,\"method\":\"ping\""};
    for (const std::string& line : lines) {
        mcp.send(line);
        // The optional compares equal to the string only when a line arrived and matches it.
        EXPECT_EQ(mcp.readLine(), parseError) << line;
    }
}

// A line past a bound is answered with an error and never read as a request; the next line is
// read as ever.
TEST_F(MCPProtocol, AnswersALinePastABoundWithAnErrorAndGoesOn)
{
    const auto error = [](const std::string& message) {
        // Uses -32600, JSON-RPC's invalid-request code. The message is inserted unescaped, so it
        // must hold no quote or backslash.
        return R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":")" + message + "\"}}";
    };
    const std::string tooLong = error("The request is too long: a request line holds at most 193 MiB (202375168 bytes).");
    const std::string tooLarge = error("The request is too large: a request holds at most 1000000 JSON values.");
    const std::string tooLongANumber = error("The request holds too long a number: a number is written with at most 256 characters.");
    const std::string tooLongAText =
        error("The request holds too long a text: a text is written with at most 4 MiB (4194304 bytes), except a playlist's yaml.");
    // A text exactly at the bound; the cases append one "x" to it to go one byte past.
    const std::string longestText(MCPServer::longestText, 'x');
    // A ping whose params hold a list of `zeros` zeros: five values more.
    const auto pingWithZeros = [](std::size_t zeros) {
        // The top object, id, method, params and the pad list are the five extra values. So
        // mostValues - 5 zeros make exactly mostValues values, and member names are not counted.
        std::string line = R"({"id":1,"method":"ping","params":{"pad":[)";
        for (std::size_t i = 0; i < zeros; ++i)
            line += i ? ",0" : "0";
        return line + "]}}";
    };
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string answer;
    };
    // The number pair shows that a minus sign counts toward longestNumber. The yaml case holds
    // twice longestText yet is answered, because a playlist's yaml is exempt from the text bound.
    const Case cases[] = {
        {"values at the bound", [&] { mcp.send(pingWithZeros(MCPServer::mostValues - 5)); },
         R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        {"one value more", [&] { mcp.send(pingWithZeros(MCPServer::mostValues - 4)); }, tooLarge},
        {"a number at the bound", [&] { mcp.send(R"({"id":1,"method":"ping","params":{"n":)" + std::string(MCPServer::longestNumber, '9') + "}}"); },
         R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        {"a number one byte longer", [&] { mcp.send(R"({"id":1,"method":"ping","params":{"n":-)" + std::string(MCPServer::longestNumber, '9') + "}}"); },
         tooLongANumber},
        {"a text at the bound", [&] { mcp.send(R"({"id":1,"method":"ping","params":{"pad":")" + longestText + "\"}}"); },
         R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        {"a text one byte longer", [&] { mcp.send(R"({"id":1,"method":"ping","params":{"pad":")" + longestText + "x\"}}"); },
         tooLongAText},
        {"a member's name one byte longer", [&] { mcp.send(R"({"id":1,"method":"ping","params":{")" + longestText + "x\":1}}"); },
         tooLongAText},
        {"an unknown method one byte longer", [&] { mcp.send(R"({"id":1,"method":")" + longestText + "x\"}"); }, tooLongAText},
        {"a playlist's text longer", [&] { mcp.send(R"({"id":1,"method":"ping","params":{"yaml":")" + longestText + longestText + "\"}}"); },
         R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        {"a line one byte too long", [&] {
             // A ping, padded with a playlist's text: read whole, it would be answered.
             const std::string head = R"({"id":1,"method":"ping","params":{"yaml":")";
             const std::string tail = R"("}})";
             mcp.write(head);
             const std::string chunk(std::size_t(1) << 20, 'x');
             // Worked through: head + left + tail = longestLine + 1 bytes before send adds the
             // newline. Whole 1 MiB chunks go out while more than one remains, and the final
             // substr writes the remainder, which may itself be a whole chunk.
             std::size_t left = MCPServer::longestLine + 1 - head.size() - tail.size();
             for (; left > chunk.size(); left -= chunk.size())
                 mcp.write(chunk);
             mcp.write(chunk.substr(0, left));
             mcp.send(tail);
         },
         tooLong},
    };
    for (const Case& c : cases) {
        c.send();
        // A generous timeout, since the oversized line takes a while to pass through the pipe.
        EXPECT_EQ(mcp.readLine(std::chrono::seconds(60)), c.answer) << c.name;
        // The ping after each case must come back with its own id, showing the server took up
        // reading again at the next line.
        EXPECT_EQ(ask(R"({"jsonrpc":"2.0","id":"after","method":"ping"})")["id"], "after") << c.name;
    }
}

TEST_F(MCPProtocol, AnswersABatchOnOneLineInOrder)
{
    // The notification in the middle gets no entry, so four requests yield three replies. The
    // unknown method's error keeps its place in request order.
    const Json batch = ask(R"([{"id":1,"method":"ping"},{"method":"ping"},{"id":2,"method":"nope"},{"id":3,"method":"ping"}])");
    ASSERT_TRUE(batch.is_array());
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[0]["id"], 1);
    EXPECT_EQ(batch[1]["error"]["code"], -32601);
    EXPECT_EQ(batch[2]["id"], 3);

    // An empty batch, a batch of only notifications, and a batch holding a non-object entry or a
    // nested list all get no reply at all, not even for their valid entries.
    expectSilence("[]");
    expectSilence(R"([{"method":"ping"},{"method":"tools/list"}])");
    expectSilence(R"([{"id":1,"method":"ping"},1])");
    expectSilence(R"([[{"id":1,"method":"ping"}]])");
}

TEST_F(MCPProtocol, WrapsToolFailuresAsResults)
{
    // Tool failures arrive as a successful JSON-RPC result with isError set. A missing name reads
    // as empty, and names match case-sensitively.
    EXPECT_EQ(toolCall(R"({})").dump(),
              R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":"There is no tool called ."}],"isError":true}})");
    EXPECT_EQ(toolCall(R"({"name":"Play"})")["result"]["content"][0]["text"], "There is no tool called Play.");
    // Arguments that are not an object count as none.
    EXPECT_EQ(toolCall(R"({"name":"seek","arguments":[12]})")["result"]["content"][0]["text"],
              "Say where to go, in seconds from the start of the track.");
    // Only a JSON number is taken as seconds; the string "12" counts as missing.
    EXPECT_EQ(toolCall(R"({"name":"seek","arguments":{"seconds":"12"}})")["result"]["content"][0]["text"],
              "Say where to go, in seconds from the start of the track.");
    // Params that are not an object count as none too.
    EXPECT_EQ(ask(R"({"id":8,"method":"tools/call","params":"seek"})")["result"]["content"][0]["text"],
              "There is no tool called .");
}

TEST_F(MCPProtocol, EndsWithStatusZeroWhenInputEnds)
{
    // The last line needs no newline; \r\n endings are taken off.
    mcp.write("{\"id\":1,\"method\":\"ping\"}\r\n{\"id\":2,\"method\":\"ping\"}");
    // After end of input, the server must still answer the final line that had no newline, then
    // exit.
    mcp.closeInput();
    bool closed = false;
    // closed reports whether the output reached its end within the 30 seconds.
    const std::string output = mcp.readToEnd(std::chrono::seconds(30), &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(output, "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}\n");
    EXPECT_EQ(mcp.exitStatus(), 0);
}

TEST(MCPProtocolInput, EndsAtOnceOnEmptyInput)
{
    ScratchFolder home;
    McpProcess mcp{{{"DORVALE_PLAYER_HOME", home.path()}}};
    mcp.closeInput();
    // Closing input with no lines must end the process with no output at all.
    EXPECT_EQ(mcp.readToEnd(), "");
    EXPECT_EQ(mcp.exitStatus(), 0);
}

TEST(MCPProtocolInput, ReadsALongLineWhole)
{
    ScratchFolder home;
    McpProcess mcp{{{"DORVALE_PLAYER_HOME", home.path()}}};
    // A line of about 300 kB, far beyond a typical 64 KiB pipe buffer, must be gathered whole and
    // its id returned unaltered.
    const std::string id = std::string(300000, 'x');
    mcp.send("{\"id\":\"" + id + "\",\"method\":\"ping\"}");
    const std::optional<std::string> line = mcp.readLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line)["id"], id);
}
