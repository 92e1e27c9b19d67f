#include "playlists/Utf8.h"

#include "playlists/Utf8Decode.h"

#include <unicase.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Utf8 {

namespace {

using Mapping = std::uint8_t* (*)(const std::uint8_t*, std::size_t, const char*, uninorm_t, std::uint8_t*,
                                  std::size_t*);

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text mapped by libunistring's `map` with no language (so no Turkish or Lithuanian rules)
// and no normalization, one well-formed run at a time; the stray bytes between runs are kept.
std::string mapped(std::string_view text, Mapping map)
{
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size()) {
            const std::size_t length = decode(text.substr(end)).second;
            if (length == 0)
                break;
            end += length;
        }
        if (end > at) {
            std::uint8_t buffer[256];
            std::size_t length = sizeof buffer;
            std::uint8_t* out = map(reinterpret_cast<const std::uint8_t*>(text.data() + at), end - at, nullptr,
                                    nullptr, buffer, &length);
            if (!out)
                throw std::bad_alloc();
            result.append(reinterpret_cast<const char*>(out), length);
            if (out != buffer)
                std::free(out);
        }
        if (end < text.size())
            result += text[end++];
        at = end;
    }
    return result;
}

// Whether `map(text)` is `mapped`, for a `map` that takes each ASCII letter to its lower case
// whatever stands around it: compared in place up to the first byte past ASCII, from where the
// result may be longer or shorter than the text (the Kelvin sign lower-cases to "k").
bool mapsTo(std::string_view text, std::string_view result, std::string (*map)(std::string_view))
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return map(text) == result;
        if (i >= result.size() || asciiLower(text[i]) != result[i])
            return false;
    }
    return text.size() == result.size();
}

}

std::string lowerCased(std::string_view text)
{
    if (!isAscii(text))
        return mapped(text, u8_tolower);
    std::string result(text);
    for (char& c : result)
        c = asciiLower(c);
    return result;
}

std::string caseFolded(std::string_view text)
{
    // ASCII folds as it lower-cases.
    return isAscii(text) ? lowerCased(text) : mapped(text, u8_casefold);
}

bool lowersTo(std::string_view text, std::string_view lower)
{
    return mapsTo(text, lower, lowerCased);
}

bool foldsTo(std::string_view text, std::string_view folded)
{
    return mapsTo(text, folded, caseFolded);
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return foldsTo(a, caseFolded(b));
}

bool isValid(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Most of a playlist is ASCII: eight bytes at a time while none has its high bit set.
        while (i + 8 <= size) {
            std::uint64_t eight;
            std::memcpy(&eight, bytes + i, 8);
            if (eight & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i == size)
            break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;  // overlong
            else if (lead == 0xED)
                high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;  // overlong
            else if (lead == 0xF4)
                high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

}
