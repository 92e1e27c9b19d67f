/*
 * Turns systemctl's environment listing into a map: parse walks the text a line at a time, splits
 * each line at its first '=', and passes the value through unquoted, which undoes systemctl's
 * $'...' quoting.
 */
#include "platform/SessionEnvironment.h"

#include <optional>

namespace SessionEnvironment {

namespace {

// systemctl writes a value that needs quoting as $'...' with C-style escapes.
std::optional<std::string> unquoted(std::string_view value)
{
    if (value.size() < 3 || value.substr(0, 2) != "$'" || value.back() != '\'')
        return std::string(value);
    std::string text;
    for (size_t i = 2; i + 1 < value.size(); ++i) {
        char c = value[i];
        // A backslash needs a character before the closing quote; one standing right before it is
        // kept as written. Example: $'a\nb' becomes a, newline, b.
        if (c == '\\' && i + 2 < value.size()) {
            const char next = value[++i];
            switch (next) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case '\\': case '\'': case '"': c = next; break;
            default: return std::nullopt;  // rarer escapes: better no value than a wrong one
            }
        }
        text.push_back(c);
    }
    return text;
}

}

std::map<std::string, std::string> parse(std::string_view output)
{
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string_view::npos)
            end = output.size();
        const std::string_view line = output.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        // Empty lines and lines starting with '=' are skipped; a missing final newline still
        // yields the last line.
        if (equals == std::string_view::npos || equals == 0)
            continue;
        if (auto value = unquoted(line.substr(equals + 1)))
            values[std::string(line.substr(0, equals))] = *value;
    }
    return values;
}

}
