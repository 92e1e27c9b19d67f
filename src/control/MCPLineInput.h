#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>
#include <vector>

// The MCP mode's standard input, one line at a time, as a stream that gives the line's bytes and
// ends at its newline: a line is parsed as it comes in chunks of 64 KiB and is never held whole,
// so whatever its length it costs no more than the value built from it.
//
// The stream gives at most `limit` bytes of a line (counted up to its newline, a carriage return
// before it included) and stops at a NUL byte, which the JSON parser would take for the end of
// its input. It follows the line's JSON texts (the parts in quotes) as well: one that holds a
// control character, or is still open when the line ends, stops it too, since no JSON parser
// takes either. After reading, `skipRest` goes on to the end of the line; then the line's length
// and what it held are known. The last line needs no newline.
class MCPLineInput : private std::streambuf {
public:
    // Thrown from the stream where it cuts a line short (past the limit, at a NUL byte, at a text
    // that cannot be JSON): the line is refused whatever came before, and the JSON parser, meeting
    // the fault in the middle of a text, would first copy all of the text into its error message,
    // several times over.
    struct Cut { };

    MCPLineInput(int descriptor, std::size_t limit);

    // Starts the next line; false at the end of input.
    bool startLine();
    // The current line's bytes, ending at its newline; reading past the limit or reaching a NUL
    // byte throws `Cut`.
    std::istream& stream() { return m_stream; }
    // Reads what is left of the line, its newline included, without keeping it.
    void skipRest();

    // After `skipRest`:
    // The line held more than the limit before its newline.
    bool isTooLong() const { return m_length > m_limit; }
    // The line held a NUL byte (not after the limit).
    bool holdsNul() const { return m_holdsNul; }
    // The line was empty, or a carriage return alone (an empty line ended by "\r\n").
    bool isEmpty() const { return m_length == 0 || (m_length == 1 && m_startsWithReturn); }

private:
    int_type underflow() override;
    // The line ends here: the end of the stream, or a cut when a text is still open.
    int_type endOfLine();
    // Reads the next chunk when every byte read is used; false at the end of input.
    bool fill();

    int m_descriptor;
    std::size_t m_limit;
    std::vector<char> m_chunk;
    std::size_t m_next = 0;  // the first byte of the chunk not yet given or skipped
    std::size_t m_end = 0;   // the end of the bytes read into the chunk
    bool m_inputEnded = false;

    std::size_t m_length = 0;  // the line's bytes so far, given or skipped, before its newline
    bool m_lineEnded = false;
    bool m_holdsNul = false;
    bool m_startsWithReturn = false;
    bool m_inText = false;   // within a JSON text (a string), as far as the stream has given
    bool m_escaped = false;  // right after a backslash in a text
    std::istream m_stream;
};
