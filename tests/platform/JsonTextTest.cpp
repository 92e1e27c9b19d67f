/*
 * Checks JsonText's writers and readers against nlohmann::json's own behaviour. The three writers
 * differ in a few ways. controlReply gives compact text with keys sorted and every slash escaped.
 * compact keeps the tree's own key order and leaves slashes plain. indented gives sorted,
 * two-space text with plain slashes. All three must spell numbers alike and throw
 * JsonText::Failure on NaN or infinity. The readers accept only one whole object or list, and a
 * bounded form flags isTooLarge once a count of values is passed.
 */
#include "platform/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using nlohmann::json;
using nlohmann::ordered_json;

TEST(JsonText, ControlReplyIsCompactSortedWithEscapedSlashes)
{
    // Keys go in unsorted, and "playlist" comes before "playback". The expected text has them
    // sorted at every level, with each slash of the path escaped and the space left as it is.
    const json value = {{"ok", true},
                        {"status", {{"playlist", {{"path", "/home/a b/list.yaml"}, {"open", true}}},
                                    {"playback", {{"state", "stopped"}}}}}};
    EXPECT_EQ(JsonText::controlReply(value),
              R"({"ok":true,"status":{"playback":{"state":"stopped"},"playlist":{"open":true,"path":"\/home\/a b\/list.yaml"}}})");
}

TEST(JsonText, NumbersAreWrittenAsTheJsonWriterOfTheAppDoes)
{
    struct Case {
        double number;
        const char* text;
    };
    // Whole values lose their decimal point: 2.0 gives "2" and 1e15 gives all sixteen digits. -0.0
    // loses its sign. The float 1.1f widened to double keeps its float error, so its shortest
    // exact text is long, while 1.25f is exact and stays short. The rounded case is round(122.5) =
    // 123, and 123 / 10 = 12.3.
    const Case cases[] = {
        {1.0, "1"},
        {-3.0, "-3"},
        {0.0, "0"},
        {-0.0, "0"},
        {2.0, "2"},
        {0.5, "0.5"},
        {0.75, "0.75"},
        {12.3, "12.3"},
        {static_cast<double>(1.1f), "1.100000023841858"},
        {static_cast<double>(1.25f), "1.25"},
        {std::round(12.25 * 10) / 10, "12.3"},
        {86400.0, "86400"},
        {1e15, "1000000000000000"},
    };
    for (const Case& c : cases) {
        // Each number goes through both controlReply on a sorted json and compact on an
        // ordered_json, so the two writers cannot drift apart.
        EXPECT_EQ(JsonText::controlReply(json::array({c.number})), std::string("[") + c.text + "]") << c.text;
        EXPECT_EQ(JsonText::compact(ordered_json::array({c.number})), std::string("[") + c.text + "]") << c.text;
    }
    // Numbers held as integers, signed or unsigned, come out as plain digits.
    EXPECT_EQ(JsonText::compact(json{{"n", 42}, {"u", 7u}}), R"({"n":42,"u":7})");
}

// A number settled where it is made is written exactly as the writers settle a plain double.
TEST(JsonText, NumbersSettledWhenMadeAreWrittenTheSame)
{
    // The list adds some edge values. As a double, 9223372036854775807.0 rounds to 2^63, one past
    // the largest signed 64-bit integer. -2^63 just fits. 4503599627370497.0 is 2^52 + 1 and is
    // still exact. Whatever number() makes of each value must print as the plain double does, both
    // at the top level and inside a list.
    for (const double number : {1.0, -3.0, 0.0, -0.0, 0.5, 12.3, static_cast<double>(1.1f), 1e15, 9223372036854775807.0,
                                -9223372036854775808.0, 1e308, -1e308, 4503599627370497.0}) {
        const json made = {{"n", JsonText::number(number)}, {"list", json::array({JsonText::number(number)})}};
        const json plain = {{"n", number}, {"list", json::array({number})}};
        EXPECT_EQ(JsonText::controlReply(made), JsonText::controlReply(plain)) << number;
        EXPECT_EQ(JsonText::indented(made), JsonText::indented(plain)) << number;
    }
    // A whole double comes back as an integer and a fraction as a float. A non-finite value throws
    // when it is made, not when it is written.
    EXPECT_TRUE(JsonText::number(2.0).is_number_integer());
    EXPECT_TRUE(JsonText::number(2.5).is_number_float());
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(JsonText::number(bad), JsonText::Failure);
}

