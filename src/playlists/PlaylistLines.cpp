/*
 * Splits a playlist's text at each "\n" into numbered lines, each keeping its own break, and
 * records the first break seen as the one for new lines. insert, cutAfterColon and erase address
 * lines counted from 1 and ignore numbers out of range; joined puts the text back together.
 */
#include "playlists/PlaylistLines.h"

#include <algorithm>

PlaylistLines::PlaylistLines(std::string_view text)
{
    bool breakChosen = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            m_lines.push_back({std::string(text.substr(start)), std::string()});
            break;
        }
        // The feed > start check keeps an empty line from looking back into the previous one;
        // "a\r\nb" gives "a" with "\r\n" and "b" with none, and joins back as "a\r\nb\r\n".
        const bool crlf = feed > start && text[feed - 1] == '\r';
        std::string end = crlf ? "\r\n" : "\n";
        if (!breakChosen) {
            m_break = end;
            breakChosen = true;
        }
        const std::size_t textEnd = crlf ? feed - 1 : feed;
        m_lines.push_back({std::string(text.substr(start, textEnd - start)), std::move(end)});
        start = feed + 1;
    }
}

void PlaylistLines::insert(std::size_t after, const std::vector<std::string>& lines)
{
    // Clamping makes any number past the end append.
    after = std::min(after, m_lines.size());
    std::vector<Line> added;
    added.reserve(lines.size());
    for (const std::string& text : lines)
        added.push_back({text, m_break});
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(after), added.begin(), added.end());
}

void PlaylistLines::cutAfterColon(std::size_t n)
{
    if (n < 1 || n > m_lines.size())
        return;
    std::string& text = m_lines[n - 1].text;
    const std::size_t colon = text.find(':');
    // The colon itself stays: "  tracks: []" becomes "  tracks:".
    if (colon != std::string::npos)
        text.erase(colon + 1);
}

void PlaylistLines::erase(std::size_t n, std::size_t column, std::size_t characters)
{
    if (n < 1 || n > m_lines.size() || column < 1)
        return;
    std::string& text = m_lines[n - 1].text;
    // The byte where the character at `column` starts, and where `characters` later ones end.
    const auto byteAfter = [&](std::size_t from, std::size_t count) {
        std::size_t at = from;
        while (count > 0 && at < text.size()) {
            ++at;
            // Continuation bytes (10xxxxxx) are skipped, so a character such as "é" counts once
            // though it takes two bytes.
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                ++at;
            --count;
        }
        return at;
    };
    const std::size_t start = byteAfter(0, column - 1);
    text.erase(start, byteAfter(start, characters) - start);
    // A line left empty or holding only blanks and tabs is removed whole, so erasing no blank key
    // leaves no blank line behind.
    if (text.find_first_not_of(" \t") == std::string::npos)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(n - 1));
}

std::string PlaylistLines::joined() const
{
    std::string text;
    for (const Line& line : m_lines) {
        text += line.text;
        // Only a last line that had no break has an empty end; it gets the text's first break.
        text += line.end.empty() ? m_break : line.end;
    }
    return text;
}
