// The length-framed block that some function codes of the second dialect
// carry: a 32-bit big-endian length, that many bytes, and the length again.
#pragma once

#include "io/reader.h"

// Called with the reader right after a code byte. True: the reader stands
// after the trailing length. False: the reader is where it was.
bool FIMatchSizedBlock(FIReader *reader);
