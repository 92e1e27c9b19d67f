// The MCP mode's standard input, line by line: what each line gives the parser, and what is
// known of it once it has been read to its end.

#include "control/MCPLineInput.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bound on a number's length in these tests.
constexpr std::size_t longestNumber = 16;
// And on a text's.
constexpr std::size_t longestText = 64;

// Reads `input` through a line input on a pipe, calling `read` with each line started, to read
// it to its end.
void readLines(const std::string& input, std::size_t limit, const std::function<void(MCPLineInput&)>& read)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    std::thread writer([&] {
        for (std::size_t offset = 0; offset < input.size();) {
            const ssize_t written = ::write(pipe[1], input.data() + offset, input.size() - offset);
            if (written <= 0)
                break;
            offset += static_cast<std::size_t>(written);
        }
        ::close(pipe[1]);
    });
    MCPLineInput lines(pipe[0], limit, longestNumber, longestText);
    while (lines.startLine())
        read(lines);
    writer.join();
    ::close(pipe[0]);
}

// Each line as the stream gives it, and whether it cut the line short, with what was found once
// the line was read to its end; `taking` bytes of each line are read from the stream first (all
// when none is given).
std::vector<std::string> linesOf(const std::string& input, std::size_t limit, std::size_t taking = std::string::npos)
{
    std::vector<std::string> found;
    readLines(input, limit, [&](MCPLineInput& lines) {
        std::string given;
        try {
            for (std::istreambuf_iterator<char> at(lines.stream()), end; at != end && given.size() < taking; ++at)
                given += *at;
        } catch (const MCPLineInput::Cut&) {
            given += " (cut)";
        }
        lines.skipRest();
        if (lines.isTooLong())
            given += " (too long)";
        if (lines.holdsNul())
            given += " (NUL)";
        if (lines.holdsLongNumber())
            given += " (long number)";
        if (lines.holdsLongText())
            given += " (long text)";
        if (lines.isEmpty())
            given += " (empty)";
        found.push_back(given);
    });
    return found;
}

}

