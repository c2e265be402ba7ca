// Where a run of text bytes ends: plain text (printable ASCII, DEL, tab,
// LF and CR; FIIsPlainTextByte) or ASCII text (the same without DEL;
// FIIsAsciiTextByte). The head cache keeps both runs of the file's head.
#pragma once

#include <cstdint>

// Index of the first of bytes from .. length - 1 at p that is not plain
// text; length when all are. The bytes before `from` must be plain text
// (the search may read them again).
uint32_t FIFirstNotPlainText(const uint8_t *p, uint32_t from, uint32_t length);

// The same for ASCII text; the bytes before `from` must be ASCII text.
uint32_t FIFirstNotAsciiText(const uint8_t *p, uint32_t from, uint32_t length);
