// Random playlist texts and tracks for the line editor. Whatever it gives must read without
// failure with exactly one track more; a refusal is a PlaylistReader::Failure and nothing else.
//
// Input: one byte of flags (which optional fields are given), then the file, title, about,
// section, section colour, album and colour, each ended by a NUL byte, then 8 bytes of seconds,
// then the playlist's text.
#include "playlists/PlaylistEditor.h"
#include "playlists/PlaylistReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_rest(reinterpret_cast<const char*>(data), size) { }

    std::uint8_t byte()
    {
        if (m_rest.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return value;
    }

    std::string text()
    {
        const std::size_t end = m_rest.find('\0');
        std::string value(m_rest.substr(0, end));
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        return value;
    }

    double number()
    {
        double value = 0;
        if (m_rest.size() >= sizeof value) {
            std::memcpy(&value, m_rest.data(), sizeof value);
            m_rest.remove_prefix(sizeof value);
        }
        return value;
    }

    std::string_view rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

std::optional<std::string> given(bool present, std::string text)
{
    return present ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::uint8_t flags = input.byte();
    PlaylistEditor::NewTrack track;
    track.file = input.text();
    track.title = given(flags & 1, input.text());
    track.about = given(flags & 2, input.text());
    const auto section = given(flags & 4, input.text());
    const auto sectionColor = given(flags & 8, input.text());
    const auto album = given(flags & 16, input.text());
    track.color = given(flags & 32, input.text());
    const double seconds = input.number();
    if (flags & 64)
        track.seconds = seconds;
    const std::string text(input.rest());
    const std::string path = "/fuzz/playlist.yaml";

    std::size_t before = 0;
    try {
        before = PlaylistReader::parse(text, path).tracks().size();
    } catch (const PlaylistReader::Failure&) {
    }

    std::string changed;
    try {
        changed = PlaylistEditor::adding(track, section, sectionColor, album, text, path);
    } catch (const PlaylistReader::Failure&) {
        return 0;
    }
    // Reads without failure (a failure here escapes and is reported), one track more.
    if (PlaylistReader::parse(changed, path).tracks().size() != before + 1)
        std::abort();
    return 0;
}
