// Line and record readers of the drawing-exchange and fixed-record checkers.
#pragma once

#include <cstdint>

#include "io/reader.h"

// Stores one line (at most maxLen bytes) and a NUL in dest, which has room
// for maxLen + 1 bytes. A line ends at LF, CR, LF CR, CR LF or end of data;
// a line that reaches maxLen ends there, the rest being the next line.
// False when end of data was met during this call.
bool FIReadTextLine(FIReader *reader, char *dest, uint16_t maxLen);

// Reads the next 80-byte card record of the host object into FIScratch,
// with its line break if any, and delivers the section letter (column 73)
// and the sequence number (columns 74-80). False when no whole record could
// be read.
bool FIReadCardRecord(FIReader *reader, uint8_t *letter, uint32_t *number);
