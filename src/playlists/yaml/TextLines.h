#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Yaml {

struct Position {
    int line = 0;    // from 1
    int column = 0;  // from 1, in characters
};

// Turns libyaml's character indexes (and byte offsets, for its reader errors) into lines and
// columns counted the way a text split at "\n" counts them. libyaml itself also breaks lines at
// "\r", U+0085, U+2028 and U+2029, which would put its line numbers out of step with the text
// that the line editor changes.
class TextLines {
public:
    // `text` holds at most 4 GiB (the composer refuses more).
    explicit TextLines(std::string_view text);

    Position atCharacter(std::size_t characterIndex) const;
    Position atByte(std::size_t byteOffset) const;
    int lineOfCharacter(std::size_t characterIndex) const;

    // The byte offset of a character index (clamped to the end of the text).
    std::size_t byteOfCharacter(std::size_t characterIndex) const;

    std::string_view text() const { return m_text; }

private:
    int lineIndexOfCharacter(std::size_t characterIndex) const;
    const std::vector<std::uint32_t>& lineStartBytes() const
    {
        return m_lineStartBytes.empty() ? m_lineStartCharacters : m_lineStartBytes;
    }

    std::string_view m_text;
    // Where each line starts, as a character index and as a byte offset: 32 bits each, set aside
    // at their exact size, as a long playlist has hundreds of thousands of lines. The byte
    // offsets are left empty when every character is one byte: they equal the indexes.
    std::vector<std::uint32_t> m_lineStartCharacters;
    std::vector<std::uint32_t> m_lineStartBytes;
    std::size_t m_characters = 0;
    // Positions are asked for almost in text order: the last line found is the first guess.
    mutable std::size_t m_hint = 0;
};

}
