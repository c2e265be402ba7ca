// Passing over a run of bytes that a scan reading byte by byte would only
// count: while the run lies in the reader's window, reading it one byte at
// a time does nothing but move the cursor, so one search and one move do
// the same.
#pragma once

#include <cstdint>

#include "io/byte_classes.h"
#include "io/reader.h"

// Moves the reader past the bytes of its window before the first one in a
// class of `stops`, at most `most` of them, exactly as that many FIGetByte
// calls would; how many. 0 when the window is used up (the next FIGetByte
// refills it) or the next byte is a stop.
template <const auto &stops>
uint16_t FISkipInWindowUntil(FIReader *reader, uint16_t most) {
    if (reader->bytesLeft <= 0) return 0;
    uint16_t available = uint16_t(reader->bytesLeft);
    if (available > most) available = most;
    uint16_t passed = uint16_t(FIFindInByteClasses<stops>(reader->cursor, available));
    reader->cursor += passed;
    reader->bytesLeft = int16_t(reader->bytesLeft - passed);
    return passed;
}
