#include "api/extended_hook.h"

#include <bit>

#include "api/entry_off_the_end.h"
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

// Runs the extended entries of the bit set, in table order, until one answers.
FIRefinement FirstAnswer(const FIRuleContext &file, const uint64_t *entries) {
    for (size_t w = 0; w < kExtendedEntryWords; ++w) {
        for (uint64_t bits = entries[w]; bits != 0; bits &= bits - 1) {
            size_t i = w * 64 + size_t(std::countr_zero(bits));
            if (i >= FIExtendedEntryCount) break;
            // Every extended entry positions first, so one that fails on the
            // head leaves nothing behind for the next; nor does one whose
            // tests go on past the end of a file the head holds whole (an
            // empty file, or one shorter than a test at 36 or 128).
            const FIEntryHead &head = FIExtendedEntryHeads[i];
            if (FIHeadFailingPosition(head, file.head->bytes, file.head->length) != 0) continue;
            if (head.tested != 0 && FIEntryRunsOffTheEnd(head, *file.head)) continue;
            const uint8_t *entry = FIExtendedTable + FIExtendedEntryStarts[i];
            uint16_t id = FIMatchSignature(entry, file.reader, file.extension, file.isStorage, file.classId);
            if (id != 0) return {id, FIExtendedEntryRules[i], FI_CHARSET_NONE};
        }
    }
    return {};
}

}  // namespace

FIRefinement FIRunStrongSignatures(const FIRuleContext &file) {
    // Only entries that test byte 0 run here; of those, the index leaves in
    // the ones that the file's first byte passes.
    const FIFirstByteIndexOf<kExtendedEntryWords> &index = *FIExtendedFirstByteIndex;
    uint64_t entries[kExtendedEntryWords];
    for (size_t w = 0; w < kExtendedEntryWords; ++w)
        entries[w] = index.offsetZero[w] & (file.head->length > 0 ? index.candidates[file.head->bytes[0]][w] : ~0ull);
    return FirstAnswer(file, entries);
}

FIRefinement FIRefineClassicAnswer(const FIRuleContext &file, uint16_t classicId, bool classicSignature,
                                   bool textFallback) {
    if (!classicSignature) {
        uint64_t later[kExtendedEntryWords];
        for (size_t w = 0; w < kExtendedEntryWords; ++w) later[w] = ~FIExtendedFirstByteIndex->offsetZero[w];
        if (FIRefinement strong = FirstAnswer(file, later); strong.id != 0) return strong;
    }
    if (classicId == kClassicMz) return FIRefinePortableExecutable(file.reader);
    if (classicId == kClassicZip || classicId == kClassicEmbeddedZip) return FIRefineZipPackage(file.reader);
    if (file.isStorage != 0) return classicId == FI_UNIDENTIFIED ? FIRefineStorage(file.reader) : FIRefinement{};
    if (TextRulesApply(classicId)) return FIRefineText(file.reader, classicId, textFallback);
    return {};
}
