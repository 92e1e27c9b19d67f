#pragma once

#include "playlists/yaml/ListTaker.h"
#include "playlists/yaml/YamlNode.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// Our YAML document layer: libyaml's event parser, with our own composer on top.
//
// Contract (the playlist reader and the line editor rely on exactly this):
// - `Yaml::compose` parses UTF-8 YAML 1.1 text and gives its single document's root node, or no
//   root (nullptr) when the text holds no document (empty, or only comments and blank lines).
// - Node kinds are scalar, sequence and mapping (see YamlNode.h for styles and positions).
//   Scalars keep their text exactly as YAML gives it; no tags and no type resolution are used.
// - Aliases are resolved to the anchored node itself (shared, never copied). An anchor is
//   registered when its node ends, so `&a [*a]` is an undefined alias, never a cycle.
// - It throws Yaml::Error on a syntax error, a second document, an undefined alias, a mapping
//   in which two keys are the same scalar text, and nesting deeper than 256 collections.
//   The composer itself never recurses, so no input can exhaust the stack.
// - Error text: for every error that has a position, the first line is
//       <line>:<column>: error: <kind>: <problem>
//   (kind: reader, scanner, parser or composer; reader errors too get a line and column,
//   worked out from their byte offset). Further lines may add context. The repeated-key error
//   names no position: its first line begins with "duplicate key".
// - With a ListTaker, the elements of the one root list it takes are handed to it as they are
//   composed and left out of the document (see ListTaker.h).
namespace Yaml {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) { }
    std::string text() const { return what(); }
};

// Collections nested deeper than this are refused.
inline constexpr int maximumDepth = 256;

// Hands out runs of T from large chunks that never move: one allocation serves thousands of
// nodes, texts or children, which is most of what composing a large text would otherwise cost.
template <typename T>
class Pool {
public:
    // What has been taken so far; see rewind.
    struct Mark {
        std::size_t chunks = 0;
        T* free = nullptr;
        std::size_t left = 0;
    };

    T* take(std::size_t count)
    {
        if (count > m_left) {
            if (count <= chunk && !m_spare.empty()) {
                m_chunks.push_back(std::move(m_spare.back()));
                m_spare.pop_back();
            } else {
                // Left as made, not zeroed: whoever takes a slot writes it whole before reading it.
                m_chunks.push_back({std::make_unique_for_overwrite<T[]>(std::max(count, chunk)), std::max(count, chunk)});
            }
            m_free = m_chunks.back().data.get();
            m_left = m_chunks.back().size;
        }
        T* first = m_free;
        m_free += count;
        m_left -= count;
        return first;
    }

    Mark mark() const { return {m_chunks.size(), m_free, m_left}; }

    // Gives back everything taken since `mark`. Its chunks stay at hand for what is taken next,
    // so memory given back and taken again costs neither an allocation nor a fresh page.
    void rewind(const Mark& mark)
    {
        while (m_chunks.size() > mark.chunks) {
            if (m_chunks.back().size == chunk)
                m_spare.push_back(std::move(m_chunks.back()));
            m_chunks.pop_back();
        }
        m_free = mark.free;
        m_left = mark.left;
    }

private:
    struct Chunk {
        std::unique_ptr<T[]> data;
        std::size_t size = 0;
    };
    static constexpr std::size_t chunk = 16384 / sizeof(T) > 64 ? 16384 / sizeof(T) : 64;
    std::vector<Chunk> m_chunks;
    std::vector<Chunk> m_spare;
    T* m_free = nullptr;
    std::size_t m_left = 0;
};

class Document {
public:
    Document() = default;
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The root node, or nullptr when the text holds no document. Valid while the Document lives.
    const Node* root() const { return m_root; }

private:
    friend class Composer;
    Pool<Node> m_nodes;
    Pool<char> m_texts;
    Pool<const Node*> m_elements;
    Pool<Pair> m_pairs;
    const Node* m_root = nullptr;
};

// Composes the one document of `text`. Throws Yaml::Error. With a `taker`, the elements of the
// root list it takes are handed to it as they are composed and are not kept (see ListTaker).
Document compose(std::string_view text, ListTaker* taker = nullptr);

}