// Slashes are escaped wherever they fall in a long text: at its ends, side by side, and across
// the pieces in which the writer hands the text on.
TEST(JsonText, ControlReplyEscapesEverySlashOfALongText)
{
    std::string text;
    // Slashes fall where i is a multiple of 7, 511 or 512. Since 511 is 7 × 73, indices 511 and
    // 512 give adjacent slashes, and index 0 plus the prepended "/" opens the text with two.
    for (int i = 0; i < 3000; ++i)
        text += (i % 7 == 0 || i % 511 == 0 || i % 512 == 0) ? '/' : static_cast<char>('a' + i % 26);
    text = "/" + text + "//\"\u00e9/";
    std::string expected;
    // The expected text is the library's own dump with a backslash put before each slash, so only
    // slash escaping may differ.
    for (const char c : json::array({text}).dump()) {
        if (c == '/')
            expected += '\\';
        expected += c;
    }
    EXPECT_EQ(JsonText::controlReply(json::array({text})), expected);
}

TEST(JsonText, NonFiniteNumbersAreAWritingFailure)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        // The bad number sits in a list two objects down, so the refusal must reach nested values.
        const json nested = {{"a", {{"b", json::array({1, bad})}}}};
        EXPECT_THROW(JsonText::controlReply(nested), JsonText::Failure);
        EXPECT_THROW(JsonText::indented(nested), JsonText::Failure);
        EXPECT_THROW(JsonText::compact(ordered_json(nested)), JsonText::Failure);
    }
}

TEST(JsonText, InvalidUtf8IsReplacedNeverThrown)
{
    // The input has one stray byte mid-name and a lone lead byte as the whole title. Both writers
    // swap each for the same replacement bytes instead of throwing, and only controlReply escapes
    // slashes.
    const json value = {{"file", std::string("/music/a\xff" "b.mp3")}, {"title", std::string("\xc3")}};
    EXPECT_EQ(JsonText::controlReply(value), "{\"file\":\"\\/music\\/a\xef\xbf\xbd" "b.mp3\",\"title\":\"\xef\xbf\xbd\"}");
    EXPECT_EQ(JsonText::compact(value), "{\"file\":\"/music/a\xef\xbf\xbd" "b.mp3\",\"title\":\"\xef\xbf\xbd\"}");
}

TEST(JsonText, IndentedTextIsSortedWithPlainSlashes)
{
    // Empty containers are written as {} and [] on one line. Keys sort at each depth, so "file"
    // comes before "title" in the nested track.
    const json value = {{"warnings", json::array()},
                        {"path", "/tmp/x.yaml"},
                        {"speed", static_cast<double>(1.1f)},
                        {"tracks", json::array({{{"title", "A"}, {"file", "/a.mp3"}}})},
                        {"empty", json::object()}};
    EXPECT_EQ(JsonText::indented(value),
              "{\n"
              "  \"empty\": {},\n"
              "  \"path\": \"/tmp/x.yaml\",\n"
              "  \"speed\": 1.100000023841858,\n"
              "  \"tracks\": [\n"
              "    {\n"
              "      \"file\": \"/a.mp3\",\n"
              "      \"title\": \"A\"\n"
              "    }\n"
              "  ],\n"
              "  \"warnings\": []\n"
              "}");
}

TEST(JsonText, CompactLineKeepsInsertionOrderAndPlainSlashes)
{
    ordered_json value;
    value["jsonrpc"] = "2.0";
    value["id"] = 7;
    value["result"] = {{"text", "a/b"}, {"isError", false}};
    EXPECT_EQ(JsonText::compact(value), R"({"jsonrpc":"2.0","id":7,"result":{"text":"a/b","isError":false}})");
}

TEST(JsonText, ReadsOnlyAListOrAnObject)
{
    EXPECT_TRUE(JsonText::read(R"({"command":"status"})"));
    EXPECT_TRUE(JsonText::read(" [1, 2] \n"));
    EXPECT_TRUE(JsonText::readOrdered(R"({"b":1,"a":2})"));
    EXPECT_EQ(JsonText::readOrdered(R"({"b":1,"a":2})")->begin().key(), "b");
    // A key met again names the member it named before, as in the parser's own tree.
    const std::string twice = R"({"b":1,"a":2,"b":[3]})";
    EXPECT_EQ(JsonText::read(twice), nlohmann::json::parse(twice));
    // For a repeated key, the ordered reader keeps "b" in its first position with its last value
    // [3].
    EXPECT_EQ(JsonText::readOrdered(twice)->dump(), R"({"b":[3],"a":2})");
    // Many members, each name met again later, some holding objects of repeated names too: the
    // members in the order their names first came, each with its last value.
    std::string many = "{";
    // kind runs from 0 to 999 three times, so each name occurs at i, i + 1000 and i + 2000. Name 8
    // is "n8" (8 % 7 gives one 'n'). It takes 8, then an object at 1008 (1008 % 3 = 0), then 2008,
    // and ends as "n8":2008 in its first place.
    for (int i = 0; i < 3000; ++i) {
        const int kind = i % 1000;
        const std::string name = "\"" + std::string(static_cast<std::size_t>(kind % 7), 'n') + std::to_string(kind) + "\":";
        many += (i ? "," : "") + name + (i % 3 ? std::to_string(i) : "{\"x\":" + std::to_string(i) + ",\"y\":0,\"x\":[]}");
    }
    many += "}";
    EXPECT_EQ(JsonText::read(many), nlohmann::json::parse(many));
    ASSERT_TRUE(JsonText::readOrdered(many));
    EXPECT_EQ(JsonText::readOrdered(many)->dump(), nlohmann::ordered_json::parse(many).dump());
    std::istringstream stream(many);
    EXPECT_EQ(JsonText::readOrdered(stream, 100000).value->dump(), nlohmann::ordered_json::parse(many).dump());
    // Reading refuses invalid UTF-8, where writing replaces it. Comments, trailing text and a
    // second value are refused too.
    for (const char* bad : {"", " ", "1", "\"text\"", "null", "true", "{", "{\"a\":}", "[1,]", "{} {}",
                            "{\"a\":1}x", "{\"a\":\"\xff\"}", "// c\n{}"}) {
        EXPECT_FALSE(JsonText::read(bad)) << bad;
        EXPECT_FALSE(JsonText::readOrdered(bad)) << bad;
    }
}

