// The extended catalogue's two places in an identification: the strong
// signatures, tried before the classic walk, and the rules that may refine
// the classic answer after it. Both are reached only with FI_IDFLAG_EXTENDED.
#pragma once

#include <cstdint>

#include "io/head_cache.h"
#include "io/reader.h"
#include "signature/extended_rules.h"
#include "signature/refinement.h"

// What the driver knows of the file when a rule runs.
struct FIRuleContext {
    FIReader *reader;
    const char *extension;  // three upper-cased characters, 0 where missing
    int32_t isStorage;
    const uint8_t *classId;
    const FIHeadCache *head;
};

// The first strong signature testing the file's first bytes that answers,
// with its rule; id 0 when none does. Entries that the head already fails
// are not run.
FIRefinement FIRunStrongSignatures(const FIRuleContext &file);

// What the classic answer classicId is to be instead; id 0 keeps it.
// classicSignature: an entry decided by bytes it read (or a class ID);
// otherwise a checker alone, an extension alone, the text fallback or
// nothing decided, and the strong signatures that test only a later place
// in the file may still claim it.
FIRefinement FIRefineClassicAnswer(const FIRuleContext &file, uint16_t classicId, bool classicSignature,
                                   bool textFallback);
