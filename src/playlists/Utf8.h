#pragma once

#include <string>
#include <string_view>

namespace Utf8 {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool isValid(std::string_view text);

// Every name, key and keyword the playlists compare, and every text shown "lower-cased", goes
// through these, never through the C library's tolower or a std::locale: the windowed app runs
// under the person's locale (Qt sets it from the environment), where tolower('I') is not 'i' in
// Turkish, while --check and the MCP mode keep the C locale; the two must read a playlist alike.
//
// The text lower-cased by Unicode's simple mapping, one code point for one, with no language's
// rules and whatever the process's locale: "ÉCRIT" gives "écrit", "INDIGO" gives "indigo" under a
// Turkish locale too, and "İ" gives "i". A byte that starts no well-formed sequence stays as it
// is.
std::string lowerCased(std::string_view text);

// Whether `text` lower-cased is `lower`, a text already lower-cased: as lowerCased(text) ==
// lower, without making a copy while `text` is ASCII, as nearly every key is.
bool lowersTo(std::string_view text, std::string_view lower);

// The text folded by Unicode's simple case folding, with no language's rules and whatever the
// process's locale: two texts are equal ignoring case when their foldings are equal ("Café" and
// "CAFÉ", "ΟΔΟΣ" and "οδος"). A byte that starts no well-formed sequence stays as it is.
std::string caseFolded(std::string_view text);

// Whether `text` folded is `folded`, a text already folded: as caseFolded(text) == folded,
// without making a copy while `text` is ASCII. Many texts are compared with one this way.
bool foldsTo(std::string_view text, std::string_view folded);

// Whether two texts are equal ignoring case: caseFolded(a) == caseFolded(b).
bool equalIgnoringCase(std::string_view a, std::string_view b);

}
