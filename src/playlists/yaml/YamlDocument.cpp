#include "playlists/yaml/YamlDocument.h"

#include "playlists/yaml/TextLines.h"

#include <yaml.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Yaml {

namespace {

// Owns one libyaml event for the length of a loop turn.
struct Event {
    yaml_event_t event{};
    ~Event() { yaml_event_delete(&event); }
};

std::string positioned(Position at, std::string_view kind, std::string_view problem)
{
    return std::to_string(at.line) + ":" + std::to_string(at.column) + ": error: " + std::string(kind) + ": " +
           std::string(problem);
}

// What a key looks like in an error message: its first line, cut short.
std::string shown(std::string_view text)
{
    std::string first(text.substr(0, text.find('\n')));
    if (first.size() > 60) {
        first.resize(60);
        while (!first.empty() && (static_cast<unsigned char>(first.back()) & 0xC0) == 0x80)
            first.pop_back();
        if (!first.empty() && static_cast<unsigned char>(first.back()) >= 0xC0)
            first.pop_back();
        first += "...";
    }
    return first;
}

// A byte order mark is not counted as a character of the first line, so that columns still give
// the indentation of what is written there.
// Moves the children waiting on a scratch stack from `first` on into the Document's pool.
template <typename T>
Children<T> keep(Pool<T>& pool, std::vector<T>& open, std::size_t first)
{
    const std::size_t count = open.size() - first;
    if (count == 0)
        return {};
    T* kept = pool.take(count);
    std::copy(open.begin() + static_cast<std::ptrdiff_t>(first), open.end(), kept);
    open.resize(first);
    return Children<T>(kept, count);
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}

// Builds nodes from libyaml's events with an explicit stack (never recursion).
class Composer {
public:
    Composer(std::string_view text, ListTaker* taker)
        : m_text(withoutByteOrderMark(text)), m_lines(m_text), m_taker(taker) { }

    Document run();

private:
    // One open collection. Its children wait on the shared scratch stacks from `first` on, and
    // move into the Document when it ends (collections close in the reverse order they open).
    struct Frame {
        Node* node = nullptr;
        std::size_t first = 0;
        std::string anchor;
        const Node* pendingKey = nullptr;
        std::unique_ptr<std::unordered_set<std::string_view>> keys;  // made only once a mapping grows large
        int lastLine = 0;
        bool taken = false;  // the list whose elements go to the taker
    };

    // Where the pools stood when the taken list's current element began, and how many anchors
    // had been set: an element that sets none can be given back whole once it has been taken.
    struct ElementStart {
        Pool<Node>::Mark nodes;
        Pool<char>::Mark texts;
        Pool<const Node*>::Mark elements;
        Pool<Pair>::Mark pairs;
        std::size_t anchorsSet = 0;
    };
    ElementStart elementStart() const;
    void giveBack(const ElementStart& start);

    [[noreturn]] void failParser(yaml_parser_t& parser) const;
    [[noreturn]] void failAt(std::size_t characterIndex, std::string_view problem) const;

    Node& make(Kind kind, const yaml_mark_t& start);
    void startCollection(Kind kind, const yaml_event_t& event, const char* anchor, bool flow);
    void endCollection(const yaml_event_t& event);
    void scalar(const yaml_event_t& event);
    void alias(const yaml_event_t& event);
    void attach(const Node* node, int occurrenceLastLine);
    void remember(const char* anchor, const Node* node);
    int lineBefore(const yaml_mark_t& end, const yaml_mark_t& start) const;
    int blockScalarLastLine(const yaml_event_t& event, Chomping chomping) const;