TEST(MCPLineInput, GivesEachLineUpToWhereItEndsOrIsCut)
{
    using namespace std::string_literals;
    struct Case {
        std::string input;
        std::size_t limit;
        std::vector<std::string> lines;
    };
    // 200,000 bytes of JSON, over many chunks of the pipe.
    const std::string chunks = "[" + std::string(199998, ' ') + "]";
    const Case cases[] = {
        {"", 8, {}},
        {"12345678\n", 8, {"12345678"}},
        {"123456789\n[2]\n", 8, {"12345678 (cut) (too long)", "[2]"}},
        // A carriage return before the newline is the line's, as JSON's blank.
        {"1234567\r\n1234567\r", 8, {"1234567\r", "1234567\r"}},
        {"12345678\r\n", 8, {"12345678 (cut) (too long)"}},
        // An empty line is no JSON either.
        {"\n\r\n\r\r\n[3]", 8, {" (cut) (empty)", "\r (cut) (empty)", "\r\r (cut)", "[3]"}},
        {"{}\0junk\n[2]\n"s, 8, {"{} (cut) (NUL)", "[2]"}},
        {"\0\n"s, 8, {" (cut) (NUL)"}},
        {"123456789\0\n"s, 8, {"12345678 (cut) (too long)"}},
        {"1\n123456789012345678901234567890\n2\n", 8, {"1", "12345678 (cut) (too long)", "2"}},
        // A text still open at the line's end, or holding a control character, is no JSON.
        {"[\"ab\n[2]\n", 8, {"[\"ab (cut)", "[2]"}},
        {"[\"a\\\"\n", 8, {"[\"a\\\" (cut)"}},
        {"[\"a\\\\\"]\n", 8, {"[\"a\\\\\"]"}},
        {"[\"a\tb\"]\n[1,\t2]\n", 8, {"[\"a (cut)", "[1,\t2]"}},
        {"[\"a\",\"", 8, {"[\"a\",\" (cut)"}},
        // Over many chunks of the pipe: a line at the limit is given whole, one byte more is not.
        {chunks + "\n[2]\n", chunks.size(), {chunks, "[2]"}},
        {chunks + "y\n[2]\n", chunks.size(), {chunks + " (cut) (too long)", "[2]"}},
        {"[1]\n" + chunks + "y", chunks.size(), {"[1]", chunks + " (cut) (too long)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.input, c.limit), c.lines) << c.input.substr(0, 40) << " (" << c.input.size() << " bytes)";
}

// A reader that stops early (a parse error, a bound) leaves the rest of the line to be skipped,
// and the line's length and contents are still known.
TEST(MCPLineInput, SkipsWhatIsLeftOfALineReadInPart)
{
    using namespace std::string_literals;
    const std::string chunks = "[" + std::string(199998, ' ') + "]";
    EXPECT_EQ(linesOf("[1,2\0def\n[22]\n"s, 8, 2), (std::vector<std::string>{"[1 (NUL)", "[2"}));
    EXPECT_EQ(linesOf(chunks + "\n[22]\n", chunks.size(), 3), (std::vector<std::string>{"[  ", "[22"}));
    EXPECT_EQ(linesOf(chunks + "y\n[22]\n", chunks.size(), 3), (std::vector<std::string>{"[   (too long)", "[22"}));
    EXPECT_EQ(linesOf("\r\n1\n", 8, 0), (std::vector<std::string>{" (empty)", ""}));
}

// At a fault, the JSON parser copies everything since the start of the last text or number it
// began into its error message several times over: the stream cuts the line before the fault
// instead, and the next line is read as ever. Faults within a number are the parser's.
TEST(MCPLineInput, CutsALineBeforeAFaultOfJson)
{
    struct Case {
        std::string line;
        std::string given;
    };
    const Case cut[] = {
        // In a text: escapes,
        {R"(["a\q"])", R"(["a\ (cut))"},
        {R"(["\u12g4"])", R"(["\u12 (cut))"},
        {R"(["\u123"])", R"(["\u123 (cut))"},
        // UTF-16 surrogates that are no pair,
        {R"(["\udc00"])", R"(["\udc0 (cut))"},
        {R"(["\ud800x"])", R"(["\ud800 (cut))"},
        {R"(["\ud800\n"])", R"(["\ud800\ (cut))"},
        {R"(["\uD800\uD800"])", R"(["\uD800\uD80 (cut))"},
        {R"(["\ud800\u0041"])", R"(["\ud800\u004 (cut))"},
        // bytes that are no UTF-8 (RFC 3629: no stray or missing continuation, no overlong form,
        // no surrogate, nothing past U+10FFFF).
        {"[\"\x80\"]", "[\" (cut)"},
        {"[\"\xC1\xBF\"]", "[\" (cut)"},
        {"[\"\xC3x\"]", "[\"\xC3 (cut)"},
        {"[\"\xE0\x9F\xBF\"]", "[\"\xE0 (cut)"},
        {"[\"\xED\xA0\x80\"]", "[\"\xED (cut)"},
        {"[\"\xE2\x82x\"]", "[\"\xE2\x82 (cut)"},
        {"[\"\xF0\x8F\xBF\xBF\"]", "[\"\xF0 (cut)"},
        {"[\"\xF4\x90\x80\x80\"]", "[\"\xF4 (cut)"},
        {"[\"\xF5\x80\x80\x80\"]", "[\" (cut)"},
        // A text or a number where none can start, and a number longer than the bound.
        {R"({"a":1 "b":2})", R"({"a":1  (cut))"},
        {R"(["a""b"])", R"(["a" (cut))"},
        {R"([true"a"])", R"([true (cut))"},
        {R"([]"a")", R"([] (cut))"},
        {R"([1 2])", R"([1  (cut))"},
        {R"(["a"2])", R"(["a" (cut))"},
        {R"({1:2})", R"({ (cut))"},
        {"[12345678901234567]", "[1234567890123456 (cut) (long number)"},
        // After a value: the wrong end, no colon, no value after a comma, text after the end, the
        // line's end before the value's, blanks then a stray byte, a literal misspelt.
        {R"({"a":"b"])", R"({"a":"b" (cut))"},
        {R"(["a"})", R"(["a" (cut))"},
        {R"({"a"})", R"({"a" (cut))"},
        {R"(["a",])", R"(["a", (cut))"},
        {R"({"a":"b"} x)", R"({"a":"b"}  (cut))"},
        {R"(["a"  )", R"(["a"   (cut))"},
        {"[1  x]", "[1   (cut)"},
        {"[tru]", "[tru (cut)"},
        {"[truex]", "[true (cut)"},
        {"[nul1]", "[nul (cut)"},
        {",", " (cut)"},
        // A byte-order mark is taken at the very start only, and whole.
        {"\xEF\xBB[1]", "\xEF\xBB (cut)"},
        {" \xEF\xBB\xBF[1]", "  (cut)"},
    };
    for (const Case& c : cut)
        EXPECT_EQ(linesOf(c.line + "\n[0]\n", 1000), (std::vector<std::string>{c.given, "[0]"})) << c.line;

    const std::string whole[] = {
        R"(["\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00\udbff\udfff\uFFFF\u0000"])",
        "[\"a\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"]",
        " {\"a\" : [\"b\",\"c\",{\"d\":\"e\"}] ,\"f\":\"g\",\"\":[]}\t",
        "[-0,0.5,-1.5e+10,2E-3,1e5,-0.0e0,1234567890123456]",
        R"([true,false,null,[],{},[[]],{"a":{}}])",
        "\xEF\xBB\xBF{}",
        // A value that is no object or list is the server's to refuse,
        "5",
        R"("a")",
        // and a fault within a number the parser's, whose error names the number alone.
        "[-]",
        "[01]",
        "[1.e5]",
        "[1-2]",
    };
    for (const std::string& line : whole)
        EXPECT_EQ(linesOf(line + "\n[0]\n", 1000), (std::vector<std::string>{line, "[0]"})) << line;
}

// A text is cut past its bound, as written between its quotes, a member's name included: an
// answer may quote it. Only a "yaml" member's value, the playlist's text, may be longer.
TEST(MCPLineInput, CutsATextPastItsBoundButAYamlMembersValue)
{
    const auto x = [](std::size_t count) { return std::string(count, 'x'); };
    std::string escapes;
    for (std::size_t i = 0; i < longestText / 2; ++i)
        escapes += "\\n";
    struct Case {
        std::string line;
        std::string given;  // the line itself when it is given whole
    };
    const Case cases[] = {
        {"[\"" + x(longestText) + "\"]", ""},
        {"[\"" + x(longestText + 1) + "\"]", "[\"" + x(longestText) + " (cut) (long text)"},
        {"{\"" + x(longestText) + "\":1}", ""},
        {"{\"" + x(longestText + 1) + "\":1}", "{\"" + x(longestText) + " (cut) (long text)"},
        {R"({"method":")" + x(longestText + 1) + "\"}", R"({"method":")" + x(longestText) + " (cut) (long text)"},
        // Escapes count as written.
        {"[\"" + escapes + "\"]", ""},
        {"[\"" + escapes + "x\"]", "[\"" + escapes + " (cut) (long text)"},
        // A "yaml" member's value, at any depth, its name escaped or not.
        {R"({"yaml":")" + x(4 * longestText) + "\"}", ""},
        {R"([{"params":{"arguments":{"path":"a", "yaml" : ")" + x(4 * longestText) + R"(","title":"b"}}}])", ""},
        {R"({"\u0079am\u006C":")" + x(4 * longestText) + "\"}", ""},
        // No other text: a name that is not "yaml", a "yaml" that is no name, anything but the
        // member's own value.
        {R"({"yamlx":")" + x(longestText + 1) + "\"}", R"({"yamlx":")" + x(longestText) + " (cut) (long text)"},
        {R"({"yam":")" + x(longestText + 1) + "\"}", R"({"yam":")" + x(longestText) + " (cut) (long text)"},
        {R"({"Yaml":")" + x(longestText + 1) + "\"}", R"({"Yaml":")" + x(longestText) + " (cut) (long text)"},
        {R"({"yaml\u0000":")" + x(longestText + 1) + "\"}", R"({"yaml\u0000":")" + x(longestText) + " (cut) (long text)"},
        {R"({"a":"yaml","b":")" + x(longestText + 1) + "\"}", R"({"a":"yaml","b":")" + x(longestText) + " (cut) (long text)"},
        {R"({"yaml":[")" + x(longestText + 1) + "\"]}", R"({"yaml":[")" + x(longestText) + " (cut) (long text)"},
        {R"({"yaml":{"a":")" + x(longestText + 1) + "\"}}", R"({"yaml":{"a":")" + x(longestText) + " (cut) (long text)"},
        {R"([{"yaml":1},")" + x(longestText + 1) + "\"]", R"([{"yaml":1},")" + x(longestText) + " (cut) (long text)"},
        {R"({"yaml":")" + x(4 * longestText) + R"(","b":")" + x(longestText + 1) + "\"}",
         R"({"yaml":")" + x(4 * longestText) + R"(","b":")" + x(longestText) + " (cut) (long text)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.line + "\n[0]\n", 1000), (std::vector<std::string>{c.given.empty() ? c.line : c.given, "[0]"})) << c.line;
}

