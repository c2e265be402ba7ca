#include "api/extended_hook.h"

#include <bit>

#include "checkers/executables/executables.h"
#include "checkers/extended.h"
#include "fi/fi.h"
#include "signature/extended_table.h"
#include "signature/interpreter.h"
#include "text/text_refine.h"

namespace {

// Classic answers that a refinement looks into.
constexpr uint16_t kClassicMz = 1800;
constexpr uint16_t kClassicZip = 1802;
constexpr uint16_t kClassicEmbeddedZip = 1803;
constexpr uint16_t kClassicHtml = 1101;
constexpr uint16_t kClassicXml = 1150;

bool TextRulesApply(uint16_t classicId) {
    return classicId == FI_UNIDENTIFIED || classicId == FI_TEXT || classicId == kClassicHtml ||
           classicId == kClassicXml;
}

}  // namespace

FIRefinement FIRunStrongSignatures(FIReader *reader, const char *extension, int32_t isStorage,
                                   const uint8_t *classId, const FIHeadCache &head) {
    static constexpr uint64_t kEveryEntry[kExtendedEntryWords] = {~0ull};
    const uint64_t *candidates =
        head.length > 0 ? FIExtendedFirstByteIndex->candidates[head.bytes[0]] : kEveryEntry;
    for (size_t w = 0; w < kExtendedEntryWords; ++w) {
        for (uint64_t bits = candidates[w]; bits != 0; bits &= bits - 1) {
            size_t i = w * 64 + size_t(std::countr_zero(bits));
            if (i >= FIExtendedEntryCount) break;
            // Every extended entry positions first, so one that fails on the
            // head leaves nothing behind for the next.
            if (FIHeadFailingPosition(FIExtendedEntryHeads[i], head.bytes, head.length) != 0) continue;
            const uint8_t *entry = FIExtendedTable + FIExtendedEntryStarts[i];
            uint16_t id = FIMatchSignature(entry, reader, extension, isStorage, classId);
            if (id != 0) return {id, FIExtendedEntryRules[i], FI_CHARSET_NONE};
        }
    }
    return {};
}

FIRefinement FIRefineClassicAnswer(FIReader *reader, uint16_t classicId, bool isStorage, bool textFallback) {
    if (classicId == kClassicMz) return FIRefinePortableExecutable(reader);
    if (classicId == kClassicZip || classicId == kClassicEmbeddedZip) return FIRefineZipPackage(reader);
    if (isStorage) return classicId == FI_UNIDENTIFIED ? FIRefineStorage(reader) : FIRefinement{};
    if (TextRulesApply(classicId)) return FIRefineText(reader, classicId, textFallback);
    return {};
}
