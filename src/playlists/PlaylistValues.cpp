#include "playlists/PlaylistValues.h"

#include "playlists/Paths.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace PlaylistReader {

namespace {

// Trailing bytes, an out-of-range value and the "inf" or "nan" that from_chars reads all give
// none, as do a lone "+" and "+-5".
template <typename Number>
std::optional<Number> parsed(std::string_view text)
{
    // from_chars takes no "+"; accept one in front of a digit or a point, as people write it.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool hasControlCharacters(std::string_view text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

}

std::optional<double> number(std::string_view text)
{
    return parsed<double>(text);
}

std::optional<double> seconds(std::string_view text)
{
    // A plain count such as "254.4" is taken first; only other texts are split at colons.
    if (const auto whole = number(text))
        return whole;
    std::vector<double> pieces;
    std::size_t start = 0;
    // The <= also reads the piece after the last colon; then start passes the end.
    while (start <= text.size()) {
        auto end = text.find(':', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            const auto value = number(piece);
            if (!value)
                return std::nullopt;
            pieces.push_back(*value);
        }
        start = end + 1;
    }
    if (pieces.size() != 2 && pieces.size() != 3)
        return std::nullopt;
    // Each piece carries the earlier ones up by 60: "1:02:03" gives (1*60+2)*60+3 = 3723.
    double total = 0;
    for (double piece : pieces)
        total = total * 60 + piece;
    // Huge pieces times 60 can reach infinity, which is refused.
    if (!std::isfinite(total))
        return std::nullopt;
    return total;
}

std::optional<float> speed(std::string_view text)
{
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\xC3\x97") {  // U+00D7, the multiplication sign
            ++i;
            continue;
        }
        digits += text[i];
    }
    // Only a lower-case "x" is dropped, so "1.5x" and "×1.5" both give 1.5.
    std::erase(digits, 'x');
    const auto value = parsed<float>(digits);
    // Both ends are kept: "0.5" and "2x" pass, "2.5" gives none.
    if (!value || !(*value >= 0.5f && *value <= 2.0f))
        return std::nullopt;
    return value;
}

Source source(std::string_view text, std::string_view folder)
{
    // A bare scheme, or an address holding a control character, is not taken as web and falls
    // through to the path rules.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (startsWith(text, scheme) && text.size() > scheme.size() && !hasControlCharacters(text))
            return Source::web(std::string(text));
    }
    if (startsWith(text, "file://") && !hasControlCharacters(text)) {
        // A URL that yields no path falls through and is read as a path.
        if (auto path = Paths::fileURLPath(text.substr(7)))
            return Source::file(std::move(*path));
    }
    if (!text.empty() && text.front() == '~')
        return Source::file(Paths::standardized(Paths::absolute(Paths::expandTilde(text), folder)));
    return Source::file(Paths::standardized(Paths::absolute(text, folder)));
}

std::string fileTitle(std::string_view text)
{
    std::string name = Paths::lastComponent(text);
    // dot > 0 keeps a name like ".mp3" whole; "a.b.mp3" loses only ".mp3".
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    for (char& c : name) {
        if (c == '-' || c == '_')
            c = ' ';
    }
    return name;
}

}
