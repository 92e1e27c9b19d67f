#include "platform/JsonText.h"

#include "platform/SlashEscapingOutput.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace JsonText {

namespace {

bool isWholeInRange(double number)
{
    return number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0;
}

// Doubles that hold a whole number within the range of a 64-bit integer are written as that
// integer; nlohmann/json would write "1.0".
template <typename Json>
void settleNumbers(Json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_float: {
        const double number = value.template get<double>();
        if (!std::isfinite(number))
            throw Failure("A number that is not finite cannot be written as JSON.");
        if (isWholeInRange(number))
            value = static_cast<std::int64_t>(number);
        break;
    }
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
        for (auto& element : value)
            settleNumbers(element);
        break;
    default:
        break;
    }
}

// Whether the value is written as it stands: no double in it that `settleNumbers` would change.
// Values made with `number()` are; looking costs far less than copying a large value to settle.
template <typename Json>
bool isSettled(const Json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_float: {
        const double number = value.template get<double>();
        if (!std::isfinite(number))
            throw Failure("A number that is not finite cannot be written as JSON.");
        return !isWholeInRange(number);
    }
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
        for (const auto& element : value)
            if (!isSettled(element))
                return false;
        return true;
    default:
        return true;
    }
}

// Writes the value through `output`, settling a copy only when the value needs it.
template <typename Json>
void write(const Json& value, int indent, const nlohmann::detail::output_adapter_t<char>& output)
{
    nlohmann::detail::serializer<Json> serializer(output, ' ', nlohmann::json::error_handler_t::replace);
    const bool pretty = indent >= 0;
    const auto step = static_cast<unsigned int>(pretty ? indent : 0);
    if (isSettled(value)) {
        serializer.dump(value, pretty, false, step);
    } else {
        Json settled = value;
        settleNumbers(settled);
        serializer.dump(settled, pretty, false, step);
    }
}

template <typename Json>
std::string write(const Json& value, int indent)
{
    std::string text;
    write(value, indent, std::make_shared<nlohmann::detail::output_string_adapter<char>>(text));
    return text;
}

// Nesting deeper than the limit is refused before parsing, so that neither the parser nor the
// recursive walks over a value can run out of stack on a hostile request.
bool nestsWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

template <typename Json>
std::optional<Json> readAs(std::string_view text)
{
    if (!nestsWithin(text, maximumDepth))
        return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!value.is_object() && !value.is_array())
        return std::nullopt;
    return value;
}

}

std::string controlReply(const nlohmann::json& value)
{
    std::string text;
    write(value, -1, std::make_shared<SlashEscapingOutput>(text));
    return text;
}

nlohmann::json number(double value)
{
    if (!std::isfinite(value))
        throw Failure("A number that is not finite cannot be written as JSON.");
    if (isWholeInRange(value))
        return static_cast<std::int64_t>(value);
    return value;
}

std::string indented(const nlohmann::json& value)
{
    return write(value, 2);
}

std::string compact(const nlohmann::ordered_json& value)
{
    return write(value, -1);
}

std::string compact(const nlohmann::json& value)
{
    return write(value, -1);
}

std::optional<nlohmann::json> read(std::string_view text)
{
    return readAs<nlohmann::json>(text);
}

std::optional<nlohmann::ordered_json> readOrdered(std::string_view text)
{
    return readAs<nlohmann::ordered_json>(text);
}

}
