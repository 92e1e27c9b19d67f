#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

// nlohmann/json's writer output, appended to a text with every "/" written "\/". A "/" can only
// stand inside a string in JSON text, so escaping every one on the way out is exact, and spares
// a second pass over the text.
class SlashEscapingOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit SlashEscapingOutput(std::string& text) : m_text(text) { }

    void write_character(char c) override;
    void write_characters(const char* characters, std::size_t length) override;

private:
    std::string& m_text;
};
