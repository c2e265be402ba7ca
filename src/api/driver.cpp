// The identification entry points: gather the host facts, walk the
// signature table until an entry answers, fall back to the text heuristic
// when the host's options ask for it.
#include <cstring>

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
constexpr uint32_t kTextFallbackBit = 1;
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
void TakeExtension(const char *name, char extension[fisig::kExtensionSize]) {
    std::memset(extension, 0, fisig::kExtensionSize);
    const char *dot = std::strrchr(name, '.');
    if (dot == nullptr) return;
    for (size_t i = 0; i < fisig::kExtensionSize && dot[1 + i] != '\0'; ++i) {
        char c = dot[1 + i];
        extension[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
}

bool TextFallbackWanted() {
    UTOptionSet *set = UTGetGlobalOptionSet();
    if (set == nullptr) return false;
    uint32_t value = 0;
    uint32_t capacity = sizeof value;
    if (UTGetOption(set, FIOPT_IDFLAGS, &value, &capacity) != 0) return false;
    return (value & kTextFallbackBit) != 0;
}

// Brings the file's first window into the head, as the reader's first
// refill would, so that entries can be tested against it before they are run.
void ReadFileHead(FIIdentification &id) { FIHeadCacheFill(id.head, kReaderWindowSize); }

// Where running the entry would have left the reader when it fails on its
// leading byte tests: just after the first byte that fails. 0 when the
// entry must be run: its tests pass, or the head is too short to tell.
uint32_t FailingPosition(const FIEntryHead &entry, const FIHeadCache &file) {
    for (uint32_t i = 0; i < entry.tested; ++i) {
        uint32_t at = entry.offset + i;
        if (at < entry.offset || at >= file.length) return 0;
        if (!FIHeadBytePasses(entry.bytes[i], file.bytes[at])) return at + 1;
    }
    return 0;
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
    uint32_t pendingPosition = 0;
    bool pending = true;

    void PassedOverAtByteZero() {
        pendingPosition = 1;
        pending = true;
    }

    uint16_t Try(size_t i, FIMatchTrace *trace) {
        const FIEntryHead &entryHead = FISignatureEntryHeads[i];
        if (FailsBeforeReading(entryHead, *facts)) return 0;
        if (uint32_t failsAt = FailingPosition(entryHead, *head); failsAt != 0) {
            pendingPosition = failsAt;
            pending = true;
            return 0;
        }
        if (pending && !entryHead.positionsFirst) FIReaderSeek(reader, pendingPosition, IOSEEK_SET);
        pending = false;
        const uint8_t *entry = FISignatureTable + FISignatureEntryStarts[i];
        return FIMatchSignature(entry, reader, facts->extension, facts->isStorage, facts->classId, trace);
    }
};

// Entries in table order from `from`, those the file's first byte leaves in
// (all of them while the head is not read); the ones left out between two
// of them all failed at byte 0. Returns the answer, 0 when none answered.
uint16_t WalkEntries(EntryWalk &walk, const uint64_t *candidates, size_t from, size_t to, uint16_t &entryNumber,
                     FIExplanation *why) {
    for (size_t w = from / 64; w < kSignatureEntryWords; ++w) {
        uint64_t bits = candidates[w];
        if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
        for (; bits != 0; bits &= bits - 1) {
            size_t i = w * 64 + size_t(__builtin_ctzll(bits));
            if (i >= to) return 0;
            if (i > entryNumber) walk.PassedOverAtByteZero();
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
    TakeExtension(ctx.facts.name, ctx.facts.extension);
    FIHeadCacheReset(ctx.head, io);
    FIReaderInit(&ctx.reader, io, &ctx);
    FIReader *reader = &ctx.reader;

    EntryWalk walk{reader, &ctx.facts, &ctx.head};
    static constexpr uint64_t kEveryEntry[kSignatureEntryWords] = {~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull};
    static const size_t kLeadingClassIds = LeadingClassIdEntries();
    uint16_t entryNumber = 0;  // entries dealt with so far
    *id = 0;
    if (ctx.facts.isStorage != 0) *id = WalkEntries(walk, kEveryEntry, 0, kLeadingClassIds, entryNumber, why);
    if (*id == 0) {
        ReadFileHead(ctx);
        // Only the entries that the file's first byte leaves in are looked at.
        const uint64_t *candidates =
            ctx.head.length > 0 ? FISignatureFirstByteIndex->candidates[ctx.head.bytes[0]] : kEveryEntry;
        size_t from = ctx.facts.isStorage != 0 ? kLeadingClassIds : 0;
        *id = WalkEntries(walk, candidates, from, FISignatureEntryCount, entryNumber, why);
    }
    if (*id == 0) entryNumber = uint16_t(FISignatureEntryCount);
    why->entriesRun = entryNumber;

    if (*id == 0) {
        *id = FI_UNIDENTIFIED;
        why->decidedBy = FI_DECIDED_NOTHING;
        if (TextFallbackWanted()) {
            FIExtTextID(reader, id);
            why->decidedBy = FI_DECIDED_TEXT;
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
