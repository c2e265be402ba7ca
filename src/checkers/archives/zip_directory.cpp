/*
 * Finds a zip archive's central directory from the end of the file, then hands out its entries and
 * the bytes of members. Open must succeed first: it locates the end record, turns to the zip64
 * record where markers ask for it, and settles where the directory lies and how many bytes precede
 * the archive. Next walks the entries in order, and the member readers go from an entry to its
 * local header and data. All reads draw on one budget. The end search and the entry walk share one
 * window, so an entry's name lasts only until that window is loaded again.
 */
#include "checkers/archives/zip_directory.h"

#include <algorithm>
#include <cstring>

namespace fizip {
namespace {

// Record signatures, little-endian: "PK" followed by two type bytes.
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014B50;
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;

// End record fields.
constexpr size_t kEndDiskAt = 4, kEndDirectoryDiskAt = 6, kEndEntriesOnDiskAt = 8, kEndEntriesAt = 10;
constexpr size_t kEndDirectorySizeAt = 12, kEndDirectoryOffsetAt = 16, kEndCommentLengthAt = 20;
constexpr uint16_t kNoValue16 = 0xFFFF;     // "see the zip64 record"
constexpr uint32_t kNoValue32 = 0xFFFFFFFF;

// Zip64 locator (just before the end record) and zip64 end record.
constexpr uint32_t kZip64LocatorSize = 20;
constexpr size_t kLocatorDiskAt = 4, kLocatorRecordOffsetAt = 8, kLocatorDiskCountAt = 16;
constexpr uint32_t kZip64EndRecordSize = 56;
constexpr size_t kZ64DiskAt = 16, kZ64DirectoryDiskAt = 20, kZ64EntriesOnDiskAt = 24, kZ64EntriesAt = 32;
constexpr size_t kZ64DirectorySizeAt = 40, kZ64DirectoryOffsetAt = 48;

// Central directory entry fields.
constexpr size_t kEntryFixedSize = 46;
constexpr size_t kEntryFlagsAt = 8, kEntryMethodAt = 10, kEntryCompressedAt = 20, kEntryUncompressedAt = 24;
constexpr size_t kEntryNameLengthAt = 28, kEntryExtraLengthAt = 30, kEntryCommentLengthAt = 32;
constexpr size_t kEntryLocalOffsetAt = 42;

// The zip64 extra field: tag, size, then the 64-bit values whose 32-bit
// fields are marked, in this order.
constexpr uint16_t kZip64ExtraTag = 0x0001;
constexpr size_t kExtraHeaderSize = 4;

// Local header fields.
constexpr size_t kLocalFixedSize = 30;
constexpr size_t kLocalNameLengthAt = 26, kLocalExtraLengthAt = 28;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kFlagEncrypted = 0x0001;

// The search in each window goes back by the window less this overlap, so
// that a record straddling two windows is whole in the earlier one.
constexpr size_t kSearchOverlap = kEndRecordSize - 1;

uint16_t Le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
// Built from single bytes, so neither alignment nor the host's byte order matters: 50 4B 05 06
// reads as 0x06054B50.
uint32_t Le32(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint64_t Le64(const uint8_t *p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

// One field at its highest value is enough, since a writer may mark only the fields that overflow.
bool HasZip64Markers(const uint8_t *record) {
    return Le16(record + kEndDiskAt) == kNoValue16 || Le16(record + kEndEntriesAt) == kNoValue16 ||
           Le32(record + kEndDirectorySizeAt) == kNoValue32 || Le32(record + kEndDirectoryOffsetAt) == kNoValue32;
}

}  // namespace

size_t SpanBytes::ReadAt(uint64_t pos, std::span<uint8_t> out) {
    // Tested first so that the subtraction below cannot wrap. A read across the end is cut short,
    // not refused.
    if (pos >= bytes_.size()) return 0;
    size_t n = std::min<uint64_t>(out.size(), bytes_.size() - pos);
    std::memcpy(out.data(), bytes_.data() + pos, n);
    return n;
}

// The one path to the source's bytes. The request is cut to what the budget has left, so the
// result may be shorter than out; a position at or past the end costs nothing.
size_t ZipDirectory::ReadCharged(uint64_t pos, std::span<uint8_t> out) {
    size_t n = std::min<size_t>(out.size(), budgetLeft_);
    if (n == 0 || pos >= bytes_.Size()) return 0;
    // Charged before the read and for the full request, so a short read costs as much as a whole
    // one.
    budgetLeft_ -= uint32_t(n);
    size_t got = bytes_.ReadAt(pos, out.first(n));
    return std::min(got, n);
}

// All or nothing: a request above the remaining budget is turned down before anything is charged.
// On false, out may be partly filled and must not be used.
bool ZipDirectory::ReadExact(uint64_t pos, std::span<uint8_t> out) {
    return out.size() <= budgetLeft_ && ReadCharged(pos, out) == out.size();
}

// --- The end record ----------------------------------------------------------

bool ZipDirectory::FindEndRecord(uint64_t *at) {
    uint64_t size = bytes_.Size();
    if (size < kEndRecordSize) return false;
    // Most archives have no comment: the record closes the file.
    uint8_t last[kEndRecordSize];
    if (ReadExact(size - kEndRecordSize, last) && Le32(last) == kEndRecordSignature &&
        Le16(last + kEndCommentLengthAt) == 0) {
        *at = size - kEndRecordSize;
        return true;
    }
    // Otherwise back through the comment window, window by window, taking
    // the last record whose comment reaches exactly to the end of the file.
    uint64_t searchFrom = size > kEndSearchSpan ? size - kEndSearchSpan : 0;
    uint64_t windowEnd = size;
    for (;;) {
        uint64_t windowStart = windowEnd - searchFrom > kWindowSize ? windowEnd - kWindowSize : searchFrom;
        size_t length = size_t(windowEnd - windowStart);
        if (length < kEndRecordSize || !ReadExact(windowStart, std::span(window_).first(length))) return false;
        windowLength_ = 0;  // the window no longer holds directory bytes
        // Starts one past the last place where a whole record fits. The test lowers i before the
        // body runs, so place 0 is examined too and the body never sees a wrapped index.
        for (size_t i = length - kEndRecordSize + 1; i-- > 0;) {
            const uint8_t *p = window_.data() + i;
            if (Le32(p) != kEndRecordSignature) continue;
            uint64_t recordAt = windowStart + i;
            // The signature bytes can also occur inside a comment; such a match is passed over
            // unless its own comment length fits the file's end as well.
            if (Le16(p + kEndCommentLengthAt) == size - recordAt - kEndRecordSize) {
                *at = recordAt;
                return true;
            }
        }
        if (windowStart == searchFrom) return false;
        windowEnd = windowStart + kSearchOverlap;
    }
}

// Next and the member readers do nothing until this has returned kOk. opened_ is cleared first, so
// they also refuse after a failed call.
ZipStatus ZipDirectory::Open() {
    opened_ = false;
    uint64_t at = 0;
    if (!FindEndRecord(&at)) return budgetLeft_ == 0 ? ZipStatus::kOverBudget : ZipStatus::kNoEndRecord;
    ZipStatus status = ReadEndRecord(at);
    if (status != ZipStatus::kOk) return status;
    opened_ = true;
    nextEntryAt_ = end_.directoryAt;
    // An archive without entries is complete from the start, which keeps it apart from a walk that
    // stopped early.
    complete_ = end_.entryCount == 0;
    return ZipStatus::kOk;
}

ZipStatus ZipDirectory::ReadEndRecord(uint64_t at) {
    uint8_t record[kEndRecordSize];
    if (!ReadExact(at, record)) return ZipStatus::kOverBudget;
    end_ = EndRecord{};
    end_.recordAt = at;
    if (HasZip64Markers(record)) {
        // kNoEndRecord comes back before end_ is changed, so the 32-bit path below can carry on
        // with it.
        ZipStatus status = ReadZip64EndRecord(at);
        // Markers without a locator are taken at their face value: the
        // directory they describe is then checked like any other.
        if (status != ZipStatus::kNoEndRecord) return status;
    }
    if (Le16(record + kEndDiskAt) != 0 || Le16(record + kEndDirectoryDiskAt) != 0 ||
        Le16(record + kEndEntriesOnDiskAt) != Le16(record + kEndEntriesAt)) {
        return ZipStatus::kMultiDisk;
    }
    end_.entryCount = Le16(record + kEndEntriesAt);
    end_.directorySize = Le32(record + kEndDirectorySizeAt);
    return PlaceDirectory(Le32(record + kEndDirectoryOffsetAt));
}

// kNoEndRecord when there is no locator before the end record.
ZipStatus ZipDirectory::ReadZip64EndRecord(uint64_t endRecordAt) {
    if (endRecordAt < kZip64LocatorSize) return ZipStatus::kNoEndRecord;
    uint8_t locator[kZip64LocatorSize];
    uint64_t locatorAt = endRecordAt - kZip64LocatorSize;
    if (!ReadExact(locatorAt, locator)) return ZipStatus::kOverBudget;
    if (Le32(locator) != kZip64LocatorSignature) return ZipStatus::kNoEndRecord;
    if (Le32(locator + kLocatorDiskAt) != 0 || Le32(locator + kLocatorDiskCountAt) > 1) return ZipStatus::kMultiDisk;
    // The record normally stands just before the locator; where bytes were
    // put before the archive, its own offset for it is short by as many.
    uint8_t record[kZip64EndRecordSize];
    uint64_t recordAt = 0;
    bool found = false;
    // The fixed 56-byte form is tried first: with the locator at 1000, the record is looked for at
    // 944. A longer record begins earlier and is reached only through the named offset.
    if (locatorAt >= kZip64EndRecordSize) {
        recordAt = locatorAt - kZip64EndRecordSize;
        found = ReadExact(recordAt, record) && Le32(record) == kZip64EndRecordSignature;
    }
    uint64_t named = Le64(locator + kLocatorRecordOffsetAt);
    // Avoids reading the same place twice, and takes only an offset that leaves 56 bytes before
    // the locator. Comparing before subtracting keeps the difference from wrapping.
    if (!found && named != recordAt && named <= locatorAt && locatorAt - named >= kZip64EndRecordSize) {
        recordAt = named;
        found = ReadExact(recordAt, record) && Le32(record) == kZip64EndRecordSignature;
    }
    if (!found) return budgetLeft_ == 0 ? ZipStatus::kOverBudget : ZipStatus::kZip64Unusable;
    if (Le32(record + kZ64DiskAt) != 0 || Le32(record + kZ64DirectoryDiskAt) != 0 ||
        Le64(record + kZ64EntriesOnDiskAt) != Le64(record + kZ64EntriesAt)) {
        return ZipStatus::kMultiDisk;
    }
    // The directory ends at the zip64 record, not at the end record behind it, so PlaceDirectory
    // must measure from here.
    end_.recordAt = recordAt;
    end_.zip64 = true;
    end_.entryCount = Le64(record + kZ64EntriesAt);
    end_.directorySize = Le64(record + kZ64DirectorySizeAt);
    return PlaceDirectory(Le64(record + kZ64DirectoryOffsetAt));
}

// The directory ends where the end record begins. Where the archive's own
// offset agrees, nothing stands before the archive; otherwise the
// difference is a prefix, as long as a directory entry really starts
// there. Failing that, the archive's offset is tried as it stands.
ZipStatus ZipDirectory::PlaceDirectory(uint64_t claimedOffset) {
    if (end_.directorySize > end_.recordAt) return ZipStatus::kOutOfRange;
    uint64_t endsAtRecord = end_.recordAt - end_.directorySize;
    // Either zero makes the archive empty. The count is cleared so that Next looks for no entry,
    // and no signature is tested because there is none to find.
    if (end_.entryCount == 0 || end_.directorySize == 0) {
        end_.directoryAt = endsAtRecord;
        end_.entryCount = 0;
        return claimedOffset <= endsAtRecord ? ZipStatus::kOk : ZipStatus::kOutOfRange;
    }
    auto startsAnEntry = [this](uint64_t at) {
        uint8_t signature[4];
        return ReadExact(at, signature) && Le32(signature) == kDirectoryEntrySignature;
    };
    // With the record at 1000 and a size of 200 the directory should start at 800. A claimed
    // offset of 700 then means a prefix of 100 bytes, which Next adds to the local offsets.
    if (claimedOffset <= endsAtRecord && startsAnEntry(endsAtRecord)) {
        end_.directoryAt = endsAtRecord;
        end_.prefixBytes = endsAtRecord - claimedOffset;
        return ZipStatus::kOk;
    }
    // Strictly less, as an equal offset was tried just above. In the same example a claimed 750
    // puts the directory at 750 to 950, with other bytes between it and the record.
    if (claimedOffset < endsAtRecord && startsAnEntry(claimedOffset)) {
        end_.directoryAt = claimedOffset;
        return ZipStatus::kOk;
    }
    return budgetLeft_ == 0 ? ZipStatus::kOverBudget : ZipStatus::kOutOfRange;
}

// --- Directory entries ---------------------------------------------------------

const uint8_t *ZipDirectory::DirectoryBytes(uint64_t pos, size_t size) {
    uint64_t directoryEnd = end_.directoryAt + end_.directorySize;
    if (size > kWindowSize || pos > directoryEnd || directoryEnd - pos < size) return nullptr;
    // A span wholly inside the window costs nothing from the budget.
    if (pos >= windowAt_ && pos - windowAt_ + size <= windowLength_) return window_.data() + (pos - windowAt_);
    // A refill starts at pos and takes as much of the directory as fits, so later entries can be
    // served without another read. Pointers handed out earlier then show other bytes.
    size_t want = size_t(std::min<uint64_t>(kWindowSize, directoryEnd - pos));
    windowLength_ = ReadCharged(pos, std::span(window_).first(want));
    windowAt_ = pos;
    // The budget may have cut the read short; what arrived still serves if it covers size.
    return windowLength_ >= size ? window_.data() : nullptr;
}

// Replaces the marked 32-bit values by those of the zip64 extra field; false
// when the field is missing or too short for them.
bool ZipDirectory::ResolveZip64Fields(const uint8_t *entryBytes, uint16_t nameLength, uint16_t extraLength,
                                      ZipEntry *entry, uint32_t rawLocalOffset, uint32_t rawCompressed,
                                      uint32_t rawUncompressed) {
    const uint8_t *extra = entryBytes + kEntryFixedSize + nameLength;
    size_t left = extraLength;
    // Walks the tag and size headers. Fewer than 4 bytes left cannot hold another one, and the
    // zip64 field then counts as missing.
    while (left >= kExtraHeaderSize) {
        uint16_t tag = Le16(extra), size = Le16(extra + 2);
        if (size > left - kExtraHeaderSize) return false;
        if (tag == kZip64ExtraTag) {
            const uint8_t *value = extra + kExtraHeaderSize;
            size_t valueLeft = size;
            auto take = [&](uint64_t *field) {
                if (valueLeft < sizeof(uint64_t)) return false;
                *field = Le64(value);
                value += sizeof(uint64_t);
                valueLeft -= sizeof(uint64_t);
                return true;
            };
            uint64_t localOffset = rawLocalOffset;
            // Only marked values are present, packed in this order, so the order of the three
            // tests must stay. When the offset alone is marked, it is the first 8 bytes of the
            // field.
            if (rawUncompressed == kNoValue32 && !take(&entry->uncompressedSize)) return false;
            if (rawCompressed == kNoValue32 && !take(&entry->compressedSize)) return false;
            if (rawLocalOffset == kNoValue32 && !take(&localOffset)) return false;
            entry->localHeaderAt = localOffset;
            return true;
        }
        extra += kExtraHeaderSize + size;
        left -= kExtraHeaderSize + size;
    }
    return false;
}

// False means the directory is done (complete_) or the walk cannot go on (stopped_). Both flags
// hold, so later calls return false too.
bool ZipDirectory::Next(ZipEntry *entry) {
    if (!opened_ || stopped_ || complete_) return false;
    uint64_t directoryEnd = end_.directoryAt + end_.directorySize;
    if (entriesRead_ >= end_.entryCount || nextEntryAt_ == directoryEnd) {
        complete_ = true;
        return false;
    }
    stopped_ = true;  // until this entry proves sound
    // Comes after the completion test, so a directory of exactly kMaxEntries still ends as
    // complete.
    if (entriesRead_ >= kMaxEntries) return false;
    uint64_t pos = nextEntryAt_;
    const uint8_t *p = DirectoryBytes(pos, kEntryFixedSize);
    if (p == nullptr || Le32(p) != kDirectoryEntrySignature) return false;
    uint16_t nameLength = Le16(p + kEntryNameLengthAt), extraLength = Le16(p + kEntryExtraLengthAt);
    // The comment counts here although it is never loaded: the whole entry must fit in the
    // directory, and this size leads to the next one.
    uint64_t entrySize = uint64_t(kEntryFixedSize) + nameLength + extraLength + Le16(p + kEntryCommentLengthAt);
    if (directoryEnd - pos < entrySize) return false;

    uint32_t rawCompressed = Le32(p + kEntryCompressedAt), rawUncompressed = Le32(p + kEntryUncompressedAt);
    uint32_t rawLocalOffset = Le32(p + kEntryLocalOffsetAt);
    bool marked = rawCompressed == kNoValue32 || rawUncompressed == kNoValue32 || rawLocalOffset == kNoValue32;
    // A name over the limit is given as empty while nameLength keeps the real value; MemberDataAt
    // refuses such an entry.
    size_t nameShown = nameLength <= kMaxNameLength ? nameLength : 0;
    size_t withExtra = kEntryFixedSize + size_t(nameLength) + extraLength;
    bool resolvable = marked && withExtra <= kWindowSize;
    // Asks again from the same position, now for the name and, where needed, the extra field. This
    // may reload the window, so the old p must not be used.
    p = DirectoryBytes(pos, resolvable ? withExtra : kEntryFixedSize + nameShown);
    if (p == nullptr) return false;

    *entry = ZipEntry{};
    entry->name = std::string_view(reinterpret_cast<const char *>(p + kEntryFixedSize), nameShown);
    entry->nameLength = nameLength;
    entry->flags = Le16(p + kEntryFlagsAt);
    entry->method = Le16(p + kEntryMethodAt);
    entry->compressedSize = rawCompressed;
    entry->uncompressedSize = rawUncompressed;
    entry->localHeaderAt = rawLocalOffset;
    if (marked) {
        // An entry whose zip64 values cannot be had is still reported, just without a known place,
        // and the walk goes on.
        entry->placeKnown = resolvable && ResolveZip64Fields(p, nameLength, extraLength, entry, rawLocalOffset,
                                                             rawCompressed, rawUncompressed);
    }
    // An offset that the prefix would carry past the end of the file names no member.
    uint64_t size = bytes_.Size();
    // In a file of 1000 bytes with a prefix of 100, offset 900 passes and 901 does not.
    // Subtracting from size avoids a sum that could wrap for a 64-bit offset.
    if (entry->localHeaderAt > size || size - entry->localHeaderAt < end_.prefixBytes) entry->placeKnown = false;
    else entry->localHeaderAt += end_.prefixBytes;

    nextEntryAt_ = pos + entrySize;
    ++entriesRead_;
    stopped_ = false;
    return true;
}

// --- Member data -----------------------------------------------------------------

bool ZipDirectory::MemberDataAt(const ZipEntry &entry, uint64_t *dataAt) {
    // The local header must be read because its extra field may differ in length from the
    // directory's. The resulting position is not checked against the end of the file; the reads
    // that use it find that out.
    if (!opened_ || !entry.placeKnown || entry.name.empty() || entry.name.size() > kMaxNameLength) return false;
    if ((entry.flags & kFlagEncrypted) != 0) return false;
    // A buffer of its own, so the window and the entry names that point into it stay as they are.
    uint8_t header[kLocalFixedSize + kMaxNameLength];
    std::span<uint8_t> wanted = std::span(header).first(kLocalFixedSize + entry.name.size());
    if (!ReadExact(entry.localHeaderAt, wanted) || Le32(header) != kLocalHeaderSignature) return false;
    // An offset that lands on another member's header is refused by its name.
    if (Le16(header + kLocalNameLengthAt) != entry.name.size() ||
        std::memcmp(header + kLocalFixedSize, entry.name.data(), entry.name.size()) != 0) {
        return false;
    }
    *dataAt = entry.localHeaderAt + wanted.size() + Le16(header + kLocalExtraLengthAt);
    return true;
}

// Gives the whole member or -1, never a part; an empty member gives 0. Stored data has one size,
// so an entry whose two sizes differ is refused.
int ZipDirectory::ReadStoredMember(const ZipEntry &entry, std::span<uint8_t> out) {
    if (entry.method != kMethodStored || entry.compressedSize != entry.uncompressedSize ||
        entry.uncompressedSize > kMaxMemberRead || entry.uncompressedSize > out.size()) {
        return -1;
    }
    uint64_t dataAt = 0;
    if (!MemberDataAt(entry, &dataAt)) return -1;
    size_t length = size_t(entry.uncompressedSize);
    if (length > 0 && !ReadExact(dataAt, out.first(length))) return -1;
    return int(length);
}

// Takes any method and gives the bytes as they stand in the archive, so compressed data comes out
// still compressed. A short member gives fewer bytes than out holds, but a failed read gives -1
// and no partial count.
int ZipDirectory::ReadMemberStart(const ZipEntry &entry, std::span<uint8_t> out) {
    uint64_t dataAt = 0;
    if (!MemberDataAt(entry, &dataAt)) return -1;
    size_t length = size_t(std::min<uint64_t>({entry.compressedSize, out.size(), kMaxRawMemberRead}));
    if (length > 0 && !ReadExact(dataAt, out.first(length))) return -1;
    return int(length);
}

const char *ZipStatusName(ZipStatus status) {
    switch (status) {
        case ZipStatus::kOk: return "ok";
        case ZipStatus::kNoEndRecord: return "no end record";
        case ZipStatus::kMultiDisk: return "split archive";
        case ZipStatus::kZip64Unusable: return "unusable zip64 end record";
        case ZipStatus::kOutOfRange: return "directory out of range";
        case ZipStatus::kOverBudget: return "over the read budget";
    }
    return "?";
}

}  // namespace fizip
