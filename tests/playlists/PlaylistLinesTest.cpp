/*
 * Checks that PlaylistLines splits a text into lines and joins them back without changing any byte
 * it was not asked to change. Each test builds one from a text, edits it by 1-based line number
 * with insert, cutAfterColon or erase, and compares joined() with the exact text expected.
 */
#include "playlists/PlaylistLines.h"

#include <gtest/gtest.h>

namespace {

// One insertion case: `name` labels the failure through SCOPED_TRACE, `text` is read, and `after`
// is the 1-based line the new lines follow.
struct Case {
    const char* name;
    std::string text;
    std::size_t after;
    std::string expected;  // the text with the lines "X" and "Y" put after line `after`
};

// An `after` of 0 puts the lines first, and one past the last line appends them. In every case
// here the new lines take the break of the text's first line, or "\n" for an empty text. A last
// line without a break gains one when lines follow it. A lone CR or a U+2028 inside a line does
// not end it.
const Case cases[] = {
    {"empty text", "", 0, "X\nY\n"},
    {"after the last line", "a\nb\n", 2, "a\nb\nX\nY\n"},
    {"in the middle", "a\nb\n", 1, "a\nX\nY\nb\n"},
    {"first", "a\n", 0, "X\nY\na\n"},
    {"beyond the end", "a\n", 9, "a\nX\nY\n"},
    {"final line without a break", "a\nb", 2, "a\nb\nX\nY\n"},
    {"final line without a break, untouched", "a\nb", 1, "a\nX\nY\nb\n"},
    {"blank line that ends the text stays last", "a\n\n", 1, "a\nX\nY\n\n"},
    {"CRLF", "a\r\nb\r\n", 1, "a\r\nX\r\nY\r\nb\r\n"},
    {"CRLF, no final break", "a\r\nb", 2, "a\r\nb\r\nX\r\nY\r\n"},
    {"mixed ends keep their own", "a\nb\r\n", 2, "a\nb\r\nX\nY\n"},
    {"lone CR and U+2028 do not end a line", "a\rb\xE2\x80\xA8" "c\nd\n", 1, "a\rb\xE2\x80\xA8" "c\nX\nY\nd\n"},
};

}

TEST(PlaylistLines, InsertsAndJoins)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistLines lines(c.text);
        lines.insert(c.after, {"X", "Y"});
        EXPECT_EQ(lines.joined(), c.expected);
    }
}

TEST(PlaylistLines, JoinsUnchangedTextByteForByte)
{
    // These texts have CRLF breaks, blank lines and a trailing blank line; with no edit, joined()
    // must give back each of them unchanged.
    for (const char* text : {"a\nb\n", "a\r\n\r\n# c\r\n", "\n\n", "x: |\n  y\n\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PlaylistLines(text).joined(), text);
    }
    // An empty text has no lines. In "a\n\n" the final break ends the blank line rather than
    // opening a third one. line(1) is the first line without its break.
    EXPECT_EQ(PlaylistLines("").count(), 0u);
    EXPECT_EQ(PlaylistLines("a\n\n").count(), 2u);
    EXPECT_EQ(PlaylistLines("a\r\nb").line(1), "a");
}

TEST(PlaylistLines, CutsAKeyLineAfterItsColon)
{
    PlaylistLines lines("title: x\r\ntracks: []   # none yet\r\nplain\r\n");
    lines.cutAfterColon(2);
    lines.cutAfterColon(3);
    lines.cutAfterColon(7);
    EXPECT_EQ(lines.joined(), "title: x\r\ntracks:\r\nplain\r\n");
}

TEST(PlaylistLines, ErasesCharactersAndLinesLeftBlank)
{
    PlaylistLines lines("# c\n--- ~   # x\n\xC3\xA9 null\n~\n# d\n");
    lines.erase(2, 5, 1);
    lines.erase(3, 3, 4);
    lines.erase(4, 1, 1);
    EXPECT_EQ(lines.joined(), "# c\n---    # x\n\xC3\xA9 \n# d\n");
}
