/*
 * Builds two arrays in one pass: where each line starts after a "\n", as a character index and,
 * unless every byte is a whole character, as a byte offset. Positions are then read back by binary
 * search over those arrays. The constructor counts the lines first, so each array is reserved at
 * its exact size. Lookups by character index share a mutable hint between calls. atByte instead
 * counts character starts along the line it finds.
 */
#include "playlists/yaml/TextLines.h"

#include <algorithm>
#include <cstring>

namespace Yaml {

namespace {

bool isContinuationByte(unsigned char byte)
{
    // A byte of the form 10xxxxxx continues a multibyte character and every other byte starts one,
    // so counting starts counts characters.
    return (byte & 0xC0) == 0x80;
}

// The characters in [first, last): the bytes that do not continue a character. A plain loop the
// compiler turns into vector instructions, since a long playlist has megabytes of text.
std::size_t charactersIn(const unsigned char* first, const unsigned char* last)
{
    std::size_t continuations = 0;
    for (const unsigned char* at = first; at < last; ++at)
        continuations += isContinuationByte(*at) ? 1 : 0;
    // For example "é\n" is the bytes C3 A9 0A: three bytes less one continuation gives two
    // characters.
    return static_cast<std::size_t>(last - first) - continuations;
}

// The next line break at or after `at`, or `end`.
const unsigned char* nextBreak(const unsigned char* at, const unsigned char* end)
{
    const void* found = at < end ? std::memchr(at, '\n', static_cast<std::size_t>(end - at)) : nullptr;
    return found ? static_cast<const unsigned char*>(found) : end;
}

}

TextLines::TextLines(std::string_view text) : m_text(text)
{
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    // There is one line more than there are breaks: "a\nb\n" has two breaks and three lines, the
    // last one empty.
    std::size_t lines = 1;
    for (const unsigned char* at = nextBreak(begin, end); at < end; at = nextBreak(at + 1, end))
        ++lines;
    // In a text of single-byte characters (most playlists) a character's index is its byte
    // offset: one array then serves both.
    const bool singleBytes = charactersIn(begin, end) == text.size();
    m_lineStartCharacters.reserve(lines);
    m_lineStartCharacters.push_back(0);
    if (!singleBytes) {
        m_lineStartBytes.reserve(lines);
        m_lineStartBytes.push_back(0);
    }
    std::size_t characters = 0;
    for (const unsigned char* lineStart = begin;;) {
        const unsigned char* lineBreak = nextBreak(lineStart, end);
        if (lineBreak == end) {
            characters += charactersIn(lineStart, end);
            break;
        }
        // The "\n" is counted as a character of its own line, so the next line starts just past
        // it.
        characters += singleBytes ? static_cast<std::size_t>(lineBreak + 1 - lineStart) : charactersIn(lineStart, lineBreak + 1);
        lineStart = lineBreak + 1;
        m_lineStartCharacters.push_back(static_cast<std::uint32_t>(characters));
        if (!singleBytes)
            m_lineStartBytes.push_back(static_cast<std::uint32_t>(lineStart - begin));
    }
    m_characters = characters;
}

int TextLines::lineIndexOfCharacter(std::size_t characterIndex) const
{
    const std::size_t lines = m_lineStartCharacters.size();
    // The hint only moves forward; an index before the hint's line goes straight to the binary
    // search.
    if (m_lineStartCharacters[m_hint] <= characterIndex) {
        // Up to four lines forward from the hint covers queries asked nearly in text order without
        // a search.
        for (std::size_t step = 0; step < 4; ++step) {
            if (m_hint + 1 == lines || characterIndex < m_lineStartCharacters[m_hint + 1])
                return static_cast<int>(m_hint);
            ++m_hint;
        }
    }
    const auto after = std::upper_bound(m_lineStartCharacters.begin(), m_lineStartCharacters.end(), characterIndex);
    // upper_bound finds the first line starting after the index, and the line before it holds the
    // index. The first start is 0, so `after` is never the first element.
    m_hint = static_cast<std::size_t>(after - m_lineStartCharacters.begin()) - 1;
    return static_cast<int>(m_hint);
}

int TextLines::lineOfCharacter(std::size_t characterIndex) const
{
    return lineIndexOfCharacter(characterIndex) + 1;
}

Position TextLines::atCharacter(std::size_t characterIndex) const
{
    const int index = lineIndexOfCharacter(characterIndex);
    return {index + 1, static_cast<int>(characterIndex - m_lineStartCharacters[static_cast<std::size_t>(index)]) + 1};
}

Position TextLines::atByte(std::size_t byteOffset) const
{
    // An offset past the end is clamped, so it lands on the last line.
    byteOffset = std::min(byteOffset, m_text.size());
    const std::vector<std::uint32_t>& starts = lineStartBytes();
    const auto after = std::upper_bound(starts.begin(), starts.end(), byteOffset);
    const auto index = static_cast<std::size_t>(after - starts.begin()) - 1;
    int column = 1;
    // The column is one plus the character starts before the offset: at byte 3 of "é x" (C3 A9 20
    // 78) two starts come first, so the column is 3.
    for (std::size_t i = starts[index]; i < byteOffset; ++i) {
        if (!isContinuationByte(static_cast<unsigned char>(m_text[i])))
            ++column;
    }
    return {static_cast<int>(index) + 1, column};
}

std::size_t TextLines::byteOfCharacter(std::size_t characterIndex) const
{
    // Indexes at or past the last character map to the end of the text.
    if (characterIndex >= m_characters)
        return m_text.size();
    // The byte-offset array is empty only when every character is a single byte, so the index is
    // already the offset.
    if (m_lineStartBytes.empty())
        return characterIndex;
    const auto index = static_cast<std::size_t>(lineIndexOfCharacter(characterIndex));
    std::size_t remaining = characterIndex - m_lineStartCharacters[index];
    std::size_t byte = lineStartBytes()[index];
    // Step over `remaining` characters: each starts at a byte that is not a continuation byte.
    while (byte < m_text.size()) {
        if (!isContinuationByte(static_cast<unsigned char>(m_text[byte]))) {
            if (remaining == 0)
                return byte;
            --remaining;
        }
        ++byte;
    }
    return m_text.size();
}

}
