#include "platform/JsonText.h"

#include "platform/SlashEscapingOutput.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace JsonText {

namespace {

bool isWholeInRange(double number)
{
    return number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0;
}

// Doubles that hold a whole number within the range of a 64-bit integer are written as that
// integer; nlohmann/json would write "1.0".
template <typename Json>
void settleNumbers(Json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_float: {
        const double number = value.template get<double>();
        if (!std::isfinite(number))
            throw Failure("A number that is not finite cannot be written as JSON.");
        if (isWholeInRange(number))
            value = static_cast<std::int64_t>(number);
        break;
    }
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
        for (auto& element : value)
            settleNumbers(element);
        break;
    default:
        break;
    }
}

// Whether the value is written as it stands: no double in it that `settleNumbers` would change.
// Values made with `number()` are; looking costs far less than copying a large value to settle.
template <typename Json>
bool isSettled(const Json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_float: {
        const double number = value.template get<double>();
        if (!std::isfinite(number))
            throw Failure("A number that is not finite cannot be written as JSON.");
        return !isWholeInRange(number);
    }
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
        for (const auto& element : value)
            if (!isSettled(element))
                return false;
        return true;
    default:
        return true;
    }
}

// Writes the value through `output`, settling a copy only when the value needs it.
template <typename Json>
void write(const Json& value, int indent, const nlohmann::detail::output_adapter_t<char>& output)
{
    nlohmann::detail::serializer<Json> serializer(output, ' ', nlohmann::json::error_handler_t::replace);
    const bool pretty = indent >= 0;
    const auto step = static_cast<unsigned int>(pretty ? indent : 0);
    if (isSettled(value)) {
        serializer.dump(value, pretty, false, step);
    } else {
        Json settled = value;
        settleNumbers(settled);
        serializer.dump(settled, pretty, false, step);
    }
}

template <typename Json>
std::string write(const Json& value, int indent)
{
    std::string text;
    write(value, indent, std::make_shared<nlohmann::detail::output_string_adapter<char>>(text));
    return text;
}

// Finds an ordered object's member by its name without comparing the name with every member's,
// as the object itself does (it is a list of members): built a member at a time, an object of
// n members would cost n² comparisons, minutes for half a million. Past a few members, each
// name's hash leads to the few members that may hold it; every name is hashed once as it joins.
template <typename Object>
class MemberIndex {
public:
    typename Object::iterator find(Object& members, const typename Object::key_type& name)
    {
        constexpr std::size_t few = 8;
        if (members.size() <= few)
            return members.find(name);
        for (; m_indexed < members.size(); ++m_indexed)
            m_byHash.emplace(hash(std::next(members.begin(), static_cast<std::ptrdiff_t>(m_indexed))->first), m_indexed);
        const auto [first, last] = m_byHash.equal_range(hash(name));
        for (auto candidate = first; candidate != last; ++candidate) {
            const auto member = std::next(members.begin(), static_cast<std::ptrdiff_t>(candidate->second));
            if (member->first == name)
                return member;
        }
        return members.end();
    }

private:
    static std::size_t hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

    std::unordered_multimap<std::size_t, std::size_t> m_byHash;  // a name's hash, its member's place
    std::size_t m_indexed = 0;                                     // the members in `m_byHash`
};

// Builds the value from the parser's events (its SAX interface, bound at compile time), counting
// nesting and values on the way, so that neither the parser nor the recursive walks over a value
// can run out of stack, and no text can build a larger value than the caller allows: past a
// bound it stops the parser before the value joins the tree. Texts are moved into the value,
// not copied. (The parser's callback could count as well, but its parser walks a list's every
// element at the end of each object in it, which makes a long list of objects quadratic.)
template <typename Json>
class BoundedBuilder {
public:
    using Integer = typename Json::number_integer_t;
    using Unsigned = typename Json::number_unsigned_t;
    using Float = typename Json::number_float_t;
    using String = typename Json::string_t;
    using Binary = typename Json::binary_t;

