/*
 * Turns the entry's lead into a seek and a starting offset, then reads and discards bytes until
 * the end is found.
 */
#include "api/entry_off_the_end.h"

void FIMoveAsTheEntryFails(FIReader *reader, const FIEntryHead &entry, const FIHeadCache &file) {
    bool placed = false;
    uint32_t readsFrom = 0;
    switch (entry.lead) {
        case kLeadSeek:
            placed = FIReaderSeek(reader, entry.offset, IOSEEK_SET) == 0;
            readsFrom = entry.offset;
            break;
        case kLeadRewindSeek:
            placed = FIReaderSeek(reader, 0, IOSEEK_SET) == 0 && FIReaderSeek(reader, entry.offset, IOSEEK_SET) == 0;
            readsFrom = entry.offset;
            break;
        default: placed = FIReaderSeek(reader, 0, IOSEEK_SET) == 0; break;  // REWIND, with or without SKIP
    }
    if (!placed) return;
    // The extra read is the one that meets the end: length 600 from 522 gives 79. Starting at or
    // past the end takes one read, and the test keeps the unsigned subtraction from wrapping.
    const uint32_t reads = readsFrom >= file.length ? 1 : file.length - readsFrom + 1;
    for (uint32_t i = 0; i < reads; ++i)
        if (FIGetByte(reader) == kEndOfData) return;
}
