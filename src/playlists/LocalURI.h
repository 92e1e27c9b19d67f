#pragma once

#include <optional>
#include <string>
#include <string_view>

// A file handed over as a URI rather than a path. Launchers do that for a desktop entry's %u and
// %U (the recently-used list records "%u"), and some file managers and portals even for %f.
// Only a "file:" URI naming this computer is a file that can be opened.
namespace LocalURI {

// Whether `text` is written as a URI: a scheme followed by "://" ("file:///...", "sftp://..."),
// or the short form "file:/path". The scheme is matched in any case.
bool isURI(std::string_view text);

struct Reading {
    // The last component of the URI's path, decoded when the URI is a local file's, for a test
    // of the extension.
    std::string name;
    // The local file it names, percent-decoded and standardized; none when it names no file
    // on this computer.
    std::optional<std::string> path;
    // When there is no path: why, in one sentence that names the URI.
    std::string refusal;
};

// What the URI `uri` (for which isURI holds) names on this computer: "file:///path",
// "file://localhost/path" or "file:/path" name a local file; a "file:" URI of another host,
// one that is not well formed, and every other scheme are refused.
Reading read(std::string_view uri);

}
