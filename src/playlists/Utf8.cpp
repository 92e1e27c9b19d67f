#include "playlists/Utf8.h"

#include "playlists/Utf8Decode.h"

#include <cstdint>
#include <cstring>
#include <cwctype>

#include <locale.h>

namespace Utf8 {

namespace {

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

// The C library's C.UTF-8 locale, made once and never freed: its character classes hold
// Unicode's own case mappings with no language's rules, and a locale object passed to
// towlower_l never follows the process's locale. Debian's libc-bin, an essential package, always
// installs it; should a system lack it, letters past ASCII keep their case.
locale_t unicodeCase()
{
    static const locale_t made = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        return made ? made : newlocale(LC_CTYPE_MASK, "C.utf8", locale_t{});
    }();
    return made;
}

void append(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Each code point of `text` through `map`; a byte that starts no well-formed sequence is kept.
template <typename Map>
std::string mapped(std::string_view text, Map map)
{
    std::string result;
    result.reserve(text.size());
    const locale_t locale = unicodeCase();
    std::size_t at = 0;
    while (at < text.size()) {
        const auto [point, length] = decode(text.substr(at));
        if (length == 0) {
            result += text[at++];
            continue;
        }
        const auto mappedPoint = locale ? static_cast<char32_t>(map(static_cast<wint_t>(point), locale))
                                        : (point < 0x80 ? static_cast<char32_t>(asciiLower(static_cast<char>(point)))
                                                        : point);
        append(result, mappedPoint);
        at += length;
    }
    return result;
}

wint_t lower(wint_t point, locale_t locale)
{
    return towlower_l(point, locale);
}

// Unicode's simple case folding, as the lower case of the upper case: it also takes the forms
// that have no capital of their own to one ("ς" and "σ", "ſ" and "s").
wint_t folded(wint_t point, locale_t locale)
{
    return towlower_l(towupper_l(point, locale), locale);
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
        return mapped(text, lower);
    std::string result(text);
    for (char& c : result)
        c = asciiLower(c);
    return result;
}

std::string caseFolded(std::string_view text)
{
    // ASCII folds as it lower-cases.
    return isAscii(text) ? lowerCased(text) : mapped(text, folded);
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
