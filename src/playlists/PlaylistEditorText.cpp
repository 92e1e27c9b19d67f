// The texts the editor writes: YAML scalars, the seconds line and the track's block.
#include "playlists/PlaylistEditor.h"

#include "playlists/Utf8.h"
#include "playlists/Utf8Decode.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace PlaylistEditor {

namespace {

// Only ASCII letters, digits and these marks pass; every byte of a multi-byte UTF-8 character
// fails, so any text with non-ASCII characters is quoted.
bool plainCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '.' || c == '/' || c == '~' || c == '(' || c == ')' || c == '-';
}

bool canBePlain(std::string_view text)
{
    // A plain scalar must start with an ASCII letter, so texts such as "42", "-x" or "~/a" are
    // quoted.
    if (text.empty() || !((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        return false;
    for (char c : text)
        if (!plainCharacter(c))
            return false;
    // A trailing blank would be lost when a plain scalar is read back, so "Song " is quoted.
    if (text.back() == ' ')
        return false;
    // The words are compared lower-cased, so "Yes", "Off" and "NULL" are quoted rather than read
    // as a flag or null.
    const std::string lower = Utf8::lowerCased(text);
    static constexpr std::array<std::string_view, 7> words = {"true", "false", "yes", "no", "on", "off", "null"};
    for (std::string_view word : words)
        if (lower == word)
            return false;
    return true;
}

void appendEscape(std::string& out, char32_t point)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(point >> shift) & 0xF];
}

}

std::string scalar(std::string_view text)
{
    if (canBePlain(text))
        return std::string(text);
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto [point, length] = Utf8::decode(text.substr(at));
        // A length of 0 means the bytes at `at` do not decode; the result is then an empty quoted
        // string, never a partial one.
        if (length == 0)
            return "\"\"";
        switch (point) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Beyond JSON's own escapes: characters a YAML reader refuses when written raw
            // (DEL, the C1 controls, U+FFFE, U+FFFF) or takes as a line break (U+0085,
            // U+2028, U+2029), which would break the reading or shift every later line.
            if (point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F) || point == 0x2028 ||
                point == 0x2029 || point == 0xFFFE || point == 0xFFFF)
                appendEscape(out, point);
            else
                out.append(text.substr(at, length));
        }
        at += length;
    }
    out += '"';
    return out;
}

std::string secondsText(double seconds)
{
    std::array<char, 64> buffer;
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds);
    // When to_chars fails, the text stays empty, and the check below gives an empty text no ".0".
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    // Only a text of digits and a minus sign gets ".0": "90" becomes "90.0" and "-0" becomes
    // "-0.0", while "254.4", "1e+100", "inf" and "nan" hold other characters and stay as they are.
    const bool digitsOnly = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
    if (digitsOnly)
        text += ".0";
    return text;
}

std::vector<std::string> trackBlock(const NewTrack& track)
{
    std::vector<std::string> lines;
    if (track.title)
        lines.push_back("title: " + scalar(*track.title));
    if (track.about)
        lines.push_back("about: " + scalar(*track.about));
    lines.push_back("file: " + scalar(track.file));
    if (track.seconds)
        lines.push_back("seconds: " + secondsText(*track.seconds));
    if (track.color)
        lines.push_back("color: " + scalar(*track.color));
    // The marker goes on the first line and two blanks on the others, so every key lines up under
    // the first; with no title and no about, the file line carries the "- ".
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].insert(0, i == 0 ? "- " : "  ");
    return lines;
}

std::vector<std::string> indented(std::vector<std::string> lines, std::size_t by)
{
    const std::string blanks(by, ' ');
    for (std::string& line : lines)
        line.insert(0, blanks);
    return lines;
}

}
