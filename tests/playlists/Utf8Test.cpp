#include "playlists/Utf8.h"

#include <gtest/gtest.h>

#include <string>

// Strict UTF-8, wherever a character falls against the eight-byte steps taken over ASCII.
TEST(Utf8, ValidityAtEveryOffset)
{
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } samples[] = {
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9D\x84\x9E", true},
        {"a lone continuation byte", "\x80", false},
        {"a lead without its continuation", "\xE9", false},
        {"an overlong form", "\xC0\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short at the end", "\xE2\x82", false},
    };
    for (const auto& sample : samples) {
        for (std::size_t before = 0; before <= 17; ++before) {
            SCOPED_TRACE(std::string(sample.name) + " after " + std::to_string(before) + " bytes");
            const std::string text = std::string(before, 'a') + sample.bytes;
            EXPECT_EQ(Utf8::isValid(text), sample.valid);
            EXPECT_EQ(Utf8::isValid(text + std::string(9, 'b')), sample.valid);
        }
    }
    EXPECT_TRUE(Utf8::isValid(""));
    EXPECT_TRUE(Utf8::isValid(std::string(64, 'x')));
}