    std::string_view m_text;
    TextLines m_lines;
    Document m_document;
    std::vector<Frame> m_stack;
    std::vector<const Node*> m_openElements;
    std::vector<Pair> m_openPairs;
    std::unordered_map<std::string, const Node*> m_anchors;
    std::size_t m_anchorsSet = 0;
    bool m_haveRoot = false;
    ListTaker* m_taker = nullptr;
    bool m_takeNext = false;  // the taker asked for the value about to start
    bool m_tookList = false;
    ElementStart m_elementStart;
};

Composer::ElementStart Composer::elementStart() const
{
    return {m_document.m_nodes.mark(), m_document.m_texts.mark(), m_document.m_elements.mark(),
            m_document.m_pairs.mark(), m_anchorsSet};
}

void Composer::giveBack(const ElementStart& start)
{
    m_document.m_nodes.rewind(start.nodes);
    m_document.m_texts.rewind(start.texts);
    m_document.m_elements.rewind(start.elements);
    m_document.m_pairs.rewind(start.pairs);
}

void Composer::failParser(yaml_parser_t& parser) const
{
    std::string problem = parser.problem ? parser.problem : "the text could not be read";
    switch (parser.error) {
    case YAML_READER_ERROR: {
        if (parser.problem_value != -1) {
            char value[16];
            std::snprintf(value, sizeof value, " (#%X)", static_cast<unsigned>(parser.problem_value));
            problem += value;
        }
        throw Error(positioned(m_lines.atByte(parser.problem_offset), "reader", problem));
    }
    case YAML_SCANNER_ERROR:
    case YAML_PARSER_ERROR: {
        std::string text = positioned(m_lines.atCharacter(parser.problem_mark.index),
                                      parser.error == YAML_SCANNER_ERROR ? "scanner" : "parser", problem);
        if (parser.context) {
            const Position at = m_lines.atCharacter(parser.context_mark.index);
            text += "\n" + std::string(parser.context) + " at " + std::to_string(at.line) + ":" +
                    std::to_string(at.column);
        }
        throw Error(text);
    }
    case YAML_MEMORY_ERROR:
        throw Error(positioned({1, 1}, "memory", "the text is too large to read"));
    default:
        throw Error(positioned({1, 1}, "parser", problem));
    }
}

void Composer::failAt(std::size_t characterIndex, std::string_view problem) const
{
    throw Error(positioned(m_lines.atCharacter(characterIndex), "composer", problem));
}

Node& Composer::make(Kind kind, const yaml_mark_t& start)
{
    // Every field starts at its default: a slot may hold an earlier node given back, and an
    // empty scalar, for one, never writes its text.
    Node& node = *::new (m_document.m_nodes.take(1)) Node();
    node.kind = kind;
    const Position at = m_lines.atCharacter(start.index);
    node.line = at.line;
    node.column = at.column;
    node.lastLine = at.line;
    return node;
}

int Composer::lineBefore(const yaml_mark_t& end, const yaml_mark_t& start) const
{
    // The line of the node's last character: the one just before its end mark.
    if (end.index > start.index)
        return m_lines.lineOfCharacter(end.index - 1);
    return m_lines.lineOfCharacter(start.index);
}

int Composer::blockScalarLastLine(const yaml_event_t& event, Chomping chomping) const
{
    // libyaml ends a block scalar where the next token starts, past the blank lines (and the
    // comments' indentation) that follow it. Step back to the scalar's own last line.
    const std::size_t startByte = m_lines.byteOfCharacter(event.start_mark.index);
    std::size_t endByte = m_lines.byteOfCharacter(event.end_mark.index);
    if (chomping == Chomping::keep) {
        // Kept trailing line breaks are part of the text: the scalar runs to the last of them.
        while (endByte > startByte && m_text[endByte - 1] != '\n')
            --endByte;
        if (endByte > startByte)
            return m_lines.atByte(endByte - 1).line;
        return m_lines.atByte(startByte).line;
    }
    while (endByte > startByte && isBlank(m_text[endByte - 1]))
        --endByte;
    return m_lines.atByte(endByte > startByte ? endByte - 1 : startByte).line;
}

void Composer::remember(const char* anchor, const Node* node)
{
    if (anchor) {
        m_anchors[anchor] = node;
        ++m_anchorsSet;
    }
}

void Composer::attach(const Node* node, int occurrenceLastLine)
{
    if (m_stack.empty()) {
        m_document.m_root = node;
        m_haveRoot = true;
        return;
    }
    Frame& parent = m_stack.back();
    parent.lastLine = std::max(parent.lastLine, occurrenceLastLine);
    if (parent.taken) {
        m_taker->take(node);
        if (m_anchorsSet == m_elementStart.anchorsSet)
            giveBack(m_elementStart);
        m_elementStart = elementStart();
        return;
    }
    if (parent.node->kind == Kind::sequence) {
        m_openElements.push_back(node);
        return;
    }
    if (!parent.pendingKey) {
        parent.pendingKey = node;
        if (m_taker && m_stack.size() == 1 && node->kind == Kind::scalar)
            m_takeNext = m_taker->takes(node->text());
        return;
    }
    const Node* key = parent.pendingKey;
    parent.pendingKey = nullptr;
    if (key->kind == Kind::scalar) {
        const auto pairs = std::span<const Pair>(m_openPairs).subspan(parent.first);
        bool repeated = false;
        constexpr std::size_t smallMapping = 8;
        if (pairs.size() < smallMapping) {
            for (const Pair& pair : pairs)
                repeated = repeated || (pair.key->kind == Kind::scalar && pair.key->text() == key->text());
        } else {
            if (!parent.keys) {
                parent.keys = std::make_unique<std::unordered_set<std::string_view>>();
                for (const Pair& pair : pairs) {
                    if (pair.key->kind == Kind::scalar)
                        parent.keys->insert(pair.key->text());
                }
            }
            repeated = !parent.keys->insert(key->text()).second;
        }
        if (repeated)
            throw Error("duplicate key \"" + shown(key->text()) + "\": a mapping holds each key only once");
    }
    m_openPairs.push_back({key, node});
}

void Composer::scalar(const yaml_event_t& event)
{
    const auto& data = event.data.scalar;
    m_takeNext = false;
    Node& node = make(Kind::scalar, event.start_mark);
    if (data.length > 0) {
        char* text = m_document.m_texts.take(data.length);
        std::copy(data.value, data.value + data.length, text);
        node.m_first = text;
        node.m_count = static_cast<std::uint32_t>(data.length);
    }
    switch (data.style) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE: node.scalarStyle = ScalarStyle::singleQuoted; break;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: node.scalarStyle = ScalarStyle::doubleQuoted; break;
    case YAML_LITERAL_SCALAR_STYLE: node.scalarStyle = ScalarStyle::literal; break;
    case YAML_FOLDED_SCALAR_STYLE: node.scalarStyle = ScalarStyle::folded; break;
    default: node.scalarStyle = ScalarStyle::plain; break;
    }
    if (node.scalarStyle == ScalarStyle::literal || node.scalarStyle == ScalarStyle::folded) {
        // The header ("|", ">", with its indicators) starts at the start mark, or after the
        // anchor and tag written before it.
        std::size_t at = m_lines.byteOfCharacter(event.start_mark.index);
        const std::size_t end = m_lines.byteOfCharacter(event.end_mark.index);
        while (at < end && (m_text[at] == '&' || m_text[at] == '!')) {
            while (at < end && !isBlank(m_text[at]))
                ++at;
            while (at < end && isBlank(m_text[at]))
                ++at;
        }
        for (++at; at < end && m_text[at] != '\n' && m_text[at] != '#'; ++at) {
            if (m_text[at] == '-')
                node.chomping = Chomping::strip;
            else if (m_text[at] == '+')
                node.chomping = Chomping::keep;
        }
        node.lastLine = blockScalarLastLine(event, node.chomping);
    } else {
        node.lastLine = lineBefore(event.end_mark, event.start_mark);
    }
    remember(reinterpret_cast<const char*>(data.anchor), &node);
    attach(&node, node.lastLine);
}

