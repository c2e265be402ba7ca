// JSON string literals for arbitrary bytes.
#pragma once

#include <string>
#include <string_view>

#include "utf8.h"   // Utf8SequenceLength, for those who need JSON and UTF-8 both

namespace fid {

// Appends bytes as a quoted JSON string. Well-formed UTF-8 passes through;
// each byte that is not part of a well-formed sequence becomes U+FFFD, so the
// result is valid JSON whatever the bytes were.
void AppendJsonString(std::string &out, std::string_view bytes);

// Whether bytes are well-formed UTF-8 (and so survive AppendJsonString unchanged).
bool IsWellFormedUtf8(std::string_view bytes);

// Lower-case hexadecimal of bytes, for a lossless copy beside a lossy string.
std::string Hex(std::string_view bytes);

}  // namespace fid
