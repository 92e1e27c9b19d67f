#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace Utf8 {

// The code point at the start of `text` and its length in bytes, when it starts with
// well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF); length 0 otherwise.
inline std::pair<char32_t, std::size_t> decode(std::string_view text)
{
    if (text.empty())
        return {0, 0};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return {first, 1};
    std::size_t length;
    char32_t point;
    char32_t least;
    if ((first & 0xE0) == 0xC0) {
        length = 2, point = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, point = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, point = first & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        point = (point << 6) | (byte(i) & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {0, 0};
    return {point, length};
}

}
