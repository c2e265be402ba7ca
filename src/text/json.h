// JSON (RFC 8259) recognised by a syntactic check of the head: an object or
// an array at the top, every token well formed and every bracket matched,
// up to where the head ends. A file held whole must end its value there,
// with nothing but white space after it; a head that stops before the file
// does may stop anywhere inside the value, even inside a token.
//
// Bare scalars at the top ("true", 42, "x") are JSON too, but a text file
// holding one word or number is better called text.
#pragma once

#include <cstdint>
#include <span>

namespace fitext {

// Deeper nesting than this is not taken for JSON: no file written for
// people or programs to read nests so deep within its first kilobytes.
inline constexpr uint32_t kMaxJsonDepth = 256;

bool LooksLikeJson(std::span<const uint8_t> body, bool cut);

}  // namespace fitext
