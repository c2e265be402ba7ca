// The driver's walk of the signature table: entries in table order, those
// that already fail against what the driver holds passed over, the reader
// brought to where they would have left it only when a later entry reads
// from wherever it stands.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "api/entry_off_the_end.h"
#include "fi/fi.h"
#include "io/head_cache.h"
#include "io/identification.h"
#include "io/reader.h"
#include "signature/bytecode.h"
#include "signature/dispatch.h"
#include "signature/interpreter.h"
#include "signature/table.h"

namespace fiwalk {

using EntrySet = uint64_t[kSignatureEntryWords];

// An entry made of EXT and ID alone decides by the file name and nothing else.
inline bool DecidesByExtensionAlone(size_t i) {
    const FIEntryHead &head = FISignatureEntryHeads[i];
    if (head.extensionLength == 0) return false;
    const uint8_t *entry = FISignatureTable + FISignatureEntryStarts[i];
    const size_t afterExt = 3 + size_t{head.extensionLength};
    return entry[afterExt] == fisig::kEscape && entry[afterExt + 1] == fisig::kId;
}

// Where running the entry would have left the reader when it fails on its
// leading byte tests (FIHeadFailingPosition); 0 when it must be run.
inline uint32_t FailingPosition(const FIEntryHead &entry, const FIHeadCache &file) {
    return FIHeadFailingPosition(entry, file.bytes, file.length);
}

// An entry that begins with CLSID or EXT and fails there leaves the reader
// untouched.
inline bool FailsBeforeReading(const FIEntryHead &entry, const FIHostFacts &facts) {
    if (entry.classIdFirst) return facts.isStorage == 0;
    if (entry.extensionLength == 0) return false;
    // Characters past the third are 0 in the file name's extension, and no
    // EXT operand character is 0.
    for (size_t i = 0; i < entry.extensionLength; ++i)
        if (i >= fisig::kExtensionSize || facts.extension[i] != entry.extension[i]) return true;
    return false;
}

// The last of the entries [from, to) missing from leftIn (the entries the
// file's head leaves in), or kNoEntry: it is looked for in the word that
// holds to - 1 first, where it mostly is.
inline constexpr size_t kNoEntry = SIZE_MAX;
inline size_t LastLeftOut(const uint64_t *leftIn, size_t from, size_t to) {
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

// Whether where the reader stands matters to the entry: one that tests bytes
// after positioning the reader does not care where those passed over left
// it, nor does a checker that places the reader itself.
inline bool NeedsWhereItStands(const FIEntryHead &entry) {
    return entry.tested == 0 && fisig::ReaderStart(entry.checkerStart) != fisig::ReaderStart::kPlacesIt;
}

// Runs entries in table order, passing over those that already fail against
// what the driver holds. An entry passed over leaves the reader where its
// failure would have; the seek is made only if a later entry reads from
// wherever it stands. A fresh reader stands at 0, where the head was read.
// The host object may then stand elsewhere than running every entry would
// have left it (an entry running off the end seeks it past the end): no
// entry reads it from where it stands, each raw read places it first.
struct EntryWalk {
    FIReader *reader;
    const FIHostFacts *facts;
    const FIHeadCache *head;
    bool exactExtensions;  // extended mode: an extension alone decides only when it is all of the name's
    uint32_t pendingPosition = 0;
    bool pending = true;
    // Or, when set, the entry whose moves the reader owes: it ran off the
    // end of a short file (FIEntryRunsOffTheEnd). Made only if an entry
    // reads from wherever the reader stands before another positions it.
    const FIEntryHead *pendingMoves = nullptr;
    bool setAsideByExtension = false;

    void Pend(uint32_t position) {
        pendingPosition = position;
        pendingMoves = nullptr;
        pending = true;
    }

    void PendMoves(const FIEntryHead &ranOffTheEnd) {
        pendingMoves = &ranOffTheEnd;
        pending = true;
    }

    // Brings the reader to where the entries passed over would have left it.
    void CatchUp() {
        if (!pending) return;
        if (pendingMoves != nullptr) FIMoveAsTheEntryFails(reader, *pendingMoves, *head);
        else FIReaderSeek(reader, pendingPosition, IOSEEK_SET);
        Settled();
    }

    // The reader stands where the last entry left it.
    void Settled() {
        pending = false;
        pendingMoves = nullptr;
    }

    // What the program CHECK alone does, without the interpreter or the
    // look-up of its checker.
    uint16_t RunCheckerAlone(size_t i, FIMatchTrace *trace) {
        uint16_t answer = FISignatureCheckersAlone[i](reader);
        if (answer != 0) trace->checker = FISignatureEntryHeads[i].checkerAlone;
        return answer;
    }

    // Of the entries [from, to) passed over, the last the head left out
    // says where the reader is owed.
    void NotePassedOver(const uint64_t *leftIn, size_t from, size_t to) {
        if (size_t last = LastLeftOut(leftIn, from, to); last != kNoEntry)
            Pend(FIPositionAfterLeftOut(FISignatureEntryHeads[last]));
    }

    uint16_t Try(size_t i, FIMatchTrace *trace) {
        const FIEntryHead &entryHead = FISignatureEntryHeads[i];
        // A CHECK alone: its checker says whether it needs the reader where
        // the entries before left it.
        if (entryHead.checkerAlone != 0) {
            switch (fisig::ReaderStart(entryHead.checkerStart)) {
                case fisig::ReaderStart::kPlacesIt: Settled(); break;  // it puts the reader where it reads
                case fisig::ReaderStart::kLeavesIt: break;             // what the reader is owed stays owed
                case fisig::ReaderStart::kWhereItStands: CatchUp(); break;
            }
            return RunCheckerAlone(i, trace);
        }
        // Byte tests follow a REWIND or SEEK: the entry positions the reader itself.
        if (entryHead.tested != 0) {
            if (uint32_t failsAt = FailingPosition(entryHead, *head); failsAt != 0) {
                Pend(failsAt);
                return 0;
            }
            if (FIEntryRunsOffTheEnd(entryHead, *head)) {
                PendMoves(entryHead);
                return 0;
            }
        } else {
            if (FailsBeforeReading(entryHead, *facts)) return 0;
            if (exactExtensions && facts->extensionCut && DecidesByExtensionAlone(i)) {
                setAsideByExtension = true;
                return 0;
            }
            if (!entryHead.positionsFirst) CatchUp();
        }
        Settled();
        const uint8_t *entry = FISignatureTable + FISignatureEntryStarts[i];
        return FIMatchSignature(entry, reader, facts->extension, facts->isStorage, facts->classId, trace);
    }
};

// The entries that the host's facts leave in: a CLSID entry needs a
// storage, an EXT entry an extension that begins with its first character.
void EntriesTheFactsAllow(const FIHostFacts &facts, EntrySet allowed);

// Entries in table order from `from` up to `to`, those that the file's head
// (leftIn; every entry while the head is not read) and the host's facts
// leave in. Of those passed over between two of them, the ones the head left
// out failed just after their first tested byte, the ones the facts left out
// failed without reading. Returns the answer, 0 when none answered;
// entryNumber counts the entries dealt with.
uint16_t WalkEntries(EntryWalk &walk, const uint64_t *leftIn, const EntrySet allowed, size_t from, size_t to,
                     uint16_t &entryNumber, FIExplanation *why);

}  // namespace fiwalk
