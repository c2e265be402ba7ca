// The file's first block for the checkers that read it raw: what seeking
// the host to 0 and taking FIRawBlock would deliver, with the host left
// where those two leave it, but with no more than a Tell and a Seek of the
// host when the reader's head holds the block.
#pragma once

#include <cstdint>

#include "io/reader.h"

// The first size bytes of the file (fewer when it is shorter: *got says how
// many), in the head where it holds them, else in FIScratch. Null when the
// host fails. The host stands just past the block, as after a read of it.
const uint8_t *FIRawFirstBlock(const FIReader *reader, uint16_t size, uint16_t *got);
