// A ZIP archive's central directory, read from the end of the file: the
// end record found by a bounded backward search, then the directory's
// entries one by one, then, on request, the stored data of one member.
//
// The reader knows nothing of hosts: it asks a ZipBytes for bytes at
// absolute offsets, and every request is charged to one budget, so that no
// archive, however damaged or large, makes it read more than
// kZipReadBudget bytes in all. Every offset and length taken from the file
// is checked against the file's size and the directory's bounds before it
// is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fizip {

// The most bytes one archive may cost, over every request together: with
// the head and the few fixed places that the classic walk reads, a whole
// identification stays within 64 KiB.
inline constexpr uint32_t kZipReadBudget = 48 * 1024;
// The end record's fixed part, and the longest comment that may follow it.
inline constexpr uint32_t kEndRecordSize = 22;
inline constexpr uint32_t kMaxCommentLength = 0xFFFF;
// How far back from the end the end record is looked for: comments longer
// than this are not searched through (the archive is then left alone).
inline constexpr uint32_t kEndSearchSpan = 8 * 1024 + kEndRecordSize;
// Entries looked at, at most, whatever the end record claims; short
// entries would otherwise spend the whole budget.
inline constexpr uint32_t kMaxEntries = 1024;
// Names longer than this are passed over: no name the package rules look
// for comes near it.
inline constexpr uint16_t kMaxNameLength = 64;
// The largest stored member whose data is read (a mimetype string).
inline constexpr uint32_t kMaxMemberRead = 96;
// The most compressed bytes read from the start of one member.
inline constexpr uint32_t kMaxRawMemberRead = 4096;

// Bytes at absolute offsets of one file.
class ZipBytes {
public:
    virtual ~ZipBytes() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to out.size() bytes from pos; the count copied (short only
    // at the end of the file, or on a failed read).
    virtual size_t ReadAt(uint64_t pos, std::span<uint8_t> out) = 0;
};

// Bytes held in memory, for tests and the fuzz target.
class SpanBytes final : public ZipBytes {
public:
    explicit SpanBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t pos, std::span<uint8_t> out) override;

private:
    std::span<const uint8_t> bytes_;
};

// Why a directory could not be read, or kOk.
enum class ZipStatus {
    kOk,
    kNoEndRecord,       // no end record in the searched tail
    kMultiDisk,         // part of a split or spanned archive
    kZip64Unusable,     // zip64 markers without a usable zip64 end record
    kOutOfRange,        // the directory does not lie inside the file before its end record
    kOverBudget,        // the reads it needed would pass the budget
};

// Where the directory is, as the end record (or its zip64 form) says,
// corrected by the bytes that stand before the archive (a self-extractor's
// stub, when the archive's own offsets do not count them).
struct EndRecord {
    uint64_t recordAt = 0;        // offset of the end record (the zip64 one when there is one)
    uint64_t directoryAt = 0;     // absolute offset of the first directory entry
    uint64_t directorySize = 0;
    uint64_t entryCount = 0;      // as claimed
    uint64_t prefixBytes = 0;     // added to every offset the archive gives
    bool zip64 = false;
};

// One directory entry as the package rules need it.
struct ZipEntry {
    std::string_view name;        // empty when the name is longer than kMaxNameLength
    uint16_t nameLength = 0;      // the name's full length
    uint16_t method = 0;          // 0: stored
    uint16_t flags = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderAt = 0;   // absolute offset of the member's local header
    bool placeKnown = true;       // false when a zip64 value could not be resolved
};

class ZipDirectory {
public:
    explicit ZipDirectory(ZipBytes &bytes) : bytes_(bytes) {}
    ZipDirectory(const ZipDirectory &) = delete;
    ZipDirectory &operator=(const ZipDirectory &) = delete;

    // Finds and checks the end record; must succeed before Next is called.
    ZipStatus Open();
    const EndRecord &End() const { return end_; }

    // The next entry; false at the directory's end, at the entry cap, when
    // an entry is damaged or the budget runs out. The entry's name stays
    // valid until the next call.
    bool Next(ZipEntry *entry);
    // Whether Next went through every entry the end record counts.
    bool Complete() const { return complete_; }
    // Entries returned so far.
    uint32_t EntriesRead() const { return entriesRead_; }

    // The data of a stored member (method 0, not encrypted, at most
    // kMaxMemberRead bytes) into out, after its local header has been
    // checked to name the same member; the length, or -1 when it cannot be
    // read as such.
    int ReadStoredMember(const ZipEntry &entry, std::span<uint8_t> out);
    // The first bytes of a member's data as they stand in the file (still
    // compressed if the member is), at most out.size() and never more than
    // kMaxRawMemberRead, after the same local header check; the count, or
    // -1 when the member cannot be read so.
    int ReadMemberStart(const ZipEntry &entry, std::span<uint8_t> out);

    // Bytes charged to the budget so far.
    uint32_t BytesRead() const { return kZipReadBudget - budgetLeft_; }

private:
    static constexpr size_t kWindowSize = 4096;

    // Fills out from pos, charging the budget; false when fewer bytes came.
    bool ReadExact(uint64_t pos, std::span<uint8_t> out);
    size_t ReadCharged(uint64_t pos, std::span<uint8_t> out);
    // The window holding [pos, pos + size) of the directory, read anew from
    // pos when it does not; nullptr when those bytes cannot be had.
    const uint8_t *DirectoryBytes(uint64_t pos, size_t size);

    // Where the data of entry's member starts, once its local header is
    // found to name the same member; false when it cannot be.
    bool MemberDataAt(const ZipEntry &entry, uint64_t *dataAt);
    bool FindEndRecord(uint64_t *at);
    ZipStatus ReadEndRecord(uint64_t at);
    ZipStatus ReadZip64EndRecord(uint64_t endRecordAt);
    ZipStatus PlaceDirectory(uint64_t claimedOffset);
    bool ResolveZip64Fields(const uint8_t *entryBytes, uint16_t nameLength, uint16_t extraLength,
                            ZipEntry *entry, uint32_t rawLocalOffset, uint32_t rawCompressed,
                            uint32_t rawUncompressed);

    ZipBytes &bytes_;
    uint32_t budgetLeft_ = kZipReadBudget;
    EndRecord end_;
    bool opened_ = false;
    uint64_t nextEntryAt_ = 0;
    uint32_t entriesRead_ = 0;
    bool complete_ = false;
    bool stopped_ = false;
    uint64_t windowAt_ = 0;
    size_t windowLength_ = 0;
    std::array<uint8_t, kWindowSize> window_{};
};

const char *ZipStatusName(ZipStatus status);

}  // namespace fizip
