#pragma once

#include <functional>
#include <string>

// Where a track's audio comes from: a local file (kept as its absolute, standardized path) or a
// web address (kept exactly as written). Paths are never turned into URLs by joining strings,
// so names holding "#", "?", "%" or blanks survive; `url()` percent-encodes when a URL is needed.
class Source {
public:
    Source() = default;
    static Source file(std::string absolutePath);
    static Source web(std::string address);

    bool isFile() const { return m_isFile; }
    // The source key: the path of a file, else the address as written. It keys every
    // per-track state (places, lengths, broken, missing) and names tracks in agent requests.
    const std::string& key() const { return m_text; }
    // The file's path; empty for a web address.
    const std::string& path() const;
    // A "file://" URL with the path percent-encoded, or the web address as written.
    std::string url() const;

    friend bool operator==(const Source&, const Source&) = default;

private:
    Source(bool isFile, std::string text) : m_isFile(isFile), m_text(std::move(text)) { }
    bool m_isFile = true;
    std::string m_text;
};

template <>
struct std::hash<Source> {
    size_t operator()(const Source& source) const noexcept
    {
        return std::hash<std::string>()(source.key()) ^ static_cast<size_t>(source.isFile());
    }
};
