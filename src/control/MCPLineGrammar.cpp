/*
 * Checks a request line one byte at a time against JSON's grammar. `take` dispatches on `m_token`:
 * inside a token the byte advances that token's state, and between tokens `between` checks it
 * against `m_expect` and the stack of open brackets in `m_open`. A text passes through the text,
 * escape, hexDigits, pairBackslash, pairU and utf8 states, and a member's name is matched against
 * "yaml" as it goes, so that the value after its colon can escape the text bound. `start` must
 * come before a line's first byte and `end` after its last.
 */
#include "control/MCPLineGrammar.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

// -1 for a byte that is no hexadecimal digit.
int hexValue(unsigned char byte)
{
    // from_chars in base 16 takes 0-9, a-f and A-F; with one character the value is at most 15.
    const char digit = static_cast<char>(byte);
    int value = 0;
    return std::from_chars(&digit, &digit + 1, value, 16).ec == std::errc() ? value : -1;
}

bool isNumberByte(unsigned char byte)
{
    // A number's bytes in any order: a run such as "1-2" passes here and is left for the parser to
    // refuse.
    return isDigit(byte) || byte == '-' || byte == '+' || byte == '.' || byte == 'e' || byte == 'E';
}

constexpr std::string_view yaml = "yaml";

}

// A line must hold one top-level value, and a byte-order mark may come first; the other counters
// are set when their token begins.
void MCPLineGrammar::start()
{
    m_expect = Expect::value;
    m_token = Token::lineStart;
    m_open.clear();
    m_yamlValueNext = false;
}

bool MCPLineGrammar::isInText() const
{
    // True for every state inside a text's quotes: text, escape, hexDigits, pairBackslash, pairU
    // and utf8.
    return m_token != Token::lineStart && m_token != Token::none && m_token != Token::number && m_token != Token::literal;
}

void MCPLineGrammar::matchName(unsigned character)
{
    // Only names are matched, and a mismatch stays at -1 to the name's end.
    if (!m_inName || m_yamlMatched < 0)
        return;
    const auto at = static_cast<std::size_t>(m_yamlMatched);
    // For "yamlx", four matches bring `at` to 4, the size of "yaml", so the fifth character sets
    // -1; "yam" stops at 3 and is not "yaml".
    m_yamlMatched = at < yaml.size() && character == static_cast<unsigned char>(yaml[at]) ? m_yamlMatched + 1 : -1;
}

