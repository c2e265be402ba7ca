// The identification entry points: gather the host facts, walk the
// signature table until an entry answers, fall back to the text heuristic
// when the host's options ask for it. With the extended catalogue asked
// for, the strong signatures of the extended table are tried first, and the
// classic answer may then be refined (extended_hook.h).
#include <bit>
#include <cstdint>
#include <cstring>

#include "api/entry_off_the_end.h"
#include "api/extended_hook.h"
#include "fi/fi.h"
#include "io/head_cache.h"
#include "io/identification.h"
#include "io/reader.h"
#include "signature/bytecode.h"
#include "signature/interpreter.h"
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

// An entry made of EXT and ID alone decides by the file name and nothing else.
bool DecidesByExtensionAlone(size_t i) {
    const FIEntryHead &head = FISignatureEntryHeads[i];
    if (head.extensionLength == 0) return false;
    const uint8_t *entry = FISignatureTable + FISignatureEntryStarts[i];
    const size_t afterExt = 3 + size_t{head.extensionLength};
    return entry[afterExt] == fisig::kEscape && entry[afterExt + 1] == fisig::kId;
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

// Where running the entry would have left the reader when it fails on its
// leading byte tests (FIHeadFailingPosition); 0 when it must be run.
uint32_t FailingPosition(const FIEntryHead &entry, const FIHeadCache &file) {
    return FIHeadFailingPosition(entry, file.bytes, file.length);
}

// An entry that begins with CLSID or EXT and fails there leaves the reader
// untouched.
bool FailsBeforeReading(const FIEntryHead &entry, const FIHostFacts &facts) {
    if (entry.classIdFirst) return facts.isStorage == 0;
    if (entry.extensionLength == 0) return false;
    // Characters past the third are 0 in the file name's extension, and no
    // EXT operand character is 0.
    for (size_t i = 0; i < entry.extensionLength; ++i)
        if (i >= fisig::kExtensionSize || facts.extension[i] != entry.extension[i]) return true;
    return false;
}

// Runs entries in table order, passing over those that already fail against
// what the driver holds. An entry passed over leaves the reader where its
// failure would have; the seek is made only if a later entry reads from
// wherever it stands. A fresh reader stands at 0, where the head was read.
struct EntryWalk {
    FIReader *reader;
    const FIHostFacts *facts;
    const FIHeadCache *head;
    bool exactExtensions;  // extended mode: an extension alone decides only when it is all of the name's
    uint32_t pendingPosition = 0;
    bool pending = true;
    bool setAsideByExtension = false;
    // The last entry that ran off the end, while the reader and the host
    // still stand where its moves left them: the same moves again (a run of
    // entries seeking to one place past the end, as at 640) change nothing.
    const FIEntryHead *ranOffTheEnd = nullptr;

    // What the program CHECK alone does, without the interpreter or the
    // look-up of its checker.
    uint16_t RunCheckerAlone(size_t i, FIMatchTrace *trace) {
        uint16_t answer = FISignatureCheckersAlone[i](reader);
        if (answer != 0) trace->checker = FISignatureEntryHeads[i].checkerAlone;
        return answer;
    }

    void PassedOver(const FIEntryHead &leftOut) {
        pendingPosition = FIPositionAfterLeftOut(leftOut);
        pending = true;
    }

    uint16_t Try(size_t i, FIMatchTrace *trace) {
        const FIEntryHead &entryHead = FISignatureEntryHeads[i];
        // A CHECK alone reads from wherever the reader stands.
        if (entryHead.checkerAlone != 0) {
            if (pending) FIReaderSeek(reader, pendingPosition, IOSEEK_SET);
            pending = false;
            ranOffTheEnd = nullptr;
            return RunCheckerAlone(i, trace);
        }
        // Byte tests follow a REWIND or SEEK: the entry positions the reader itself.
        if (entryHead.tested != 0) {
            if (uint32_t failsAt = FailingPosition(entryHead, *head); failsAt != 0) {
                pendingPosition = failsAt;
                pending = true;
                return 0;
            }
            if (FIEntryRunsOffTheEnd(entryHead, *head)) {
                if (ranOffTheEnd == nullptr || !FISameMovesAsFailing(*ranOffTheEnd, entryHead))
                    FIMoveAsTheEntryFails(reader, entryHead, *head);
                ranOffTheEnd = &entryHead;
                pending = false;
                return 0;
            }
        } else {
            if (FailsBeforeReading(entryHead, *facts)) return 0;
            if (exactExtensions && facts->extensionCut && DecidesByExtensionAlone(i)) {
                setAsideByExtension = true;
                return 0;
            }
            if (pending && !entryHead.positionsFirst) FIReaderSeek(reader, pendingPosition, IOSEEK_SET);
        }
        pending = false;
        ranOffTheEnd = nullptr;
        const uint8_t *entry = FISignatureTable + FISignatureEntryStarts[i];
        return FIMatchSignature(entry, reader, facts->extension, facts->isStorage, facts->classId, trace);
    }
};

using EntrySet = uint64_t[kSignatureEntryWords];

// The entries that the host's facts leave in: a CLSID entry needs a
// storage, an EXT entry an extension that begins with its first character.
void EntriesTheFactsAllow(const FIHostFacts &facts, EntrySet allowed) {
    const FIFirstByteIndex &index = *FISignatureFirstByteIndex;
    const uint8_t first = uint8_t(facts.extension[0]);
    for (size_t w = 0; w < kSignatureEntryWords; ++w) {
        uint64_t ruledOut = index.extensionFirst[w] & ~index.extensionStartingWith[first][w];
        if (facts.isStorage == 0) ruledOut |= index.classIdFirst[w];
        allowed[w] = ~ruledOut;
    }
}

// The last of the entries [from, to) missing from leftIn (the entries the
// file's head leaves in), or kNoEntry: it is looked for in the word that
// holds to - 1 first, where it mostly is.
constexpr size_t kNoEntry = SIZE_MAX;
size_t LastLeftOut(const uint64_t *leftIn, size_t from, size_t to) {
    size_t w = (to - 1) / 64;
    // The bits up to and including that of to - 1 (all 64 when it is bit 63).
    uint64_t missing = ~leftIn[w] & ((uint64_t{2} << ((to - 1) % 64)) - 1);
    while (missing == 0) {
        if (w == 0 || (w - 1) * 64 + 63 < from) return kNoEntry;
        missing = ~leftIn[--w];
    }
    size_t last = w * 64 + 63 - size_t(std::countl_zero(missing));
    return last >= from ? last : kNoEntry;
}

// Entries in table order from `from`, those that the file's head (leftIn;
// every entry while the head is not read) and the host's facts leave in. Of
// those passed over between two of them, the ones the head left out failed
// just after their first tested byte, the ones the facts left out failed
// without reading. Returns the answer, 0 when none answered.
uint16_t WalkEntries(EntryWalk &walk, const uint64_t *leftIn, const EntrySet allowed, size_t from, size_t to,
                     uint16_t &entryNumber, FIExplanation *why) {
    for (size_t w = from / 64; w < kSignatureEntryWords; ++w) {
        uint64_t bits = leftIn[w] & allowed[w];
        if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
        for (; bits != 0; bits &= bits - 1) {
            size_t i = w * 64 + size_t(std::countr_zero(bits));
            if (i >= to) return 0;
            // An entry that tests bytes after positioning the reader does not
            // care where those passed over left it, and its own outcome decides
            // where the reader stands next.
            if (i > entryNumber && FISignatureEntryHeads[i].tested == 0)
                if (size_t last = LastLeftOut(leftIn, entryNumber, i); last != kNoEntry)
                    walk.PassedOver(FISignatureEntryHeads[last]);
            entryNumber = uint16_t(i + 1);
            FIMatchTrace trace;
            if (uint16_t id = walk.Try(i, &trace); id != 0) {
                why->decidedBy = trace.checker != 0 ? FI_DECIDED_CHECKER : FI_DECIDED_ENTRY;
                why->entry = entryNumber;
                why->checker = trace.checker;
                return id;
            }
        }
    }
    return 0;
}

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
    EntryWalk walk{reader, &ctx.facts, &ctx.head, extended};
    // Every entry, for a storage's leading class-ID entries and an empty
    // file; built with the first-byte index from the entry count.
    const uint64_t *everyEntry = FISignatureFirstByteIndex->every;
    static const size_t kLeadingClassIds = LeadingClassIdEntries();
    uint16_t entryNumber = 0;  // entries dealt with so far
    *id = 0;
    EntrySet allowed;
    EntriesTheFactsAllow(ctx.facts, allowed);
    if (ctx.facts.isStorage != 0) *id = WalkEntries(walk, everyEntry, allowed, 0, kLeadingClassIds, entryNumber, why);
    if (*id == 0) {
        ReadFileHead(ctx);
        // Only the entries that the file's head leaves in are looked at.
        EntrySet leftIn;
        if (ctx.head.length > 0)
            FIEntriesTheHeadLeavesIn(ctx.head.bytes, ctx.head.length, leftIn);
        else
            std::memcpy(leftIn, everyEntry, sizeof leftIn);
        size_t from = ctx.facts.isStorage != 0 ? kLeadingClassIds : 0;
        *id = WalkEntries(walk, leftIn, allowed, from, FISignatureEntryCount, entryNumber, why);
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
