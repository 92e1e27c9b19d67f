/*
 * Checks the two colour lookups, Tint::pencil and Tint::highlighter, against one table of inputs
 * and against the sizes of their palettes. Names and three- or six-digit hex with at most one
 * leading '#' are accepted, trimmed of spaces and tabs but not of a newline, and matched in any
 * case.
 */
#include "playlists/Tint.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    std::optional<std::uint32_t> pencil;
    std::optional<std::uint32_t> highlighter;
};

const Case cases[] = {
    {" coral ", 0xE06B54, 0xE06B54},
    {"TEAL", 0x62BDB0, 0x62BDB0},
    {"#88F", 0x8888FF, 0x8888FF},
    {"e06b54", 0xE06B54, 0xE06B54},
    {"bed", 0xBBEEDD, 0xBBEEDD},
    {"yellow", 0xD8C36C, 0xE8D26B},
    {"pink", 0xE58FB2, 0xF0A6C2},
    {"#ff0000", 0xFF0000, 0xFF0000},
    {"\tgreen\t", 0x7FC08B, 0xB5DB8C},
    {"mauve-ish", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"#12345", std::nullopt, std::nullopt},
    {"#1234567", std::nullopt, std::nullopt},
    {"##123456", std::nullopt, std::nullopt},
    {"+12345", std::nullopt, std::nullopt},
    {"\ncoral", std::nullopt, std::nullopt},
};

}

TEST(Tint, NamesAndHexValues)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto pencil = Tint::pencil(c.text);
        const auto highlighter = Tint::highlighter(c.text);
        EXPECT_EQ(pencil.has_value(), c.pencil.has_value());
        EXPECT_EQ(highlighter.has_value(), c.highlighter.has_value());
        // Values are compared only when both sides hold one, so a presence mismatch is reported
        // once above and no empty optional is dereferenced.
        if (pencil && c.pencil) {
            EXPECT_EQ(pencil->hex, *c.pencil);
        }
        if (highlighter && c.highlighter) {
            EXPECT_EQ(highlighter->hex, *c.highlighter);
        }
    }
}

TEST(Tint, Tables)
{
    EXPECT_EQ(Tint::pencils().size(), 17u);
    EXPECT_EQ(Tint::highlighters().size(), 5u);
    EXPECT_EQ(Tint::inTurn()[1].hex, 0x7CA8E8u);
}
