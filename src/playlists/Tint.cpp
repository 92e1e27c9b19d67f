/*
 * Reads a colour from a name or hex text: the text is trimmed and lower-cased, looked up in a
 * fixed table, and otherwise read as hex. Highlighter names are tried before pencil names, so a
 * name in both, such as "yellow", gives the highlighter colour from `highlighter` and the pencil
 * colour from `pencil`.
 */
#include "playlists/Tint.h"

#include "playlists/Utf8.h"

namespace {

std::string trimmedLowerCase(std::string_view text)
{
    // Only blanks and tabs: a line break inside a colour name is not ours to forgive.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return Utf8::lowerCased(text.substr(begin, end - begin));
}

std::optional<Tint> fromHex(std::string_view written)
{
    // "#" is optional; a three-digit value doubles each digit, so "88f" becomes "8888ff". Any
    // length other than six after that, "#" alone included, gives none.
    if (!written.empty() && written.front() == '#')
        written.remove_prefix(1);
    std::string text;
    if (written.size() == 3) {
        for (char c : written)
            text.append(2, c);
    } else {
        text = written;
    }
    if (text.size() != 6)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        // The text is lower-cased already, so only 0-9 and a-f are digits here.
        const bool decimal = c >= '0' && c <= '9';
        if (!decimal && !(c >= 'a' && c <= 'f'))
            return std::nullopt;
        // Each digit shifts the value one hex place, so "0000ff" gives 255.
        value = value * 16 + static_cast<std::uint32_t>(decimal ? c - '0' : c - 'a' + 10);
    }
    return Tint(value);
}

}

const std::map<std::string, Tint, std::less<>>& Tint::pencils()
{
    // Several names share a colour; lookups go through the transparent std::less<> comparator.
    static const std::map<std::string, Tint, std::less<>> table{
        {"coral", Tint(0xE06B54)},  {"salmon", Tint(0xE06B54)}, {"red", Tint(0xE5646A)},
        {"orange", Tint(0xE3935A)}, {"amber", Tint(0xDCAD57)},  {"gold", Tint(0xD8C36C)},
        {"yellow", Tint(0xD8C36C)}, {"green", Tint(0x7FC08B)},  {"teal", Tint(0x62BDB0)},
        {"mint", Tint(0x62BDB0)},   {"cyan", Tint(0x63B7D8)},   {"blue", Tint(0x7CA8E8)},
        {"indigo", Tint(0x9D9FF2)}, {"violet", Tint(0xB797E8)}, {"purple", Tint(0xB797E8)},
        {"pink", Tint(0xE58FB2)},   {"rose", Tint(0xE58FB2)},
    };
    return table;
}

const std::map<std::string, Tint, std::less<>>& Tint::highlighters()
{
    static const std::map<std::string, Tint, std::less<>> table{
        {"yellow", Tint(0xE8D26B)}, {"green", Tint(0xB5DB8C)}, {"pink", Tint(0xF0A6C2)},
        {"blue", Tint(0x9CC8F0)},   {"orange", Tint(0xF0B872)},
    };
    return table;
}

const std::array<Tint, 8>& Tint::inTurn()
{
    static const std::array<Tint, 8> colours{Tint(0xE06B54), Tint(0x7CA8E8), Tint(0x7FC08B), Tint(0xD8C36C),
                                             Tint(0xB797E8), Tint(0x62BDB0), Tint(0xE58FB2), Tint(0xE3935A)};
    return colours;
}

std::optional<Tint> Tint::pencil(std::string_view text)
{
    std::string name = trimmedLowerCase(text);
    // Upper-case hex such as "#ABC" is lower-cased by then, so fromHex still reads it.
    if (auto found = pencils().find(name); found != pencils().end())
        return found->second;
    return fromHex(name);
}

std::optional<Tint> Tint::highlighter(std::string_view text)
{
    const std::string name = trimmedLowerCase(text);
    if (auto found = highlighters().find(name); found != highlighters().end())
        return found->second;
    // Passes the untrimmed text on; pencil trims and lower-cases it again.
    return pencil(text);
}
