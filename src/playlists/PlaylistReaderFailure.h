#pragma once

#include <optional>
#include <string>

namespace PlaylistReader {

// Why reading or changing a playlist failed: a whole sentence for a person or an agent, and the
// line of the text it is about (from 1) when there is one.
struct Failure {
    std::string message;
    std::optional<int> line;

    // "Line 4: message", or the message alone when there is no line. Shown this way everywhere.
    std::string text() const
    {
        return line ? "Line " + std::to_string(*line) + ": " + message : message;
    }

    friend bool operator==(const Failure&, const Failure&) = default;
};

// A playlist that would copy more text than a reading allows, on `line` when it is over 0.
inline Failure tooLarge(int line = 0)
{
    return {"This playlist is too large to read.", line > 0 ? std::optional<int>(line) : std::nullopt};
}

}
