#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A control reply written straight into its text, value by value, with no JSON value built
// first: a reply that grows with the playlist then costs no allocation per member, and no
// freeing of them afterwards.
//
// The text is the one `JsonText::controlReply` writes for the same value: compact, every "/"
// written "\/", texts escaped by the same writer (bad UTF-8 replaced by U+FFFD) and numbers
// settled as `JsonText::number` settles them. controlReply sorts the keys of every object; here
// the caller gives them in that order, and a key that does not sort after the one before it in
// its object throws std::logic_error, as does a value where none may stand, so that a slip shows
// in the first test that writes it.
class ControlReplyWriter {
public:
    ControlReplyWriter();
    ~ControlReplyWriter();
    ControlReplyWriter(const ControlReplyWriter&) = delete;
    ControlReplyWriter& operator=(const ControlReplyWriter&) = delete;

    // Room for at least this many bytes, so that a long reply is not copied as it grows.
    void reserve(std::size_t bytes);

    void openObject();
    void closeObject();
    void openList();
    void closeList();
    // The key of the open object's next member; its value follows.
    void key(std::string_view name);

    void text(std::string_view value);
    void boolean(bool value);
    void integer(std::uint64_t value);
    // Throws `JsonText::Failure` when the number is not finite.
    void number(double value);

    // The text written, once every object and list is closed. The writer is spent.
    std::string take();

private:
    struct Output;
    struct Level {
        bool isObject = false;
        bool isEmpty = true;
        std::string lastKey;
    };

    void startValue();
    void open(bool isObject, char bracket);
    void close(bool isObject, char bracket);

    std::string m_text;
    std::unique_ptr<Output> m_output;
    // Kept when closed, so that the next object's keys reuse their room.
    std::vector<Level> m_levels;
    std::size_t m_depth = 0;
    bool m_hasKey = false;
    bool m_isDone = false;
};
