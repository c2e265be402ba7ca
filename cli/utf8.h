// Well-formed UTF-8, as the JSON strings and the escaped paths need it.
#pragma once

#include <cstddef>
#include <string_view>

namespace fid {

// Length of the well-formed UTF-8 sequence at the start of s (1 to 4), or 0
// when it does not start with one (an empty s, overlong forms, surrogates
// and values past U+10FFFF are not well-formed).
size_t Utf8SequenceLength(std::string_view s);

}  // namespace fid
