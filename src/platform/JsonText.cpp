#include "platform/JsonText.h"

#include <cmath>

namespace JsonText {

namespace {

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
        if (number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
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

template <typename Json>
std::string write(const Json& value, int indent)
{
    Json settled = value;
    settleNumbers(settled);
    return settled.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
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
    const std::string plain = write(value, -1);
    // A "/" can only stand inside a string in JSON text, so escaping every one is exact.
    std::string escaped;
    escaped.reserve(plain.size() + 8);
    for (const char c : plain) {
        if (c == '/')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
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