namespace {

// Takes every value, and keeps the token the parser's error names.
struct ErrorToken : nlohmann::json_sax<nlohmann::json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string& last, const nlohmann::detail::exception&) override
    {
        token = last;
        return false;
    }

    std::string token;
};

}

// Requests changed a byte at a time (one left out, put in, or replaced), against the parser on
// the whole line: the stream cuts no line the parser takes, and of those it does not cut, the
// parser refuses only lines with a fault within a number, whose error names just the number.
TEST(MCPLineInput, CutsNoLineTheParserTakesAndLeavesItFaultsWithinANumberOnly)
{
    const std::string requests[] = {
        R"({"jsonrpc":"2.0","id":-12.5e+3,"method":"tools/call","params":{"name":"seek","arguments":{"at":[0,1E2,true,false,null,{}]}}})",
        "\xEF\xBB\xBF[{\"a\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00 \xC3\xA9\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"}, [ ] ]",
    };
    const std::string bytes = "{}[]:,\"\\/ \t\r-+.0123456789eEbfnrtulasxDCc\x01\x1F\x7F\x80\x8F\x90\x9F\xA0\xBF\xC1\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF";
    std::vector<std::string> lines;
    for (const std::string& request : requests) {
        for (std::size_t at = 0; at <= request.size(); ++at) {
            if (at < request.size())
                lines.push_back(request.substr(0, at) + request.substr(at + 1));
            for (const char byte : bytes) {
                lines.push_back(request.substr(0, at) + byte + request.substr(at));
                if (at < request.size())
                    lines.push_back(request.substr(0, at) + byte + request.substr(at + 1));
            }
        }
    }
    std::string input;
    for (const std::string& line : lines)
        input += line + "\n";

    std::size_t count = 0;
    readLines(input, 1000, [&](MCPLineInput& stream) {
        const std::string& line = lines.at(count++);
        ErrorToken sax;
        bool parsed = false;
        bool cut = false;
        try {
            parsed = nlohmann::json::sax_parse(stream.stream(), &sax);
        } catch (const MCPLineInput::Cut&) {
            cut = true;
        }
        stream.skipRest();
        if (nlohmann::json::accept(line)) {
            EXPECT_TRUE(parsed && !cut) << line;
        } else if (!cut) {
            EXPECT_TRUE(!sax.token.empty() && (sax.token[0] == '-' || (sax.token[0] >= '0' && sax.token[0] <= '9')))
                << line << "\nnamed " << sax.token;
        }
    });
    EXPECT_EQ(count, lines.size());
}
