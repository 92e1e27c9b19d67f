// The MCP mode's standard input, line by line: what each line gives the parser, and what is
// known of it once it has been read to its end.

#include "control/MCPLineInput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each line as the stream gives it, and whether it cut the line short, with what was found once
// the line was read to its end; `taking` bytes of each line are read from the stream first (all
// when none is given).
std::vector<std::string> linesOf(const std::string& input, std::size_t limit, std::size_t taking = std::string::npos)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {"(no pipe)"};
    std::thread writer([&] {
        for (std::size_t offset = 0; offset < input.size();) {
            const ssize_t written = ::write(pipe[1], input.data() + offset, input.size() - offset);
            if (written <= 0)
                break;
            offset += static_cast<std::size_t>(written);
        }
        ::close(pipe[1]);
    });
    MCPLineInput lines(pipe[0], limit);
    std::vector<std::string> found;
    while (lines.startLine()) {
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
        if (lines.isEmpty())
            given += " (empty)";
        found.push_back(given);
    }
    writer.join();
    ::close(pipe[0]);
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
    const std::string chunks(200000, 'x');
    const Case cases[] = {
        {"", 8, {}},
        {"12345678\n", 8, {"12345678"}},
        {"123456789\nnext\n", 8, {"12345678 (cut) (too long)", "next"}},
        // A carriage return before the newline is the line's, as JSON's blank.
        {"1234567\r\n1234567\r", 8, {"1234567\r", "1234567\r"}},
        {"12345678\r\n", 8, {"12345678 (cut) (too long)"}},
        {"\n\r\n\r\r\nlast", 8, {" (empty)", "\r (empty)", "\r\r", "last"}},
        {"{}\0junk\nnext\n"s, 8, {"{} (cut) (NUL)", "next"}},
        {"\0\n"s, 8, {" (cut) (NUL)"}},
        {"123456789\0\n"s, 8, {"12345678 (cut) (too long)"}},
        {"a\n123456789012345678901234567890\nb\n", 8, {"a", "12345678 (cut) (too long)", "b"}},
        // A text still open at the line's end, or holding a control character, is no JSON.
        {"[\"ab\nnext\n", 8, {"[\"ab (cut)", "next"}},
        {"[\"a\\\"\n", 8, {"[\"a\\\" (cut)"}},
        {"[\"a\\\\\"]\n", 8, {"[\"a\\\\\"]"}},
        {"[\"a\tb\"]\n[1,\t2]\n", 8, {"[\"a (cut)", "[1,\t2]"}},
        {"\"a\"\"", 8, {"\"a\"\" (cut)"}},
        // Over many chunks of the pipe: a line at the limit is given whole, one byte more is not.
        {chunks + "\nafter\n", chunks.size(), {chunks, "after"}},
        {chunks + "y\nafter\n", chunks.size(), {chunks + " (cut) (too long)", "after"}},
        {"first\n" + chunks + "y", chunks.size(), {"first", chunks + " (cut) (too long)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.input, c.limit), c.lines) << c.input.substr(0, 40) << " (" << c.input.size() << " bytes)";
}

// A reader that stops early (a parse error, a bound) leaves the rest of the line to be skipped,
// and the line's length and contents are still known.
TEST(MCPLineInput, SkipsWhatIsLeftOfALineReadInPart)
{
    using namespace std::string_literals;
    const std::string chunks(200000, 'x');
    EXPECT_EQ(linesOf("abc\0def\nnext\n"s, 8, 2), (std::vector<std::string>{"ab (NUL)", "ne"}));
    EXPECT_EQ(linesOf(chunks + "\nnext\n", chunks.size(), 3), (std::vector<std::string>{"xxx", "nex"}));
    EXPECT_EQ(linesOf(chunks + "y\nnext\n", chunks.size(), 3), (std::vector<std::string>{"xxx (too long)", "nex"}));
    EXPECT_EQ(linesOf("\r\nx\n", 8, 0), (std::vector<std::string>{" (empty)", ""}));
}
