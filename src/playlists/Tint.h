#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A colour as one 24-bit integer 0xRRGGBB. Drawing it is the interface's business.
struct Tint {
    std::uint32_t hex = 0;

    constexpr Tint() = default;
    constexpr explicit Tint(std::uint32_t value) : hex(value & 0xFFFFFFu) { }

    // Pencil names (coral, teal, ...) or a hex value ("#818cf8", "88f"); none otherwise.
    static std::optional<Tint> pencil(std::string_view text);
    // Highlighter names first (yellow, pink, ...), then everything `pencil` accepts.
    static std::optional<Tint> highlighter(std::string_view text);

    static const std::map<std::string, Tint, std::less<>>& pencils();
    static const std::map<std::string, Tint, std::less<>>& highlighters();
    // The colours given to sections in turn: section i takes entry i % 8.
    static const std::array<Tint, 8>& inTurn();

    friend constexpr bool operator==(Tint, Tint) = default;
};

template <>
struct std::hash<Tint> {
    size_t operator()(Tint tint) const noexcept { return std::hash<std::uint32_t>()(tint.hex); }
};
