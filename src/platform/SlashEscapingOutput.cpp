/*
 * Implements the JSON writer's output adapter, appending to the referenced string.
 */
#include "platform/SlashEscapingOutput.h"

#include <cstring>

void SlashEscapingOutput::write_character(char c)
{
    if (c == '/')
        m_text.push_back('\\');
    m_text.push_back(c);
}

void SlashEscapingOutput::write_characters(const char* characters, std::size_t length)
{
    const char* end = characters + length;
    while (characters != end) {
        // Copies each run before the next slash in one append, so "a/b" becomes a\/b.
        const auto* slash = static_cast<const char*>(std::memchr(characters, '/', static_cast<std::size_t>(end - characters)));
        if (!slash) {
            m_text.append(characters, end);
            return;
        }
        m_text.append(characters, slash);
        m_text.append("\\/", 2);
        characters = slash + 1;
    }
}
