// The extended catalogue's two places in an identification: the strong
// signatures, tried before the classic walk, and the refinement of the
// classic answer after it. Both are reached only with FI_IDFLAG_EXTENDED.
#pragma once

#include <cstdint>

#include "io/head_cache.h"
#include "io/reader.h"
#include "signature/extended_rules.h"
#include "signature/refinement.h"

// The first extended entry that answers, with its rule; id 0 when none
// does. Entries that the file's first bytes already fail are not run.
FIRefinement FIRunStrongSignatures(FIReader *reader, const char *extension, int32_t isStorage,
                                   const uint8_t *classId, const FIHeadCache &head);

// A rule's new answer for a file the classic walk (and text fallback)
// answered classicId; id 0 keeps the classic answer.
FIRefinement FIRefineClassicAnswer(FIReader *reader, uint16_t classicId, bool isStorage, bool textFallback);
