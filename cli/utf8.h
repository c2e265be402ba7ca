// Well-formed UTF-8, as the JSON strings and the escaped paths need it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fid {

// Length of the well-formed UTF-8 sequence at the start of s (1 to 4), or 0
// when it does not start with one (an empty s, overlong forms, surrogates
// and values past U+10FFFF are not well-formed).
size_t Utf8SequenceLength(std::string_view s);

// Appends bytes as well-formed UTF-8 for a text format: each well-formed
// sequence of two to four bytes as it is, each byte that is not part of
// one as U+FFFD, and each ASCII byte as appendAscii writes it (the format's
// own escapes).
void AppendWellFormed(std::string &out, std::string_view bytes, void (*appendAscii)(std::string &, unsigned char));

}  // namespace fid
