/*
 * Gives the MCP mode's standard input to a stream line by line, as a streambuf over one
 * descriptor. `fill` reads 64 KiB chunks, and `underflow` gives the stream runs of a chunk that
 * `m_grammar` has passed byte by byte, stopping before a newline, a NUL, the limit or a fault and
 * throwing `Cut` for all but the newline. `startLine` resets the line's state and must come before
 * its reading; `skipRest` then reads the rest of the line, counting its length and noting a NUL,
 * so the accessors describe the whole line.
 */
#include "control/MCPLineInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t chunkSize = 65536;

}

// `m_stream` is the last member, so every other member and the buffer base exist before the stream
// is given this buffer.
MCPLineInput::MCPLineInput(int descriptor, std::size_t limit, std::size_t longestNumber, std::size_t longestText)
    : m_descriptor(descriptor), m_limit(limit), m_chunk(chunkSize), m_grammar(longestNumber, longestText), m_stream(this)
{
}

bool MCPLineInput::fill()
{
    // Bytes left in the chunk are used before anything more is read.
    if (m_next < m_end)
        return true;
    while (!m_inputEnded) {
        const ssize_t count = ::read(m_descriptor, m_chunk.data(), m_chunk.size());
        // A read interrupted by a signal is tried again; any other failure, or zero bytes, ends
        // the input for good.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            m_inputEnded = true;
            break;
        }
        m_next = 0;
        m_end = static_cast<std::size_t>(count);
        return true;
    }
    return false;
}

bool MCPLineInput::startLine()
{
    m_length = 0;
    m_lineEnded = false;
    m_holdsNul = false;
    m_startsWithReturn = false;
    m_holdsLongNumber = false;
    m_holdsLongText = false;
    m_grammar.start();
    m_fault = MCPLineGrammar::Fault::none;
    // With no run set, the stream's next read calls `underflow`; `clear` drops the end and fail
    // states the last line left on it.
    setg(nullptr, nullptr, nullptr);
    m_stream.clear();
    return fill();
}

MCPLineInput::int_type MCPLineInput::underflow()
{
    // What the stream gave before is used up.
    if (egptr())
        m_next = static_cast<std::size_t>(egptr() - m_chunk.data());
    setg(nullptr, nullptr, nullptr);
    // Once the line has ended, every further read finds the end of the stream.
    if (m_lineEnded)
        return traits_type::eof();
    // Input that ends without a newline ends the last line, which is still checked for being
    // whole.
    if (!fill()) {
        m_lineEnded = true;
        return endOfLine();
    }
    char* const begin = m_chunk.data() + m_next;
    char* const end = m_chunk.data() + m_end;
    // The run given next ends before the first byte that ends or cuts the line: the parser never
    // meets a fault of JSON, whose error would copy what came before it (see MCPLineGrammar).
    // A fault found before stays at `begin`.
    char* at = begin;
    while (at != end && m_fault == MCPLineGrammar::Fault::none) {
        const auto byte = static_cast<unsigned char>(*at);
        // With a limit of 10, 8 bytes given and 2 in this run, the loop stops before the eleventh
        // byte; a byte that faults is not counted into the run either.
        if (byte == '\n' || byte == '\0' || m_length + static_cast<std::size_t>(at - begin) == m_limit)
            break;
        m_fault = m_grammar.take(byte);
        if (m_fault == MCPLineGrammar::Fault::none)
            ++at;
    }
    // The byte that stopped the run stays at `m_next`; `m_fault` is kept, so the next call gives
    // nothing and comes to it at `begin`.
    if (at != begin) {
        if (m_length == 0 && *begin == '\r')
            m_startsWithReturn = true;
        m_length += static_cast<std::size_t>(at - begin);
        setg(begin, begin, at);
        return traits_type::to_int_type(*begin);
    }
    // Nothing to give before the byte at `begin`.
    if (*begin == '\n') {
        ++m_next;
        m_lineEnded = true;
        return endOfLine();
    }
    // The order chooses one cause: a NUL first, then the limit, which sets the length past it so
    // that `isTooLong` holds, then a long number or text; any other fault sets no flag.
    if (*begin == '\0')
        m_holdsNul = true;
    else if (m_length == m_limit)
        m_length = m_limit + 1;
    else if (m_fault == MCPLineGrammar::Fault::longNumber)
        m_holdsLongNumber = true;
    else if (m_fault == MCPLineGrammar::Fault::longText)
        m_holdsLongText = true;
    throw Cut{};
}

MCPLineInput::int_type MCPLineInput::endOfLine()
{
    // A line that ends before its value is whole is cut, like any other fault.
    if (m_grammar.end() != MCPLineGrammar::Fault::none)
        throw Cut{};
    return traits_type::eof();
}

void MCPLineInput::skipRest()
{
    // Bytes given to the stream and not read are the line's, and counted already.
    if (egptr())
        m_next = static_cast<std::size_t>(egptr() - m_chunk.data());
    setg(nullptr, nullptr, nullptr);
    while (!m_lineEnded && fill()) {
        const char* const begin = m_chunk.data() + m_next;
        const char* const end = m_chunk.data() + m_end;
        const char* const newline = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        const char* const stop = newline ? newline : end;
        // A NUL is looked for only while the length, at this chunk's start, is within the limit.
        if (!m_holdsNul && m_length <= m_limit && std::memchr(begin, '\0', static_cast<std::size_t>(stop - begin)))
            m_holdsNul = true;
        if (m_length == 0 && begin != stop && *begin == '\r')
            m_startsWithReturn = true;
        // Only bytes before the newline count; the newline itself is skipped and ends the line.
        m_length += static_cast<std::size_t>(stop - begin);
        m_next = static_cast<std::size_t>(stop - m_chunk.data());
        if (newline) {
            ++m_next;
            m_lineEnded = true;
        }
    }
}
