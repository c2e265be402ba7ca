// The extended text rules over test bytes, called as the driver calls them:
// FIRefineText on a reader over a memory object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "signature/refinement.h"

namespace fitest {

FIRefinement RefineTextBytes(const std::vector<uint8_t> &bytes, uint16_t classicId, bool textFallback);

// The classic answer (FIIdHandle, text fallback as asked) with the text
// rules applied over it: the extended answer for a text file.
FIRefinement ClassicThenText(const std::vector<uint8_t> &bytes, const std::string &name, bool textFallback,
                             uint16_t *classicId);

}  // namespace fitest
