// Multi-byte fields of either byte order, and skipping, over the reader.
#pragma once

#include <cstdint>

#include "io/reader.h"

int32_t FIReadBE16(FIReader *reader);                 // 0..65535, or -1 at end of data
int32_t FIReadLE16(FIReader *reader);                 // 0..65535, or -1 at end of data
int32_t FIReadBE32(FIReader *reader, uint32_t *value); // 0, or -1 (value untouched)
int32_t FIReadLE32(FIReader *reader, uint32_t *value); // 0, or -1 (value untouched)
int32_t FISkipBytes(FIReader *reader, uint16_t count); // 0, or -1 at end of data
