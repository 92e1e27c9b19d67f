#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Yaml {

// The enumerations take a byte each: a long playlist composes hundreds of thousands of nodes.
enum class Kind : std::uint8_t { scalar, sequence, mapping };

// How a scalar is written. No type resolution is done: 1984, yes and ~ stay texts, and only
// the style tells a plain ~ from a quoted one.
enum class ScalarStyle : std::uint8_t { plain, singleQuoted, doubleQuoted, literal, folded };

// A block scalar's chomping indicator: none ("|"), "-" or "+". Always `clip` for other styles.
enum class Chomping : std::uint8_t { clip, strip, keep };

// A sequence or mapping written in brackets or braces (flow) or with dashes and indentation.
enum class CollectionStyle : std::uint8_t { block, flow };

struct Node;

// A node's children: a view of storage that the Document owns (so composing a large text makes
// no allocation per collection). Reads like a vector, and converts to one when a copy is wanted.
template <typename T>
class Children : public std::span<const T> {
public:
    Children() = default;
    Children(const T* first, std::size_t count) : std::span<const T>(first, count) { }
    operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }
};

struct Pair {
    const Node* key = nullptr;
    const Node* value = nullptr;
};

// One node of a composed document. Nodes are owned by their Yaml::Document and never copied:
// an alias is the very node its anchor names, so the same Node may be reached from several
// parents (and its positions are those of the anchored node, not of the alias).
//
// Positions count from 1. Lines are counted at "\n" only (a lone "\r", U+0085, U+2028 or
// U+2029 does not start a line), exactly as a text split at "\n" numbers its lines; columns
// count characters (not bytes) from the start of that line.
//
// A long playlist composes hundreds of thousands of nodes, and each page of them costs a page
// fault in a fresh process: a node takes 32 bytes. A scalar's text and a collection's children
// share one pointer and one count, read through text(), elements() and pairs() by the kind.
struct Node {
    // Where the node starts. For a block collection that is its first key or first dash,
    // even when an anchor or a tag stands before it (so `column - 1` is the indentation of
    // its keys or dashes); for a flow collection its "[" or "{"; for a scalar the start of
    // the scalar, or of the anchor or tag written before it. An empty value (`key:` with
    // nothing after it) sits just after the ":" (or just after its "-" in a list).
    int line = 0;
    int column = 0;
    // The last line the node occupies: for a scalar the line of its last character (a closing
    // quote, the last text line of a block scalar; blank lines after a "|" or ">" scalar are
    // not counted, unless it keeps them with "+"); for a collection the greatest last line of
    // everything written in it, an alias counted on the line where the alias itself stands,
    // or its closing bracket. Comments and blank lines that follow a node are never part of it.
    int lastLine = 0;

    Kind kind = Kind::scalar;
    // Scalars: how the text is written. Sequences and mappings: flow or block.
    ScalarStyle scalarStyle = ScalarStyle::plain;
    Chomping chomping = Chomping::clip;
    CollectionStyle style = CollectionStyle::block;

    // Scalars: the text after unquoting, escapes and folding, exactly as YAML gives it (it may
    // hold NUL bytes). It lives in the Document, like the node itself. Empty for a collection.
    std::string_view text() const
    {
        return kind == Kind::scalar ? std::string_view(static_cast<const char*>(m_first), m_count) : std::string_view();
    }
    // A sequence's elements in order; none for another kind.
    Children<const Node*> elements() const
    {
        return kind == Kind::sequence ? Children<const Node*>(static_cast<const Node* const*>(m_first), m_count)
                                      : Children<const Node*>();
    }
    // A mapping's pairs in document order (keys unique); none for another kind.
    Children<Pair> pairs() const
    {
        return kind == Kind::mapping ? Children<Pair>(static_cast<const Pair*>(m_first), m_count) : Children<Pair>();
    }

    bool isScalar() const { return kind == Kind::scalar; }
    bool isSequence() const { return kind == Kind::sequence; }
    bool isMapping() const { return kind == Kind::mapping; }

private:
    friend class Composer;
    const void* m_first = nullptr;
    std::uint32_t m_count = 0;
};

}

static_assert(sizeof(Yaml::Node) <= 32, "a long playlist composes hundreds of thousands of nodes");
