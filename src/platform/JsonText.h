#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The program's JSON, written in one fixed form per channel and read in one way everywhere.
//
// Every form writes a whole finite double as an integer (1, not 1.0) and any other double in its
// shortest exact form, so a 32-bit speed of 1.1 widened to double reads 1.100000023841858.
// A number that is not finite cannot be written: the writers throw `JsonText::Failure`.
// Texts that are not valid UTF-8 (Linux file names are bytes) are written with each bad
// sequence replaced by U+FFFD, never refused.
namespace JsonText {

// Why a value could not be written as JSON. `what()` is a whole sentence.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A double as the writers write it, settled now: a whole number within the range of a 64-bit
// integer becomes that integer. Values built from these are written without being copied first
// (any other value is settled on a copy when written). Throws `Failure` when not finite.
nlohmann::json number(double value);

// A control reply: compact, keys sorted, every "/" written "\/".
std::string controlReply(const nlohmann::json& value);

// The text of a tool result: indented by two blanks, one member per line, keys sorted, slashes
// as they are.
std::string indented(const nlohmann::json& value);

// A protocol line (without its newline): compact, slashes as they are, and the members of every
// object in the order the value holds them (insertion order for ordered_json, sorted for json).
std::string compact(const nlohmann::ordered_json& value);
std::string compact(const nlohmann::json& value);

// Reads a JSON text whose top level is an object or a list; anything else (a bare scalar,
// invalid JSON or invalid UTF-8, a NUL byte anywhere, nesting deeper than `maximumDepth`) gives
// none. Never throws.
constexpr int maximumDepth = 512;
std::optional<nlohmann::json> read(std::string_view text);
std::optional<nlohmann::ordered_json> readOrdered(std::string_view text);

// What a reading with a bound on its values came to: the value as `readOrdered` gives it, or
// none; `isTooLarge` when the text holds more than the bound.
struct OrderedReading {
    std::optional<nlohmann::ordered_json> value;
    bool isTooLarge = false;
};
// Reads as `readOrdered` does, counting the values as they are parsed (every object, list, text,
// number, Boolean and null counts one), and stops at the first one past `maximumValues`, before
// it joins the value: whatever the text, the value built stays within the bound.
OrderedReading readOrdered(std::string_view text, std::size_t maximumValues);
// The same, reading the stream to its end as the text, which is never held whole. The parser
// takes a NUL byte for the end of its input: a stream that may hold one must end there and have
// its reader refuse what it read.
OrderedReading readOrdered(std::istream& input, std::size_t maximumValues);

}