MCPLineGrammar::Fault MCPLineGrammar::take(unsigned char byte)
{
    // Every byte between a text's quotes counts, as written.
    if (isInText() && m_textBounded && !(m_token == Token::text && byte == '"') && ++m_textLength > m_longestText)
        return Fault::longText;
    switch (m_token) {
    case Token::lineStart:
        // A byte-order mark is read like a literal: 0xEF here, then 0xBB and 0xBF must follow;
        // `m_expect` stays `value`.
        m_token = Token::none;
        // The parser skips a byte-order mark at the start of its input.
        if (byte == 0xEF) {
            m_token = Token::literal;
            m_literal = "\xBB\xBF";
            return Fault::none;
        }
        return between(byte);
    case Token::none:
        return between(byte);
    case Token::number:
        // A byte that cannot continue a number ends it and is judged between tokens; what may
        // follow was set when the number began.
        if (!isNumberByte(byte)) {
            m_token = Token::none;
            return between(byte);
        }
        // The count starts at 1 with the first byte: with a bound of 3, "1234" faults at its 4.
        return ++m_numberLength > m_longestNumber ? Fault::longNumber : Fault::none;
    case Token::literal:
        // Each byte must be the next one still owed; `m_literal` views a string literal, so it
        // outlives the call.
        if (byte != static_cast<unsigned char>(m_literal.front()))
            return Fault::notJson;
        m_literal.remove_prefix(1);
        if (m_literal.empty())
            m_token = Token::none;
        return Fault::none;
    case Token::text:
        return inText(byte);
    case Token::escape:
        m_token = Token::text;
        switch (byte) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            m_yamlMatched = -1;  // a quote, a slash or a control character: no letter of "yaml"
            return Fault::none;
        case 'u':
            m_token = Token::hexDigits;
            m_hexDigitsLeft = 4;
            m_codePoint = 0;
            m_lowSurrogate = false;
            return Fault::none;
        default:
            return Fault::notJson;
        }
    case Token::hexDigits: {
        const int digit = hexValue(byte);
        if (digit < 0)
            return Fault::notJson;
        m_codePoint = m_codePoint * 16 + static_cast<unsigned>(digit);
        return --m_hexDigitsLeft > 0 ? Fault::none : afterHexDigits();
    }
    case Token::pairBackslash:
        // After a high surrogate's digits the next two bytes must be a backslash and a "u", whose
        // four digits must give a low surrogate.
        m_token = Token::pairU;
        return byte == '\\' ? Fault::none : Fault::notJson;
    case Token::pairU:
        m_token = Token::hexDigits;
        m_hexDigitsLeft = 4;
        m_codePoint = 0;
        m_lowSurrogate = true;
        return byte == 'u' ? Fault::none : Fault::notJson;
    case Token::utf8:
        // The first continuation's range was set by the lead byte; every later one takes 80..BF.
        if (byte < m_lowest || byte > m_highest)
            return Fault::notJson;
        m_lowest = 0x80;
        m_highest = 0xBF;
        if (--m_continuationsLeft == 0)
            m_token = Token::text;
        return Fault::none;
    }
    // Reached only for a `Token` outside its enumerators.
    return Fault::notJson;
}

// A \u escape's four digits are read: a high surrogate needs a low one right after it, and a
// low one needs a high one right before.
MCPLineGrammar::Fault MCPLineGrammar::afterHexDigits()
{
    const bool high = m_codePoint >= 0xD800 && m_codePoint <= 0xDBFF;
    const bool low = m_codePoint >= 0xDC00 && m_codePoint <= 0xDFFF;
    if (m_lowSurrogate ? !low : low)
        return Fault::notJson;
    m_token = high && !m_lowSurrogate ? Token::pairBackslash : Token::text;
    if (m_token == Token::text)
        matchName(m_lowSurrogate ? 0x10000 : m_codePoint);
    return Fault::none;
}

MCPLineGrammar::Fault MCPLineGrammar::inText(unsigned char byte)
{
    if (byte == '"') {
        m_token = Token::none;
        // A name is "yaml" only when all four bytes matched and nothing followed; a value's
        // closing quote leaves `m_nameIsYaml` as it was.
        if (m_inName)
            m_nameIsYaml = m_yamlMatched == static_cast<int>(yaml.size());
        return Fault::none;
    }
    if (byte == '\\') {
        m_token = Token::escape;
        return Fault::none;
    }
    // Control characters must be escaped; a raw one is refused.
    if (byte < 0x20)
        return Fault::notJson;
    // A byte of 0x80 or more ends any match, so the continuation bytes of a character need not be
    // matched.
    matchName(byte);
    if (byte < 0x80)
        return Fault::none;
    // The lead byte of a character of two to four bytes, and the range of the byte after it
    // (RFC 3629: no overlong form, no surrogate, nothing past U+10FFFF); the others are 80..BF.
    m_lowest = 0x80;
    m_highest = 0xBF;
    // C0, C1, F5..FF and a bare continuation byte are no lead byte and are refused.
    if (byte >= 0xC2 && byte <= 0xDF)
        m_continuationsLeft = 1;
    else if (byte >= 0xE0 && byte <= 0xEF)
        m_continuationsLeft = 2;
    else if (byte >= 0xF0 && byte <= 0xF4)
        m_continuationsLeft = 3;
    else
        return Fault::notJson;
    // After ED, for example, the next byte runs 80..9F, which leaves out the encodings of
    // U+D800..U+DFFF.
    if (byte == 0xE0)
        m_lowest = 0xA0;
    else if (byte == 0xED)
        m_highest = 0x9F;
    else if (byte == 0xF0)
        m_lowest = 0x90;
    else if (byte == 0xF4)
        m_highest = 0x8F;
    m_token = Token::utf8;
    return Fault::none;
}

