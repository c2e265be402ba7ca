// Passing over a run of bytes that a scan reading byte by byte would only
// count: while the run lies in the reader's window, reading it one byte at
// a time does nothing but move the cursor, so one search and one move do
// the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "io/byte_classes.h"
#include "io/reader.h"
#include "io/window_ahead.h"

// Moves the reader past the bytes of its window before the first one in a
// class of `stops`, at most `most` of them, exactly as that many FIGetByte
// calls would; how many. 0 when the window is used up (the next FIGetByte
// refills it) or the next byte is a stop.
template <const auto &stops>
uint16_t FISkipInWindowUntil(FIReader *reader, uint16_t most) {
    std::span<const uint8_t> ahead = FIWindowAhead(reader);
    if (ahead.empty()) return 0;
    const size_t available = ahead.size() < most ? ahead.size() : most;
    const auto passed = uint16_t(FIFindInByteClasses<stops>(ahead.data(), available));
    FIWindowTake(reader, passed);
    return passed;
}
