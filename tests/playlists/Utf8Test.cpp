#include "playlists/Utf8.h"
#include "support/ProcessLocale.h"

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

// Unicode's own lower case and case folding, the same under the locale the windowed app runs in
// as under the C locale; a stray byte is kept, and equals only itself.
TEST(Utf8, CaseWhateverTheLocale)
{
    const ProcessLocale turkish("tr_TR.UTF-8");
    ASSERT_TRUE(turkish.isSet()) << "no tr_TR.UTF-8 locale here: scripts/install-deps --test generates it";
    const struct {
        std::string text;
        std::string lower;
    } lowered[] = {
        {"INDIGO", "indigo"},
        {"ÉCRIT", "écrit"},
        {"İ", "i"},            // simple mapping, no language's rules
        {"PIN\u212A", "pink"},  // the Kelvin sign
        {"ΟΔΟΣ", "οδοσ"},   // simple mapping: no final form by context
        {"A\x80Z\xC3", "a\x80z\xC3"},
    };
    for (const auto& c : lowered) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8::lowerCased(c.text), c.lower);
        EXPECT_TRUE(Utf8::lowersTo(c.text, c.lower));
        EXPECT_FALSE(Utf8::lowersTo(c.text, c.lower + "s"));
    }
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } compared[] = {
        {"FIRST", "first", true},   {"Café", "CAFÉ", true}, {"ΟΔΟΣ", "οδος", true},
        {"a\x80", "A\x80", true},   {"\x80", "\x81", false}, {"first", "firsts", false},
    };
    for (const auto& c : compared) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Utf8::equalIgnoringCase(c.a, c.b), c.equal);
    }
}