void Composer::alias(const yaml_event_t& event)
{
    const char* name = reinterpret_cast<const char*>(event.data.alias.anchor);
    m_takeNext = false;
    const auto found = m_anchors.find(name);
    if (found == m_anchors.end())
        failAt(event.start_mark.index, "found undefined alias \"" + shown(name) + "\"");
    attach(found->second, lineBefore(event.end_mark, event.start_mark));
}

void Composer::startCollection(Kind kind, const yaml_event_t& event, const char* anchor, bool flow)
{
    if (static_cast<int>(m_stack.size()) >= maximumDepth)
        failAt(event.start_mark.index, "the text nests deeper than " + std::to_string(maximumDepth) + " levels");
    // libyaml starts a collection at its anchor or tag when one is written; its end mark is the
    // first key or dash of a block collection (just after the dash of a list written at its
    // key's indentation) and just after the opening bracket of a flow one.
    yaml_mark_t start = event.end_mark;
    const std::size_t byte = m_lines.byteOfCharacter(start.index);
    if (flow) {
        if (start.index > 0)
            --start.index;
    } else if (kind == Kind::sequence && (byte >= m_text.size() || m_text[byte] != '-') && byte > 0 &&
               m_text[byte - 1] == '-') {
        --start.index;
    }
    Node& node = make(kind, start);
    node.style = flow ? CollectionStyle::flow : CollectionStyle::block;
    Frame frame;
    frame.node = &node;
    frame.first = kind == Kind::sequence ? m_openElements.size() : m_openPairs.size();
    if (anchor)
        frame.anchor = anchor;
    frame.lastLine = node.line;
    // An anchored list could be named again by an alias, whole: it is never taken.
    frame.taken = std::exchange(m_takeNext, false) && kind == Kind::sequence && !anchor && !m_tookList;
    m_tookList = m_tookList || frame.taken;
    m_stack.push_back(std::move(frame));
    if (m_stack.back().taken)
        m_elementStart = elementStart();
}