// The parser takes a NUL byte for the end of its input: a text holding one is no JSON text,
// whatever stands before it.
TEST(JsonText, RefusesATextHoldingANulByte)
{
    using namespace std::string_literals;
    for (const std::string& text : {"{\"command\":\"status\"}\0junk"s, "{\"a\":1}\0"s, "[1]\0]"s, "\0{}"s, "{\"a\":\"b\0c\"}"s}) {
        EXPECT_FALSE(JsonText::read(text)) << text;
        EXPECT_FALSE(JsonText::readOrdered(text)) << text;
        EXPECT_FALSE(JsonText::readOrdered(text, 100).value) << text;
    }
}

TEST(JsonText, ABoundedReadingStopsPastItsValues)
{
    struct Case {
        std::string text;
        std::size_t most;
        bool read;
        bool tooLarge;
    };
    // A list of 100,000 zeros: 100,001 values.
    std::string zeros = "[0";
    for (int i = 1; i < 100000; ++i)
        zeros += ",0";
    zeros += "]";
    // A bound counts containers and leaves alike. "[0,0,0]" is 1 list + 3 zeros = 4. The nested
    // case is 2 objects + 1 list + 5 items = 8. "[[],{},[[]]]" is 5. One less than the count gives
    // isTooLarge.
    const Case cases[] = {
        {"[0,0,0]", 4, true, false},
        {"[0,0,0]", 3, false, true},
        {R"({"a":{"b":[1,null,true,"x",1.5]}})", 8, true, false},
        {R"({"a":{"b":[1,null,true,"x",1.5]}})", 7, false, true},
        {"[[],{},[[]]]", 5, true, false},
        {"[[],{},[[]]]", 4, false, true},
        {zeros, 100001, true, false},
        {zeros, 1000, false, true},
        // Other faults stay what they were: not JSON, not too large.
        {"{\"a\":1}x", 100, false, false},
        {"42", 100, false, false},
        {std::string(600, '[') + std::string(600, ']'), 100000, false, false},
    };
    // The string and stream readings must agree. The 600 nested lists are only 600 values, far
    // under 100,000, so their refusal is no size fault.
    for (const Case& c : cases) {
        std::istringstream stream(c.text);
        for (const JsonText::OrderedReading& reading : {JsonText::readOrdered(c.text, c.most), JsonText::readOrdered(stream, c.most)}) {
            EXPECT_EQ(reading.value.has_value(), c.read) << c.text.substr(0, 40) << " within " << c.most;
            EXPECT_EQ(reading.isTooLarge, c.tooLarge) << c.text.substr(0, 40) << " within " << c.most;
            if (c.read) {
                EXPECT_EQ(*reading.value, nlohmann::ordered_json::parse(c.text));
            }
        }
    }
}

TEST(JsonText, RefusesNestingTooDeepButReadsBracketsInTexts)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(JsonText::read(deep));
    // Exactly maximumDepth nested lists read, while 100,000 are refused.
    const std::string fine = std::string(JsonText::maximumDepth, '[') + std::string(JsonText::maximumDepth, ']');
    EXPECT_TRUE(JsonText::read(fine));
    // The 5000 brackets lie inside a string that ends with an escaped quote, so they add no depth,
    // and the escaped quote must not end the string early.
    const std::string inText = "{\"a\":\"" + std::string(5000, '[') + "\\\"\"}";
    EXPECT_TRUE(JsonText::read(inText));
}
