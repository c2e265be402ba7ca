// The extended text rules: empty files, encodings (UTF-8, UTF-16 and
// UTF-32 by their marks), XML told from HTML with its vocabularies, JSON,
// scripts by their #! line, armoured keys. Applied only where the classic
// answer is 1999, 4022 from the text fallback, or a classic HTML/XML answer.
// Rules 700..799.
#pragma once

#include <cstdint>

#include "io/reader.h"
#include "signature/refinement.h"

// classicId: the classic answer; textFallback: whether FI_IDFLAG_TEXT is set.
FIRefinement FIRefineText(FIReader *reader, uint16_t classicId, bool textFallback);
const char *FITextRuleName(uint16_t rule);
