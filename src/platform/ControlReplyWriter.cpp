/*
 * Writes JSON straight into m_text. Brackets, commas, colons, booleans, integers and plain texts
 * are appended directly. Output wraps nlohmann's serializer over a slash-escaping adapter on the
 * same string, for texts needing escapes and for numbers. m_levels holds one Level per open object
 * or list, with m_depth counting those in use; each Level records whether a comma is due and the
 * last key. m_hasKey marks a key awaiting its value, and m_isDone is set when the top value
 * closes. Every value passes through startValue and every key through key(), which throw
 * std::logic_error on misuse.
 */
#include "platform/ControlReplyWriter.h"

#include "platform/JsonText.h"
#include "platform/SlashEscapingOutput.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <stdexcept>

// The library's own writer does the escaping and the numbers, so that they cannot drift from
// JsonText::controlReply. Each text goes through one string value whose room is reused.
struct ControlReplyWriter::Output {
    // The replace handler writes U+FFFD for invalid UTF-8 instead of throwing. The indent
    // character is unused because dump is called unindented.
    explicit Output(std::string& text)
        : output(std::make_shared<SlashEscapingOutput>(text)), serializer(output, ' ', nlohmann::json::error_handler_t::replace)
    {
    }

    // No pretty printing and no ASCII-only escaping, so non-ASCII UTF-8 is copied as it stands.
    void write(const nlohmann::json& value) { serializer.dump(value, false, false, 0); }

    // Most texts (titles, paths, keys) are printable ASCII with nothing to escape but their
    // slashes: those are copied as they stand, which is what the library's writer would do with
    // them, without its reading of each byte as UTF-8.
    void writeText(std::string_view text)
    {
        if (isPlain(text)) {
            output->write_character('"');
            output->write_characters(text.data(), text.size());
            output->write_character('"');
            return;
        }
        // Reusing the scratch string keeps its capacity across texts.
        scratch.get_ref<std::string&>().assign(text);
        write(scratch);
    }

    static bool isPlain(std::string_view text)
    {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\')
                return false;
        }
        return true;
    }

    std::shared_ptr<SlashEscapingOutput> output;
    nlohmann::detail::serializer<nlohmann::json> serializer;
    nlohmann::json scratch = nlohmann::json::string_t();
};

// m_text is declared before m_output, so the string exists before Output binds to it.
ControlReplyWriter::ControlReplyWriter() : m_output(std::make_unique<Output>(m_text)) { }

ControlReplyWriter::~ControlReplyWriter() = default;

void ControlReplyWriter::reserve(std::size_t bytes)
{
    m_text.reserve(bytes);
}

void ControlReplyWriter::startValue()
{
    // Once the top object or list is closed, any further value throws.
    if (m_isDone)
        throw std::logic_error("A reply has one value at its top.");
    // A top-level value needs no separator.
    if (m_depth == 0)
        return;
    Level& level = m_levels[m_depth - 1];
    if (level.isObject) {
        // Inside an object the comma was already written by key(); here the pending key is
        // consumed.
        if (!m_hasKey)
            throw std::logic_error("A member's value needs its key first.");
        m_hasKey = false;
        return;
    }
    // In a list, every value after the first gets a comma: writing [1,2], the 2 is preceded by
    // ','.
    if (!level.isEmpty)
        m_text.push_back(',');
    level.isEmpty = false;
}

void ControlReplyWriter::open(bool isObject, char bracket)
{
    startValue();
    m_text.push_back(bracket);
    // Levels grow only past the deepest nesting so far; shallower ones are reused and reset below.
    if (m_depth == m_levels.size())
        m_levels.emplace_back();
    Level& level = m_levels[m_depth++];
    level.isObject = isObject;
    level.isEmpty = true;
    level.lastKey.clear();
}

void ControlReplyWriter::close(bool isObject, char bracket)
{
    // Throws for the wrong bracket kind, nothing open, or a key still awaiting its value.
    if (m_depth == 0 || m_levels[m_depth - 1].isObject != isObject || m_hasKey)
        throw std::logic_error("Only the innermost open object or list can be closed, after its last value.");
    m_text.push_back(bracket);
    if (--m_depth == 0)
        m_isDone = true;
}

void ControlReplyWriter::openObject()
{
    open(true, '{');
}

void ControlReplyWriter::closeObject()
{
    close(true, '}');
}

void ControlReplyWriter::openList()
{
    open(false, '[');
}

void ControlReplyWriter::closeList()
{
    close(false, ']');
}

void ControlReplyWriter::key(std::string_view name)
{
    if (m_depth == 0 || !m_levels[m_depth - 1].isObject || m_hasKey)
        throw std::logic_error("A key stands only in an object, before its value.");
    Level& level = m_levels[m_depth - 1];
    if (!level.isEmpty) {
        // Keys must be strictly greater in byte order, so a repeated key throws as well: "b" after
        // "a" passes, "B" after "a" throws.
        if (name <= std::string_view(level.lastKey))
            throw std::logic_error("The key \"" + std::string(name) + "\" does not sort after \"" + level.lastKey + "\".");
        m_text.push_back(',');
    }
    level.isEmpty = false;
    level.lastKey.assign(name);
    m_output->writeText(name);
    m_text.push_back(':');
    m_hasKey = true;
}

void ControlReplyWriter::text(std::string_view value)
{
    startValue();
    m_output->writeText(value);
}

void ControlReplyWriter::boolean(bool value)
{
    startValue();
    m_text.append(value ? "true" : "false");
}

void ControlReplyWriter::integer(std::uint64_t value)
{
    startValue();
    char digits[24];
    // 24 bytes exceed the 20 digits of the largest uint64.
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    m_text.append(digits, written.ptr);
}

void ControlReplyWriter::number(double value)
{
    // Settled before startValue, so a throw for a non-finite number leaves no comma written and no
    // key consumed.
    const nlohmann::json settled = JsonText::number(value);
    startValue();
    m_output->write(settled);
}

std::string ControlReplyWriter::take()
{
    if (!m_isDone)
        throw std::logic_error("A reply is taken whole, once every object and list is closed.");
    // Moving out leaves m_text unspecified; the writer is not used again.
    return std::move(m_text);
}
