// Identification of one input through the library.
#pragma once

#include "outcome.h"

namespace fid {

// Identifies input, taking what it holds (its path goes to the outcome);
// never throws. A path that is not a regular file is refused without being
// opened for reading. withEvidence: the evidence is filled in too (see
// EvidenceShown); without it, only what a line of text shows.
Outcome Identify(Input &input, bool withEvidence = true);

// Why a path cannot be identified as a file, from its stat mode; null when
// it is a regular file.
const char *NotAFileReason(unsigned mode);

}  // namespace fid
