/*
 * Reads YAML mappings as named fields: each lookup walks a priority-ordered name list and compares
 * key texts lower-cased in place. text() goes through value() and find(), and trims Unicode white
 * space and line breaks from both ends; flag() builds on text(). isNull recognises only plain
 * nulls, so quoted texts always count as values. hasKey and isNamed apply the same key matching
 * without making a Fields, which only holds a pointer to the mapping node.
 */
#include "playlists/PlaylistFields.h"

#include "playlists/Utf8.h"

namespace PlaylistReader {

namespace {

// The length of the white space or line break that ends `text`, 0 when there is none.
std::size_t spaceAtEnd(std::string_view text)
{
    if (text.empty())
        return 0;
    const unsigned char last = static_cast<unsigned char>(text.back());
    // ASCII blank, then tab, line feed, vertical tab, form feed and carriage return.
    if (last == ' ' || (last >= '\t' && last <= '\r'))
        return 1;
    // The two- and three-byte UTF-8 forms of Unicode's other spaces and line breaks are matched as
    // whole byte sequences at the end.
    if (text.size() >= 2) {
        const std::string_view two = text.substr(text.size() - 2);
        if (two == "\xC2\x85" || two == "\xC2\xA0")
            return 2;
    }
    if (text.size() >= 3) {
        const std::string_view three = text.substr(text.size() - 3);
        const auto b0 = static_cast<unsigned char>(three[0]);
        const auto b1 = static_cast<unsigned char>(three[1]);
        const auto b2 = static_cast<unsigned char>(three[2]);
        if (three == "\xE1\x9A\x80" || three == "\xE3\x80\x80" || three == "\xE2\x81\x9F")
            return 3;
        // U+2000 to U+200A, U+2028, U+2029, U+202F
        if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
            return 3;
    }
    return 0;
}

std::size_t spaceAtStart(std::string_view text)
{
    if (text.empty())
        return 0;
    const unsigned char first = static_cast<unsigned char>(text.front());
    if (first == ' ' || (first >= '\t' && first <= '\r'))
        return 1;
    // A 2- or 3-byte prefix counts only when spaceAtEnd finds one space of exactly that length, so
    // a prefix whose last bytes merely end in a shorter space does not match.
    for (std::size_t length : {std::size_t(2), std::size_t(3)}) {
        if (text.size() >= length && spaceAtEnd(text.substr(0, length)) == length)
            return length;
    }
    return 0;
}

}

bool isNull(const Yaml::Node* node)
{
    // The style check keeps a quoted "null" or "" a text.
    if (!node || node->kind != Yaml::Kind::scalar || node->scalarStyle != Yaml::ScalarStyle::plain)
        return false;
    const std::string_view text = node->text();
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::string trimmed(std::string_view text)
{
    // Loops until no space is left, so several mixed blanks and breaks at either end all go.
    while (std::size_t n = spaceAtStart(text))
        text.remove_prefix(n);
    while (std::size_t n = spaceAtEnd(text))
        text.remove_suffix(n);
    return std::string(text);
}

std::optional<Fields> Fields::of(const Yaml::Node* node)
{
    if (!node || node->kind != Yaml::Kind::mapping)
        return std::nullopt;
    return Fields(node);
}

std::vector<Fields::Entry> Fields::entries() const
{
    std::vector<Entry> list;
    for (const Yaml::Pair& pair : m_mapping->pairs()) {
        // Keys that are not scalars are skipped; names are lower-cased but not trimmed.
        if (pair.key->kind == Yaml::Kind::scalar)
            list.push_back({Utf8::lowerCased(pair.key->text()), pair.key, pair.value});
    }
    return list;
}

const Yaml::Pair* Fields::find(NameList names) const
{
    // Names are tried in priority order before document order, so with Names::title a mapping
    // holding "name: A" then "title: B" gives B.
    for (std::string_view name : names) {
        for (const Yaml::Pair& pair : m_mapping->pairs()) {
            if (pair.key->kind == Yaml::Kind::scalar && Utf8::lowersTo(pair.key->text(), name))
                return &pair;
        }
    }
    return nullptr;
}

const Yaml::Node* Fields::value(NameList names) const
{
    const Yaml::Pair* pair = find(names);
    return pair ? pair->value : nullptr;
}

const Yaml::Node* Fields::key(NameList names) const
{
    const Yaml::Pair* pair = find(names);
    return pair ? pair->key : nullptr;
}

std::optional<std::string> Fields::text(NameList names) const
{
    const Yaml::Node* node = value(names);
    // A non-scalar value, such as a list, gives none just as a missing key does.
    if (!node || isNull(node) || node->kind != Yaml::Kind::scalar)
        return std::nullopt;
    std::string result = trimmed(node->text());
    if (result.empty())
        return std::nullopt;
    return result;
}

std::optional<bool> Fields::flag(NameList names) const
{
    const auto written = text(names);
    if (!written)
        return std::nullopt;
    // The text is already trimmed, so " Yes " gives true; "1" or "y" gives none.
    const std::string word = Utf8::lowerCased(*written);
    if (word == "true" || word == "yes" || word == "on")
        return true;
    if (word == "false" || word == "no" || word == "off")
        return false;
    return std::nullopt;
}

bool hasKey(const Yaml::Node* mapping, NameList names)
{
    if (!mapping || mapping->kind != Yaml::Kind::mapping)
        return false;
    // Unlike text(), this counts a key whose value is null.
    for (const Yaml::Pair& pair : mapping->pairs()) {
        if (pair.key->kind == Yaml::Kind::scalar && isNamed(pair.key->text(), names))
            return true;
    }
    return false;
}

bool isNamed(std::string_view key, NameList names)
{
    for (std::string_view name : names) {
        if (Utf8::lowersTo(key, name))
            return true;
    }
    return false;
}

}
