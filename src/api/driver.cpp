// The identification entry points: gather the host facts, walk the
// signature table until an entry answers, fall back to the text heuristic
// when the host's options ask for it. With the extended catalogue asked
// for, the strong signatures of the extended table are tried first, and the
// classic answer may then be refined (extended_hook.h).
#include <cstdint>
#include <cstring>

#include "api/entry_walk.h"
#include "api/extended_hook.h"
#include "fi/fi.h"
#include "io/head_cache.h"
#include "io/identification.h"
#include "io/reader.h"
#include "signature/bytecode.h"
#include "signature/table.h"

namespace {

constexpr uint32_t kOpenFlags = 1;
constexpr uint32_t kNameKeyBit = 0x10000;
constexpr uint16_t kFailed = 0xFFFF;
static_assert(kHostClassIdSize == fisig::kClassIdSize && kHostExtensionSize == fisig::kExtensionSize,
              "the host facts hold what the signature programs test");

void GatherHostFacts(IOObject *io, FIHostFacts &facts) {
    if (io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0 &&
        io->GetInfo(io, IOINFO_CLASSID, facts.classId) == 0) {
        facts.isStorage = 1;
    }
    if (io->GetInfo(io, IOINFO_NAME, facts.name) != 0) facts.name[0] = '\0';
    facts.name[kHostNameSize - 1] = '\0';
}

// The (up to) three characters after the last '.', upper-cased; 0 where missing.
void TakeExtension(const char *name, char extension[fisig::kExtensionSize], bool *cut) {
    std::memset(extension, 0, fisig::kExtensionSize);
    *cut = false;
    const char *dot = std::strrchr(name, '.');
    if (dot == nullptr) return;
    for (size_t i = 0; i < fisig::kExtensionSize && dot[1 + i] != '\0'; ++i) {
        char c = dot[1 + i];
        extension[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    *cut = std::strlen(dot + 1) > fisig::kExtensionSize;
}

// The FI_IDFLAG_... bits of the host's global options; 0 without options.
uint32_t IdFlags() {
    UTOptionSet *set = UTGetGlobalOptionSet();
    if (set == nullptr) return 0;
    uint32_t value = 0;
    uint32_t capacity = sizeof value;
    if (UTGetOption(set, FIOPT_IDFLAGS, &value, &capacity) != 0) return 0;
    return value;
}

// An entry that reads no byte of the file before it answers: a checker
// alone, or an extension alone (with or without a checker).
bool ReadsNothingBeforeDeciding(size_t i) {
    const uint8_t *entry = FISignatureTable + FISignatureEntryStarts[i];
    if (entry[0] == fisig::kEscape && entry[1] == fisig::kExt) entry += 3 + size_t{entry[2]};
    return entry[0] == fisig::kEscape && (entry[1] == fisig::kCheck || entry[1] == fisig::kId);
}

bool DecidedBySignature(const FIExplanation &why) {
    if (why.decidedBy != FI_DECIDED_ENTRY && why.decidedBy != FI_DECIDED_CHECKER) return false;
    return why.entry == 0 || !ReadsNothingBeforeDeciding(size_t{why.entry} - 1);
}

// Brings the file's first window into the head, as the reader's first
// refill would, so that entries can be tested against it before they are run.
void ReadFileHead(FIIdentification &id) { FIHeadCacheFill(id.head, kReaderWindowSize); }

// The entries at the head of the table that begin with CLSID: they decide a
// storage from its class ID alone, before any byte of the file is read.
size_t LeadingClassIdEntries() {
    size_t n = 0;
    while (n < FISignatureEntryCount && FISignatureEntryHeads[n].classIdFirst) ++n;
    return n;
}

void Identify(IOObject *io, uint16_t *id, FIExplanation *why) {
    FIIdentification ctx;
    GatherHostFacts(io, ctx.facts);
    TakeExtension(ctx.facts.name, ctx.facts.extension, &ctx.facts.extensionCut);
    FIHeadCacheReset(ctx.head, io);
    FIReaderInit(&ctx.reader, io, &ctx);
    FIReader *reader = &ctx.reader;
    const uint32_t flags = IdFlags();
    const bool extended = (flags & FI_IDFLAG_EXTENDED) != 0;
    const bool textFallback = (flags & FI_IDFLAG_TEXT) != 0;

    const FIRuleContext ruleContext{reader, ctx.facts.extension, ctx.facts.isStorage, ctx.facts.classId, &ctx.head};
    if (extended) {
        // The strong signatures start from a reader that has read the head.
        if (FIReaderSeek(reader, 0, IOSEEK_SET) == 0) FIGetByte(reader);
        FIRefinement strong = FIRunStrongSignatures(ruleContext);
        if (strong.id != 0) {
            *id = strong.id;
            why->decidedBy = FI_DECIDED_RULE;
            why->rule = strong.rule;
            io->Seek(io, IOSEEK_SET, 0);
            return;
        }
    }
    fiwalk::EntryWalk walk{reader, &ctx.facts, &ctx.head, extended};
    // Every entry, for a storage's leading class-ID entries and an empty
    // file; built with the first-byte index from the entry count.
    const uint64_t *everyEntry = FISignatureFirstByteIndex->every;
    static const size_t kLeadingClassIds = LeadingClassIdEntries();
    uint16_t entryNumber = 0;  // entries dealt with so far
    *id = 0;
    fiwalk::EntrySet allowed;
    fiwalk::EntriesTheFactsAllow(ctx.facts, allowed);
    if (ctx.facts.isStorage != 0)
        *id = fiwalk::WalkEntries(walk, everyEntry, allowed, 0, kLeadingClassIds, entryNumber, why);
    if (*id == 0) {
        ReadFileHead(ctx);
        // Only the entries that the file's head leaves in are looked at.
        fiwalk::EntrySet leftIn;
        if (ctx.head.length > 0)
            FIEntriesTheHeadLeavesIn(ctx.head.bytes, ctx.head.length, leftIn);
        else
            std::memcpy(leftIn, everyEntry, sizeof leftIn);
        size_t from = ctx.facts.isStorage != 0 ? kLeadingClassIds : 0;
        *id = fiwalk::WalkEntries(walk, leftIn, allowed, from, FISignatureEntryCount, entryNumber, why);
    }
    if (*id == 0) entryNumber = uint16_t(FISignatureEntryCount);
    why->entriesRun = entryNumber;

    if (*id == 0) {
        *id = FI_UNIDENTIFIED;
        why->decidedBy = FI_DECIDED_NOTHING;
        if (textFallback) {
            FIExtTextID(reader, id);
            why->decidedBy = FI_DECIDED_TEXT;
        }
    }
    if (extended) {
        if (walk.setAsideByExtension) why->rule = fiext::kRuleExactExtension;
        FIRefinement refined = FIRefineClassicAnswer(ruleContext, *id, DecidedBySignature(*why), textFallback);
        if (refined.id != 0) {
            why->charset = refined.charset;
            // A refinement that keeps the answer adds only what it learnt
            // (the charset of a text): what decided stays as it was.
            if (refined.id != *id) {
                *id = refined.id;
                why->decidedBy = FI_DECIDED_RULE;
                why->rule = refined.rule;
            }
        }
    }
    io->Seek(io, IOSEEK_SET, 0);
}

}  // namespace

extern "C" uint16_t FIIdHandleExplain(IOObject *io, uint16_t *id, FIExplanation *why) {
    FIExplanation local;
    if (why == nullptr) why = &local;
    *why = FIExplanation{};
    Identify(io, id, why);
    return why->decidedBy == FI_DECIDED_FAILED ? kFailed : 0;
}

extern "C" uint16_t FIIdHandle(IOObject *io, uint16_t *id) {
    return FIIdHandleExplain(io, id, nullptr);
}

extern "C" uint16_t FIIdFile(uint32_t specType, const void *spec, uint32_t /*reserved*/, uint16_t *id) {
    *id = 0;
    IOObject *io = nullptr;
    if (IOOpen(&io, specType, spec, kOpenFlags) != 0 || io == nullptr) return kFailed;
    uint16_t status = FIIdHandle(io, id);
    io->Close(io);
    return status;
}

extern "C" uint16_t FIIdFileEx(uint32_t specType, const void *spec, uint32_t reserved, uint16_t *id,
                               char *nameBuffer, uint16_t nameSize) {
    uint16_t status = FIIdFile(specType, spec, reserved, id);
    if (status == 0 && nameBuffer != nullptr && nameSize > 0) {
        UTGetString(uint32_t{*id} | kNameKeyBit, nameBuffer, nameSize, 0);
        nameBuffer[nameSize - 1] = '\0';
    }
    return status;
}
