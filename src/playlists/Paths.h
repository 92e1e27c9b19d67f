#pragma once

#include <optional>
#include <string>
#include <string_view>

// File paths as texts. Paths are bytes on Linux: nothing here but `fileURLPath` encodes, decodes
// or joins URLs, so names holding "#", "?", "%" or blanks come through unchanged.
namespace Paths {

// The user's home folder: $HOME, else the password database's entry, else "/".
std::string userHome();

// The current directory ("/" when it cannot be read).
std::string currentDirectory();

// A leading "~" alone or before "/" becomes the user's home folder, and "~name" the home folder of
// that user; an unknown user, or "~" anywhere else, is left as written.
std::string expandTilde(std::string_view path);

// `path` made absolute against `base` (itself absolute) when it does not begin with "/".
std::string absolute(std::string_view path, std::string_view base);

// Empty and "." components removed, each ".." removing the component before it (".." at the
// root stays at the root); no trailing "/". Only for absolute paths.
std::string standardized(std::string absolutePath);

// The part after the last "/", a trailing "/" ignored.
std::string lastComponent(std::string_view path);

// Whether a file's name (a path's last component) is a playlist's: it ends in ".yaml" or ".yml",
// in any case, after something more than that dot (".yml" alone is a hidden file's name).
bool isPlaylistName(std::string_view name);

// Everything before the last component ("/" for a file at the root).
std::string folderOf(std::string_view absolutePath);

// The path of a "file://" URL, given what follows "file://": "/path" or "localhost/path". A
// query or fragment is dropped and the rest percent-decoded. None for another host, an
// escape that is cut short or not hexadecimal, or an encoded NUL.
std::optional<std::string> fileURLPath(std::string_view afterScheme);

}