    explicit BoundedBuilder(std::size_t maximumValues) : m_valuesLeft(maximumValues) { }

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Integer value) { return add(value); }
    bool number_unsigned(Unsigned value) { return add(value); }
    bool number_float(Float value, const String&) { return add(value); }
    bool string(String& value) { return add(std::move(value)); }
    bool binary(Binary& value) { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    // A key met again names the member it named before, as with operator[], which would copy
    // a new key into an ordered object, however long.
    bool key(String& name)
    {
        Open& object = m_open.back();
        auto& members = object.value->template get_ref<typename Json::object_t&>();
        if constexpr (keepsOrder) {
            auto member = object.names.find(members, name);
            if (member == members.end()) {
                members.emplace_back(std::move(name), Json());
                member = std::prev(members.end());
            }
            m_slot = &member->second;
        } else {
            m_slot = &members.try_emplace(std::move(name)).first->second;
        }
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const typename Json::exception&) { return false; }

    bool isTooLarge() const { return m_tooLarge; }
    Json take() { return std::move(m_root); }

private:
    // Puts a value where the text has it: the root, the next element of the open list, or the
    // member whose key came last. Gives where it went.
    template <typename Value>
    Json* place(Value&& value)
    {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json& parent = *m_open.back().value;
        if (parent.is_array()) {
            parent.emplace_back(std::forward<Value>(value));
            return &parent.back();
        }
        *m_slot = Json(std::forward<Value>(value));
        return m_slot;
    }

    bool count()
    {
        if (m_valuesLeft == 0) {
            m_tooLarge = true;
            return false;
        }
        --m_valuesLeft;
        return true;
    }

    template <typename Value>
    bool add(Value&& value)
    {
        if (!count())
            return false;
        place(std::forward<Value>(value));
        return true;
    }

    // A list or an object is changed only while it is the innermost open one, so the places of
    // those around it stay put.
    bool open(Json container)
    {
        if (m_open.size() >= static_cast<std::size_t>(maximumDepth) || !count())
            return false;
        m_open.push_back({place(std::move(container)), {}});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    static constexpr bool keepsOrder = std::is_same_v<Json, nlohmann::ordered_json>;

    // A list or an object being built, and the names of an ordered object's members.
    struct Open {
        Json* value;
        MemberIndex<typename Json::object_t> names;
    };

    Json m_root;
    std::vector<Open> m_open;
    Json* m_slot = nullptr;
    std::size_t m_valuesLeft;
    bool m_tooLarge = false;
};

// Reads a text (a string or a stream) within the bounds.
template <typename Json, typename Input>
std::optional<Json> build(Input&& input, std::size_t maximumValues, bool* tooLarge)
{
    BoundedBuilder<Json> builder(maximumValues);
    const bool parsed = Json::sax_parse(std::forward<Input>(input), &builder);
    if (tooLarge)
        *tooLarge = builder.isTooLarge();
    if (!parsed)
        return std::nullopt;
    Json value = builder.take();
    if (!value.is_object() && !value.is_array())
        return std::nullopt;
    return value;
}

template <typename Json>
std::optional<Json> readAs(std::string_view text, std::size_t maximumValues, bool* tooLarge = nullptr)
{
    // The parser takes a NUL byte for the end of its input, so a line with a valid request
    // before one would pass whatever follows it unread.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    return build<Json>(text, maximumValues, tooLarge);
}

constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

}

std::string controlReply(const nlohmann::json& value)
{
    std::string text;
    write(value, -1, std::make_shared<SlashEscapingOutput>(text));
    return text;
}

nlohmann::json number(double value)
{
    if (!std::isfinite(value))
        throw Failure("A number that is not finite cannot be written as JSON.");
    if (isWholeInRange(value))
        return static_cast<std::int64_t>(value);
    return value;
}

std::string indented(const nlohmann::json& value)
{
    return write(value, 2);
}

std::string compact(const nlohmann::ordered_json& value)
{
    return write(value, -1);
}

std::string compact(const nlohmann::json& value)
{
    return write(value, -1);
}

std::optional<nlohmann::json> read(std::string_view text)
{
    return readAs<nlohmann::json>(text, unbounded);
}

std::optional<nlohmann::ordered_json> readOrdered(std::string_view text)
{
    return readAs<nlohmann::ordered_json>(text, unbounded);
}

OrderedReading readOrdered(std::string_view text, std::size_t maximumValues)
{
    OrderedReading reading;
    reading.value = readAs<nlohmann::ordered_json>(text, maximumValues, &reading.isTooLarge);
    return reading;
}

OrderedReading readOrdered(std::istream& input, std::size_t maximumValues)
{
    OrderedReading reading;
    reading.value = build<nlohmann::ordered_json>(input, maximumValues, &reading.isTooLarge);
    return reading;
}

}
