// Entries whose leading tests go on past the end of a short file: the
// driver knows they fail without running them, and makes the reader's moves
// that running them would make.
#pragma once

#include "io/head_cache.h"
#include "io/reader.h"
#include "signature/table.h"

// Whether the entry's leading tests go on past the end of a file the head
// holds whole, so that it fails there: the bytes before the end passed
// (FIHeadFailingPosition found none refused), and at the end there is no
// byte to pass. Such entries come up on nearly every short file (tests at
// 507, 522, 640, 1029).
inline bool FIEntryRunsOffTheEnd(const FIEntryHead &entry, const FIHeadCache &file) {
    return file.wholeFile && uint64_t{entry.offset} + entry.tested > file.length;
}

// The reader's moves that running such an entry makes, without the
// interpreter: its positioning, then one read per byte up to the one that
// finds the end. The host sees the calls it sees when the entry runs.
void FIMoveAsTheEntryFails(FIReader *reader, const FIEntryHead &entry, const FIHeadCache &file);
