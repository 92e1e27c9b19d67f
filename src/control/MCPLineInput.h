#pragma once

#include "control/MCPLineGrammar.h"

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
// its input. It follows the line through JSON's grammar as well (`MCPLineGrammar`): it stops
// before the first byte that cannot belong to a JSON text, at a number longer than
// `longestNumber`, at a text longer than `longestText` (but for a "yaml" member's value), and at
// the line's end when the line is not one whole value. After reading, `skipRest` goes on to the
// end of the line; then the line's length and what it held are known. The last line needs no
// newline.
class MCPLineInput : private std::streambuf {
public:
    // Thrown from the stream where it cuts a line short (past the limit, at a NUL byte, at a fault
    // of JSON, a number or a text past its bound): the line is refused whatever came before, and
    // the JSON parser, meeting the fault, would first copy all of the text before it since its
    // last text or number began into its error message, several times over.
    struct Cut { };

    MCPLineInput(int descriptor, std::size_t limit, std::size_t longestNumber, std::size_t longestText);

    // Starts the next line; false at the end of input.
    bool startLine();
    // The current line's bytes, ending at its newline; reading on to where the line is cut
    // throws `Cut`.
    std::istream& stream() { return m_stream; }
    // Reads what is left of the line, its newline included, without keeping it.
    void skipRest();

    // After `skipRest`:
    // The line held more than the limit before its newline.
    bool isTooLong() const { return m_length > m_limit; }
    // The line held a NUL byte (not after the limit).
    bool holdsNul() const { return m_holdsNul; }
    // The line was cut at a number longer than `longestNumber` (not after a fault or the limit).
    bool holdsLongNumber() const { return m_holdsLongNumber; }
    // The line was cut at a text longer than `longestText` (not after a fault or the limit).
    bool holdsLongText() const { return m_holdsLongText; }
    // The line was empty, or a carriage return alone (an empty line ended by "\r\n").
    bool isEmpty() const { return m_length == 0 || (m_length == 1 && m_startsWithReturn); }

private:
    int_type underflow() override;
    // The line ends here: the end of the stream, or a cut when it is not one whole value.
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
    bool m_holdsLongNumber = false;
    bool m_holdsLongText = false;
    MCPLineGrammar m_grammar;
    MCPLineGrammar::Fault m_fault = MCPLineGrammar::Fault::none;  // at the byte after those given
    std::istream m_stream;
};
