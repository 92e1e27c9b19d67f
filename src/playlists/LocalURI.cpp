/*
 * Tells a URI from a plain path and turns a local "file:" URI into a standardized path, refusing
 * every other. isURI and read share schemeOf, which takes a scheme only before the first colon;
 * read then drops any query or fragment, checks the host, and leaves the percent-decoding to
 * Paths::fileURLPath.
 */
#include "playlists/LocalURI.h"

#include "playlists/Paths.h"
#include "playlists/Utf8.h"

namespace LocalURI {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The scheme in front of the first ":" (lower-cased), when the text has one.
std::optional<std::string> schemeOf(std::string_view text)
{
    const auto colon = text.find(':');
    // A scheme needs at least one character and must begin with a letter, so ":x" and "1a:x" have
    // none.
    if (colon == std::string_view::npos || colon == 0 || !isLetter(text.front()))
        return std::nullopt;
    std::string scheme;
    for (char c : text.substr(0, colon)) {
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        scheme += c;
    }
    return Utf8::lowerCased(scheme);
}

Reading refused(std::string_view uri, std::string name, const std::string& why)
{
    return {std::move(name), std::nullopt, std::string(uri) + why};
}

}

bool isURI(std::string_view text)
{
    const auto scheme = schemeOf(text);
    if (!scheme)
        return false;
    const std::string_view rest = text.substr(scheme->size() + 1);
    return rest.substr(0, 2) == "//" || (*scheme == "file" && rest.substr(0, 1) == "/");
}

Reading read(std::string_view uri)
{
    const std::string scheme = schemeOf(uri).value_or(std::string());
    std::string_view rest = uri.substr(scheme.size() + 1);
    const std::string_view written = rest.substr(0, rest.find_first_of("?#"));
    std::string name = Paths::lastComponent(written);
    const std::string elsewhere = " is not a file on this computer: Dorvale Player opens only local playlists.";
    if (scheme != "file")
        return refused(uri, std::move(name), elsewhere);

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string host = Utf8::lowerCased(rest.substr(0, slash));
        if (!host.empty() && host != "localhost")
            return refused(uri, std::move(name), elsewhere);
        // With no slash after the host, nothing is left of the path.
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash);
    }
    const auto path = Paths::fileURLPath(rest);
    if (!path)
        return refused(uri, std::move(name), " is not a well-formed file address.");
    return {Paths::lastComponent(*path), Paths::standardized(*path), {}};
}

}