MCPLineGrammar::Fault MCPLineGrammar::between(unsigned char byte)
{
    // Blanks return before `m_yamlValueNext` is read, so they leave it pending for the value that
    // follows.
    if (byte == ' ' || byte == '\t' || byte == '\r')
        return Fault::none;
    // Blanks aside, the byte after a "yaml" member's colon starts its value.
    const bool yamlValue = std::exchange(m_yamlValueNext, false);
    switch (byte) {
    case '"':
        // A quote is a name where a key is due and a value where a value is; a colon must then
        // follow a name.
        m_inName = expectsKey();
        if (m_inName)
            m_expect = Expect::colon;
        else if (expectsValue())
            expectAfterValue();
        else
            return Fault::notJson;
        m_token = Token::text;
        m_textLength = 0;
        // Only a text that is itself a "yaml" member's value goes unbounded; if that value is a
        // list or an object, the flag is spent on its bracket and every text inside is bounded.
        m_textBounded = !yamlValue;
        m_yamlMatched = 0;
        return Fault::none;
    case '[':
    case '{':
        if (!expectsValue())
            return Fault::notJson;
        // `firstElement` and `firstKey` let the bracket close at once.
        m_open.push_back(static_cast<char>(byte));
        m_expect = byte == '[' ? Expect::firstElement : Expect::firstKey;
        return Fault::none;
    case ']':
    case '}': {
        const char opening = byte == ']' ? '[' : '{';
        // "[]" closes with `m_expect` at `firstElement`; "[1,]" has `value` at the bracket and
        // "[1}" finds "[" open, and both fault. Where `next` is expected, `m_open` is never empty.
        const bool empty = m_expect == (byte == ']' ? Expect::firstElement : Expect::firstKey);
        if (!empty && !(m_expect == Expect::next && m_open.back() == opening))
            return Fault::notJson;
        // The closed list or object is itself a value, so the grammar moves on as after any value.
        m_open.pop_back();
        expectAfterValue();
        return Fault::none;
    }
    case ':':
        if (m_expect != Expect::colon)
            return Fault::notJson;
        m_expect = Expect::value;
        // The member's value comes next, and it is a "yaml" member's when the name just read was
        // "yaml".
        m_yamlValueNext = m_nameIsYaml;
        return Fault::none;
    case ',':
        if (m_expect != Expect::next)
            return Fault::notJson;
        // After a comma a list wants a value and an object a key; `next` implies an open bracket.
        m_expect = m_open.back() == '[' ? Expect::value : Expect::key;
        return Fault::none;
    case 't':
    case 'f':
    case 'n':
        if (!expectsValue())
            return Fault::notJson;
        expectAfterValue();
        m_token = Token::literal;
        // The first letter is checked here and the rest by the literal state; what follows the
        // value is set now.
        m_literal = byte == 't' ? "rue" : byte == 'f' ? "alse" : "ull";
        return Fault::none;
    default:
        // A number begins only with a digit or "-"; "+" or "." cannot start one.
        if (!(isDigit(byte) || byte == '-') || !expectsValue())
            return Fault::notJson;
        expectAfterValue();
        m_token = Token::number;
        m_numberLength = 1;
        return m_numberLength > m_longestNumber ? Fault::longNumber : Fault::none;
    }
}

MCPLineGrammar::Fault MCPLineGrammar::end()
{
    // A number has no closing byte and may end the line; a line inside a text or a literal, an
    // empty line, or one with brackets still open is refused.
    const bool whole = (m_token == Token::none || m_token == Token::number) && m_expect == Expect::end;
    return whole ? Fault::none : Fault::notJson;
}
