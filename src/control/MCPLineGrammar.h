#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Follows a request line byte by byte through JSON's grammar as nlohmann/json's parser applies
// it, and finds the first byte that cannot belong to a JSON text, so that the line can be cut
// there before the parser meets it.
//
// Why: at a fault, the parser copies the token it stands in into its error message several
// times over, and that token runs from the start of the last text or number it began, through
// whatever followed (blanks, brackets, literals), to the fault. A bad escape at the end of a
// 190 MiB text, a missing comma or a wrong bracket after one, or text after the end of a
// request would cost three to six times the line. Cut before the parser reaches the fault, a
// line costs no more than a valid one of its length.
//
// Texts are checked as the parser checks them (its escapes, its surrogate pairs, the UTF-8 byte
// ranges it takes, no control character), and so is the grammar around values, a byte-order
// mark at the start included. Nothing is built or kept. A number is taken as a run
// of the bytes numbers are written with, and a fault within one is left to the parser, whose
// error then names only the number, bounded here in length.
//
// Texts are bounded in length too, member names included, counted as written between their
// quotes. An answer may quote a text of the request (an unknown method or tool, a path that
// cannot be opened) and cost it several times over; bounded, none is long. Only the playlist's
// text that `update_playlist` takes needs to be long, so the value of a member named "yaml", in
// any request and at any depth (a simple rule), is the one text left to the line's own bound.
// A name is compared with "yaml" as it passes, its escapes decoded, holding nothing.
class MCPLineGrammar {
public:
    enum class Fault {
        none,
        notJson,
        longNumber,  // a number of more than the bound's bytes
        longText,    // a text of more than the bound's bytes, but for a "yaml" member's value
    };

    MCPLineGrammar(std::size_t longestNumber, std::size_t longestText)
        : m_longestNumber(longestNumber), m_longestText(longestText)
    {
    }

    // Starts a line.
    void start();
    // The line's next byte, never a newline or NUL (the line input's own concern). After a
    // fault, nothing more of the line may be given.
    Fault take(unsigned char byte);
    // The line ends here: a fault unless it held one whole value.
    Fault end();

private:
    Fault between(unsigned char byte);
    Fault inText(unsigned char byte);
    Fault afterHexDigits();
    bool isInText() const;
    // The next character of a member's name, decoded: does the name still read "yaml"?
    void matchName(unsigned character);
    bool expectsValue() const { return m_expect == Expect::value || m_expect == Expect::firstElement; }
    bool expectsKey() const { return m_expect == Expect::key || m_expect == Expect::firstKey; }
    // What may follow the value just begun or ended.
    void expectAfterValue() { m_expect = m_open.empty() ? Expect::end : Expect::next; }

    // What the grammar takes next, outside a token.
    enum class Expect {
        value,
        firstElement,  // a value or "]"
        key,
        firstKey,      // a key or "}"
        colon,
        next,          // "," or the innermost list's or object's end
        end,           // the top-level value is whole: blanks only
    };
    // The token the byte is in.
    enum class Token {
        lineStart,  // nothing yet: a byte-order mark may come
        none,
        number,
        literal,       // true, false, null or a byte-order mark, with `m_literal` to come
        text,
        escape,        // after a backslash
        hexDigits,     // after \u, with `m_hexDigitsLeft` to come
        pairBackslash, // after a high surrogate, whose low one must follow
        pairU,
        utf8,          // within a character, with `m_continuationsLeft` bytes to come
    };

    std::size_t m_longestNumber;
    std::size_t m_longestText;
    Expect m_expect = Expect::value;
    Token m_token = Token::lineStart;
    std::string m_open;  // the lists and objects open, "[" or "{" each, innermost last
    std::string_view m_literal;
    std::size_t m_numberLength = 0;
    std::size_t m_textLength = 0;
    bool m_textBounded = true;
    bool m_inName = false;         // the text is a member's name
    int m_yamlMatched = 0;         // the bytes of "yaml" the name has matched, -1 once it differs
    bool m_nameIsYaml = false;     // the last name read was "yaml"
    bool m_yamlValueNext = false;  // the value that comes next is a "yaml" member's
    int m_hexDigitsLeft = 0;
    unsigned m_codePoint = 0;
    bool m_lowSurrogate = false;  // the \u being read is the second of a pair
    int m_continuationsLeft = 0;
    unsigned char m_lowest = 0;   // the range of the character's next byte
    unsigned char m_highest = 0;
};
