// Armoured keys, certificates and messages: the "-----BEGIN <label>-----"
// line that opens a PEM block (RFC 7468) or OpenPGP ASCII armour (RFC 4880,
// section 6.2), at the start of the file after any blank lines.
#pragma once

#include <cstdint>
#include <span>

#include "signature/refinement.h"

namespace fitext {

// The registry ID and rule of the armour the body begins with; id 0 when
// it begins with none, or with a label not listed here.
FIRefinement ClassifyArmour(std::span<const uint8_t> body);

}  // namespace fitext