void Composer::endCollection(const yaml_event_t& event)
{
    Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    Node& node = *frame.node;
    if (node.kind == Kind::sequence) {
        const auto elements = keep(m_document.m_elements, m_openElements, frame.first);
        node.m_first = elements.data();
        node.m_count = static_cast<std::uint32_t>(elements.size());
    } else {
        if (frame.pendingKey)  // a key whose value never came; libyaml does not let this happen
            m_openPairs.push_back({frame.pendingKey, frame.pendingKey});
        const auto pairs = keep(m_document.m_pairs, m_openPairs, frame.first);
        node.m_first = pairs.data();
        node.m_count = static_cast<std::uint32_t>(pairs.size());
    }
    node.lastLine = frame.lastLine;
    if (node.style == CollectionStyle::flow)
        node.lastLine = std::max(node.lastLine, lineBefore(event.end_mark, event.start_mark));
    if (!frame.anchor.empty()) {
        m_anchors[frame.anchor] = &node;
        ++m_anchorsSet;
    }
    attach(&node, node.lastLine);
}

Document Composer::run()
{
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser))
        throw Error(positioned({1, 1}, "memory", "the YAML reader could not start"));
    struct Release {
        yaml_parser_t* parser;
        ~Release() { yaml_parser_delete(parser); }
    } release{&parser};
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(m_text.data()), m_text.size());
    // Always UTF-8, never guessed: bytes that would make UTF-16 are refused as UTF-8.
    yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);

    int documents = 0;
    for (;;) {
        Event current;
        if (!yaml_parser_parse(&parser, &current.event))
            failParser(parser);
        const yaml_event_t& event = current.event;
        switch (event.type) {
        case YAML_STREAM_END_EVENT:
            return std::move(m_document);
        case YAML_DOCUMENT_START_EVENT:
            if (++documents > 1)
                failAt(event.start_mark.index, "a second document starts here; the text may hold only one");
            break;
        case YAML_SCALAR_EVENT:
            scalar(event);
            break;
        case YAML_ALIAS_EVENT:
            alias(event);
            break;
        case YAML_SEQUENCE_START_EVENT:
            startCollection(Kind::sequence, event, reinterpret_cast<const char*>(event.data.sequence_start.anchor),
                            event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE);
            break;
        case YAML_MAPPING_START_EVENT:
            startCollection(Kind::mapping, event, reinterpret_cast<const char*>(event.data.mapping_start.anchor),
                            event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE);
            break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            endCollection(event);
            break;
        default:
            break;
        }
    }
}

Document compose(std::string_view text, ListTaker* taker)
{
    // Line starts, and a node's text or children, are counted in 32 bits: none can outgrow the
    // text itself, so a text of at most 4 GiB keeps every count in range.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error(positioned({1, 1}, "memory", "the text is too large to read"));
    return Composer(text, taker).run();
}

}
