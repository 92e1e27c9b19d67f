/*
 * These tests check that ControlReplyWriter, driven call by call with open, key, value and close
 * calls and finished by take(), yields exactly the text JsonText::controlReply yields for the
 * equal nlohmann::json value. Each check goes through `written`, so every case starts from an
 * empty writer and ends with take(). Texts, numbers and nesting are compared against the
 * reference; non-finite numbers must throw JsonText::Failure, and call sequences that break sorted
 * keys or leave a structure open must throw std::logic_error.
 */
#include "platform/ControlReplyWriter.h"
#include "platform/JsonText.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

using nlohmann::json;

namespace {

// What the writer writes for `write`, which writes one value.
std::string written(const std::function<void(ControlReplyWriter&)>& write)
{
    // A new writer per call keeps state from leaking between cases; take() runs after the
    // callback, so a callback that leaves a list or object open throws here, as the last mistake
    // case shows.
    ControlReplyWriter writer;
    write(writer);
    return writer.take();
}

}

// Every text is written exactly as the reply written from a JSON value would have it: the plain
// ones copied, the others escaped by the library, bad UTF-8 replaced.
TEST(ControlReplyWriter, TextsAreWrittenAsControlReplyWritesThem)
{
    // Cases include the empty text, texts needing escapes, control bytes, multi-byte characters,
    // invalid and cut-off UTF-8, and a text built with an explicit length of 8 so that the NUL and
    // the bytes after it stay in the string.
    const std::string texts[] = {
        "",
        "Track 12",
        "/home/a b/music/track-1.m4a",
        "//",
        "https://example.com/a?b=c&d=%20",
        "He said \"so\"",
        "back\\slash",
        "line\nbreak\tand tab\r",
        std::string("nul\0byte", 8),
        "\x01\x1f\x7f",
        "caf\u00e9 \u266b \U0001F3B5",
        "bad \xff byte",
        "cut off \xc3",
        "<\u2028\u2029>",
    };
    // Each text is wrapped in a one-element list because the reference is built from
    // json::array({text}), so both sides share the same framing; `<< text` names the failing case.
    for (const std::string& text : texts) {
        EXPECT_EQ(written([&](ControlReplyWriter& out) {
                      out.openList();
                      out.text(text);
                      out.closeList();
                  }),
                  JsonText::controlReply(json::array({text})))
            << text;
    }
}

TEST(ControlReplyWriter, NumbersAreSettledAsControlReplySettlesThem)
{
    // Cases include -0.0, a float widened to double with more digits than it was written with, the
    // largest finite magnitudes, 2^52 + 1 (4503599627370497, exactly representable), and the int64
    // bounds written as doubles, which round to -2^63 and 2^63.
    for (const double number : {1.0, -3.0, 0.0, -0.0, 0.5, 12.3, static_cast<double>(1.1f), 1e15, 1e308, -1e308,
                                4503599627370497.0, 9223372036854775807.0, -9223372036854775808.0}) {
        EXPECT_EQ(written([&](ControlReplyWriter& out) {
                      out.openList();
                      out.number(number);
                      out.closeList();
                  }),
                  JsonText::controlReply(json::array({number})))
            << number;
    }
    // One writer with a list left open serves both bad values; each throw must come from number()
    // itself, and the writer is never taken.
    ControlReplyWriter out;
    out.openList();
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(out.number(bad), JsonText::Failure);
}

TEST(ControlReplyWriter, NestedValuesMatchTheReplyOfTheSameValue)
{
    // nlohmann::json orders object keys, so the reference comes out sorted; "g" holds 2^64 - 1,
    // which only an unsigned 64-bit integer carries.
    const json value = {{"a", json::array()},
                        {"b", json::object()},
                        {"c", {{"d", json::array({1, true, false, "x/y"})}, {"e", {{"f", json::array({json::object()})}}}}},
                        {"g", 18446744073709551615u}};
    // The calls mirror the value with keys in sorted order at each level (a, b, c, g outside; d, e
    // inside c), so any difference in the text comes from the writer.
    EXPECT_EQ(written([](ControlReplyWriter& out) {
                  out.openObject();
                  out.key("a");
                  out.openList();
                  out.closeList();
                  out.key("b");
                  out.openObject();
                  out.closeObject();
                  out.key("c");
                  out.openObject();
                  out.key("d");
                  out.openList();
                  out.integer(1);
                  out.boolean(true);
                  out.boolean(false);
                  out.text("x/y");
                  out.closeList();
                  out.key("e");
                  out.openObject();
                  out.key("f");
                  out.openList();
                  out.openObject();
                  out.closeObject();
                  out.closeList();
                  out.closeObject();
                  out.closeObject();
                  out.key("g");
                  out.integer(18446744073709551615u);
                  out.closeObject();
              }),
              JsonText::controlReply(value));
}

// A reply keeps the sorted keys of its objects: a key out of order, or given twice, is the
// writer's mistake and is never written; so is a value without its key or a reply left open.
TEST(ControlReplyWriter, RefusesWhatWouldNotBeASortedReply)
{
    // Each lambda ends at the call that must throw: a key sorting before the previous one, a
    // repeated key, a value with no key, a key inside a list, a list close on an object, an object
    // closed after a key with no value, and take() with a list still open.
    const std::function<void(ControlReplyWriter&)> mistakes[] = {
        [](ControlReplyWriter& out) {
            out.openObject();
            out.key("title");
            out.text("a");
            out.key("file");
        },
        [](ControlReplyWriter& out) {
            out.openObject();
            out.key("track");
            out.integer(1);
            out.key("track");
        },
        [](ControlReplyWriter& out) {
            out.openObject();
            out.text("no key");
        },
        [](ControlReplyWriter& out) {
            out.openList();
            out.key("in a list");
        },
        [](ControlReplyWriter& out) {
            out.openObject();
            out.closeList();
        },
        [](ControlReplyWriter& out) {
            out.openObject();
            out.key("open");
            out.closeObject();
        },
        [](ControlReplyWriter& out) {
            out.openList();
            out.take();
        },
    };
    // A fresh writer per mistake, so a throw in one case leaves no state for the next.
    for (const auto& mistake : mistakes) {
        ControlReplyWriter out;
        EXPECT_THROW(mistake(out), std::logic_error);
    }
    // Keys of different objects are ordered each on their own.
    EXPECT_EQ(written([](ControlReplyWriter& out) {
                  out.openObject();
                  out.key("b");
                  out.openObject();
                  out.key("z");
                  out.integer(1);
                  out.closeObject();
                  out.key("c");
                  out.openObject();
                  out.key("a");
                  out.integer(2);
                  out.closeObject();
                  out.closeObject();
              }),
              R"({"b":{"z":1},"c":{"a":2}})");
}
