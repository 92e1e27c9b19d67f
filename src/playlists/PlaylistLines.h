#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A playlist's text as an array of lines that can take new lines and be joined again without
// touching a byte of the lines it already had.
//
// Lines end at "\n", as the YAML layer counts them, so line n here is line n of its positions.
// Each line keeps its own break ("\n", or "\r\n" whose "\r" is not part of the line's text);
// new lines, and a last line that had none, get the text's first break ("\n" when it has
// none), so a CRLF file stays CRLF throughout.
class PlaylistLines {
public:
    explicit PlaylistLines(std::string_view text);

    std::size_t count() const { return m_lines.size(); }
    // Line n counted from 1, without its line break.
    const std::string& line(std::size_t n) const { return m_lines.at(n - 1).text; }
    const std::string& lineBreak() const { return m_break; }

    // Puts the lines after line n (0 puts them first); n beyond the end puts them last.
    void insert(std::size_t after, const std::vector<std::string>& lines);
    // Drops everything after the first ":" of line n (a line without one stays as it is),
    // keeping the line's break.
    void cutAfterColon(std::size_t n);

    // Removes `characters` characters (not bytes) of line n from `column` on, counted from 1;
    // when only blanks are left, the whole line goes, with its break.
    void erase(std::size_t n, std::size_t column, std::size_t characters);

    // Every line followed by its break: the text it was made from, with the changes made since,
    // always ending in a line break unless there are no lines at all.
    std::string joined() const;

private:
    struct Line {
        std::string text;
        std::string end;
    };
    std::vector<Line> m_lines;
    std::string m_break = "\n";
};
