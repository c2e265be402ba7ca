// Reads past the end of a file the head holds whole: the end of the data is
// known before the host is asked, and a checker that probes fixed offsets
// of longer files finds it at once in a shorter one.
#pragma once

#include <cstdint>

#include "io/held_head.h"
#include "io/reader.h"

// The file's length when the reader's head holds the whole file; else
// UINT32_MAX, which no offset reaches. Asked by checkers of every file, so
// answered here without a call (the head being the one FIHeadOf gives).
inline uint32_t FIKnownFileEnd(const FIReader *reader) {
    const FIHeadCache *head = FIHeldHead(reader);
    return head != nullptr && head->wholeFile ? head->length : UINT32_MAX;
}

// For an offset at or past FIKnownFileEnd: leaves the reader and the host
// as FIReaderSeek(offset) followed by one FIGetByte (which finds no byte
// there) would leave them.
void FIReaderSeekPastTheEnd(FIReader *reader, uint32_t offset);

