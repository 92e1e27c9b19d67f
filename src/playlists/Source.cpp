#include "playlists/Source.h"

Source Source::file(std::string absolutePath)
{
    return Source(true, std::move(absolutePath));
}

Source Source::web(std::string address)
{
    return Source(false, std::move(address));
}

const std::string& Source::path() const
{
    // A static empty string, so the reference returned for a web source stays valid.
    static const std::string none;
    return m_isFile ? m_text : none;
}

std::string Source::url() const
{
    if (!m_isFile)
        return m_text;
    static const char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : m_text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 15];
        }
    }
    return url;
}
