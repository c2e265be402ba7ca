#include "api/entry_walk.h"

#include <bit>
#include <cstring>

namespace fiwalk {
void EntriesTheFactsAllow(const FIHostFacts &facts, EntrySet allowed) {
    const FIFirstByteIndex &index = *FISignatureFirstByteIndex;
    const uint8_t first = uint8_t(facts.extension[0]);
    for (size_t w = 0; w < kSignatureEntryWords; ++w) {
        uint64_t ruledOut = index.extensionFirst[w] & ~index.extensionStartingWith[first][w];
        if (facts.isStorage == 0) ruledOut |= index.classIdFirst[w];
        allowed[w] = ~ruledOut;
    }
}

uint16_t WalkEntries(EntryWalk &walk, const uint64_t *leftIn, const EntrySet allowed, size_t from, size_t to,
                     uint16_t &entryNumber, FIExplanation *why) {
    // Kept here rather than in the caller's count, which every checker call
    // would otherwise make the compiler store and load again.
    size_t dealtWith = entryNumber;
    for (size_t w = from / 64; w < kSignatureEntryWords; ++w) {
        uint64_t bits = leftIn[w] & allowed[w];
        if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
        for (; bits != 0; bits &= bits - 1) {
            size_t i = w * 64 + size_t(std::countr_zero(bits));
            if (i >= to) {
                entryNumber = uint16_t(dealtWith);
                return 0;
            }
            // An entry that tests bytes after positioning the reader does not
            // care where those passed over left it, and its own outcome decides
            // where the reader stands next.
            if (i > dealtWith && NeedsWhereItStands(FISignatureEntryHeads[i]))
                walk.NotePassedOver(leftIn, dealtWith, i);
            dealtWith = i + 1;
            FIMatchTrace trace;
            if (uint16_t id = walk.Try(i, &trace); id != 0) {
                entryNumber = uint16_t(dealtWith);
                why->decidedBy = trace.checker != 0 ? FI_DECIDED_CHECKER : FI_DECIDED_ENTRY;
                why->entry = entryNumber;
                why->checker = trace.checker;
                return id;
            }
        }
    }
    entryNumber = uint16_t(dealtWith);
    return 0;
}

}  // namespace fiwalk
