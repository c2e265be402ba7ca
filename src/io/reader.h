// The buffered reader: a 2048-byte window over a host I/O object.
//
// Every byte that the signature programs, the text heuristic and most
// checkers look at comes through FIGetByte, which costs a decrement and a
// compare while the window lasts. End of data is 0xFFFF and stays so until
// the reader is sought.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fi/fi.h"

inline constexpr uint32_t kReaderWindowSize = 2048;
inline constexpr uint16_t kEndOfData = 0xFFFF;
// The host's Seek takes a signed 32-bit offset: no place past this can be sought.
inline constexpr uint32_t kMaxHostOffset = 0x7FFFFFFFu;
inline constexpr size_t kScratchSize = 4096;

struct FIIdentification;

struct FIReader {
    int16_t bytesLeft;        // unread bytes of the window from cursor; negative once a read found it empty
    uint32_t windowLen;       // bytes that the last refill placed in the window
    uint32_t windowPos;       // file position of window[0]
    uint8_t window[kReaderWindowSize];
    const uint8_t *cursor;    // next byte to be read
    const uint8_t *base;      // the window's first byte: window, or the identification's head where it holds the window
    IOObject *io;             // the host object; not owned
    void *memHandle;          // the block that holds this record; null when the caller holds it
    FIIdentification *context;  // the identification whose file io is; null for other readers
};

// A reader in storage of the caller's (the identification's own, on the
// stack) over io, within the identification context (which may be null).
void FIReaderInit(FIReader *reader, IOObject *io, FIIdentification *context);

// The source of the reader's zero-filled block (calloc's contract); tests
// replace it to see what happens when no memory can be had.
extern void *(*FIReaderAllocate)(size_t count, size_t size);

extern "C" uint16_t FIReaderFill(FIReader *reader);
// Any seek: relative ones, to the end, out of the window. Returns 0 or -1.
int16_t FIReaderReposition(FIReader *reader, uint32_t offset, uint16_t mode);

// Positions the reader; 0 on success, -1 when the host cannot be brought
// there. Checkers rewind again and again to places the window holds: those
// cost a compare and two stores here, the rest go the long way.
inline int16_t FIReaderSeek(FIReader *reader, uint32_t offset, uint16_t mode) {
    if (mode == IOSEEK_SET && offset >= reader->windowPos && offset - reader->windowPos < reader->windowLen) {
        uint32_t inWindow = offset - reader->windowPos;
        reader->bytesLeft = static_cast<int16_t>(reader->windowLen - inWindow);
        reader->cursor = reader->base + inWindow;
        return 0;
    }
    return FIReaderReposition(reader, offset, mode);
}
uint32_t FIReaderTell(const FIReader *reader);

inline uint16_t FIGetByte(FIReader *reader) {
    if (--reader->bytesLeft >= 0) return *reader->cursor++;
    return FIReaderFill(reader);
}

// One byte of push-back, only directly after an FIGetByte.
inline void FIUngetByte(FIReader *reader) {
    ++reader->bytesLeft;
    --reader->cursor;
}

// Raw block access for the block-oriented checkers: straight from the host
// object into FIScratch, from wherever the object stands.
int16_t FIRawRead(IOObject *io, void *buffer, uint16_t size, uint16_t *got);
// The same from the host object of the reader, served from the head it
// carries where the block lies there.
int16_t FIRawRead(const FIReader *reader, void *buffer, uint16_t size, uint16_t *got);
// The block FIRawRead would deliver, in place: in the head where it holds
// the block, else read into FIScratch. Null when the host fails; *got says
// how many bytes the block has. The host is left as the read leaves it.
const uint8_t *FIRawBlock(const FIReader *reader, uint16_t size, uint16_t *got);
int16_t FIRawSeek(IOObject *io, int32_t offset, uint16_t mode);

// One scratch block per thread, so identifications on different threads
// never share it. Nothing is kept in it from one call to the next.
extern thread_local uint8_t FIScratch[kScratchSize];
