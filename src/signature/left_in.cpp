/*
 * Narrows the signature entries to those that the file's first bytes do not rule out, as a bit
 * set.
 */
#include <cstring>

#include "signature/table.h"

void FIEntriesTheHeadLeavesIn(const uint8_t *bytes, uint32_t length, uint64_t leftIn[kSignatureEntryWords]) {
    // Needs at least one byte, whatever length says.
    std::memcpy(leftIn, FISignatureFirstByteIndex->candidates[bytes[0]], sizeof(uint64_t) * kSignatureEntryWords);
    for (size_t i = 0; i < FISignatureLaterFirstTestCount; ++i) {
        const FILaterFirstTest &t = FISignatureLaterFirstTests[i];
        // A place beyond length proves nothing, so its entries stay in.
        if (t.offset < length && bytes[t.offset] != t.value) leftIn[t.word] &= ~t.bits;
    }
}
