// Standard input taken into memory, so that it can be identified as a
// memory object (the library seeks, and a pipe cannot).
#pragma once

#include <cstddef>

#include "outcome.h"

namespace fid {

// How much of standard input fid takes in; more than this is refused.
inline constexpr size_t kStandardInputLimit = size_t{64} << 20;   // 64 MiB

// The input for the path "-": its bytes, or a failure saying why not.
Input ReadStandardInput(size_t limit = kStandardInputLimit);

}  // namespace fid
