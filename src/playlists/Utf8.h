#pragma once

#include <string_view>

namespace Utf8 {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool isValid(std::string_view text);

}
