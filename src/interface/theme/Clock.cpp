#include "interface/theme/Clock.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Rounds half away from zero into a signed 64-bit count. The callers pass lengths and times from
// media files and playlists, so a NaN (no length) counts as 0 and anything beyond the 64-bit range
// is held at its end instead of being converted with undefined behaviour.
std::int64_t roundedCount(double value)
{
    if (std::isnan(value))
        return 0;
    double rounded = std::round(value);
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (rounded >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

void appendNumber(std::string& text, std::int64_t number)
{
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    text.append(buffer, end);
}

void appendTwoDigits(std::string& text, std::int64_t number)
{
    text.push_back(char('0' + number / 10));
    text.push_back(char('0' + number % 10));
}

}

namespace Clock {

std::string shortText(double seconds)
{
    std::int64_t n = roundedCount(seconds);
    if (n < 0)
        n = 0;
    std::string text;
    if (n >= 3600) {
        appendNumber(text, n / 3600);
        text.push_back(':');
        appendTwoDigits(text, (n / 60) % 60);
    } else {
        appendNumber(text, n / 60);
    }
    text.push_back(':');
    appendTwoDigits(text, n % 60);
    return text;
}

std::string longText(double seconds)
{
    // Divide first, as the format is defined on minutes; infinities stay infinite and are held
    // at the range's end like any other number too large.
    std::int64_t m = roundedCount(seconds / 60.0);
    std::string text;
    if (m >= 60) {
        appendNumber(text, m / 60);
        text += " h ";
        appendNumber(text, m % 60);
        text += " min";
    } else if (m == 1) {
        text = "1 minute";
    } else {
        appendNumber(text, m);
        text += " minutes";
    }
    return text;
}

}
