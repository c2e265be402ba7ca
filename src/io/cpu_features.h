// Whether the byte scans that read the most bytes take them 32 at a time.
// On x86-64 they can, in functions compiled for AVX2 alone (FI_WIDE_LANES),
// which run only where the processor has it: the library asks once, when
// it loads, and each scan then follows the answer kept here. Everywhere
// else (other processors, FI_PORTABLE, other compilers) there is no such
// form and the scans keep their sixteen-byte or plain ones.
#pragma once

#include "io/byte_scan.h"

#if FI_SCAN_IN_LANES && defined(__x86_64__)
#define FI_SCAN_IN_WIDE_LANES 1
#define FI_WIDE_LANES __attribute__((target("avx2")))
#else
#define FI_SCAN_IN_WIDE_LANES 0
#endif

#if FI_SCAN_IN_WIDE_LANES
namespace fiscan {

// Set once, before the first identification; false until then, which only
// means the narrow form, with the same answers.
extern bool gWideLanes;

inline bool UseWideLanes() { return gWideLanes; }

// For tests, which run each scan in both forms: the wide form when `wide`
// and the processor has it, the narrow one otherwise. Returns the form in
// use before.
bool UseWideLanesForTesting(bool wide);

}  // namespace fiscan
#endif
