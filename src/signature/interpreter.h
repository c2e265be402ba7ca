// Runs one signature program against the file.
#pragma once

#include <cstdint>

#include "io/reader.h"

// What a run of a program comes to, beyond its answer: the checker ID of the
// CHECK that produced the answer, 0 when the answer came from ID or a test failed.
struct FIMatchTrace {
    uint16_t checker = 0;
};

// The format ID that the program answers, or 0 when a test fails.
// extension: three upper-cased characters, 0 where missing.
// classId: 16 bytes, meaningful only when isStorage is non-zero.
uint16_t FIMatchSignature(const uint8_t *program, FIReader *reader, const char *extension,
                          int32_t isStorage, const uint8_t *classId, FIMatchTrace *trace = nullptr);
