// The extended table: strong signatures of formats the classic table lacks,
// tried before the classic walk when the extended catalogue is asked for.
// Built like the classic table (table_build.h) and walked the same way,
// through a first-byte index of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/reader.h"
#include "signature/table.h"

inline constexpr size_t kExtendedEntryWords = 1;

extern const uint8_t *const FIExtendedTable;
extern const size_t FIExtendedEntryCount;
extern const uint16_t *const FIExtendedEntryStarts;
extern const FIEntryHead *const FIExtendedEntryHeads;
// The rule of each entry, in table order.
extern const uint16_t *const FIExtendedEntryRules;
extern const FIFirstByteIndexOf<kExtendedEntryWords> *const FIExtendedFirstByteIndex;

// Name of a rule below 600 (a strong signature or a refinement of a classic
// answer); nullptr for a number that is not one.
const char *FICoreRuleName(uint16_t rule);

// The checker that an extended entry's CHECK names by its rule; 0 for a
// number that has none.
uint16_t FIRunExtendedChecker(uint16_t rule, FIReader *reader);
const char *FIExtendedCheckerName(uint16_t rule);
