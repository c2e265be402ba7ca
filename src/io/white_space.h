// The white space of the text formats the checkers read: space, tab, CR and
// LF, and nothing else (no form feed, no vertical tab, no byte above 0x7F).
// Takes what FIGetByte returns, so that the end of data is not white space.
#pragma once

#include <cstdint>

namespace fiio {

constexpr bool IsWhiteSpace(uint16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace fiio
