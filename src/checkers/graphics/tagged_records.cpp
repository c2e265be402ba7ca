// The 0x02-record graphics format: a file of small records, each the byte
// 0x02, a length byte L and L bytes that open with a type and a tag. The
// start of the file shows a fixed order of record groups: an optional type-0
// record, an optional type-1 group and an optional type-4 group (each opened
// by tag 0x7E and closed by tag 0x7F), then a type-2 record with tag 0x7E.
//
// Read as one raw block into FIScratch; a group that runs past the block
// counts as a match, because the structure simply goes on beyond what was read.
#include "checkers/checkers.h"
#include "io/first_block.h"

namespace {

constexpr uint16_t kTaggedRecordsId = 1570;
constexpr uint16_t kBlockSize = 2000;
constexpr uint16_t kShortestFile = 3;

constexpr uint8_t kRecordStart = 0x02;
constexpr uint8_t kLeadingType = 0x00;
constexpr uint8_t kTypeOneGroup = 0x01;
constexpr uint8_t kFinalType = 0x02;
constexpr uint8_t kTypeFourGroup = 0x04;
constexpr uint8_t kOpenTag = 0x7E;
constexpr uint8_t kCloseTag = 0x7F;

// Group opening and closing records are stepped over as 02, L, type, tag,
// whatever their length byte says.
constexpr int32_t kMarkerRecordSize = 4;
constexpr int32_t kRecordPrefix = 2;  // the 0x02 and the length byte

enum class Walk { Match, NoMatch, Continue };

// The delivered block; every index outside it reads as 0, which no record
// start matches, so nothing beyond the data can take part.
class Block {
public:
    Block(const uint8_t *data, int32_t size) : data_(data), size_(size) {}
    int32_t Size() const { return size_; }
    uint8_t At(int32_t i) const { return i >= 0 && i < size_ ? data_[i] : 0; }
    bool IsRecord(int32_t c, uint8_t type) const { return At(c) == kRecordStart && At(c + 2) == type; }
    bool IsTagged(int32_t c, uint8_t type, uint8_t tag) const { return IsRecord(c, type) && At(c + 3) == tag; }
    int32_t StepOver(int32_t c) const { return c + At(c + 1) + kRecordPrefix; }

private:
    const uint8_t *data_;
    int32_t size_;
};

int32_t SkipLeadingRecord(const Block &b) {
    if (b.At(0) == kRecordStart && b.At(2) == kLeadingType) return b.StepOver(0);
    return 0;
}

// The type-1 group: records of type 1 until the one tagged 0x7F. Each
// record moves c on by at least two, so the walk ends at the block's end.
Walk WalkTypeOneGroup(const Block &b, int32_t *c) {
    if (!b.IsTagged(*c, kTypeOneGroup, kOpenTag)) return Walk::Continue;
    *c += kMarkerRecordSize;
    for (;;) {
        if (*c > b.Size()) return Walk::Match;
        if (*c == b.Size()) return Walk::Continue;
        if (!b.IsRecord(*c, kTypeOneGroup)) return Walk::NoMatch;
        bool closing = b.At(*c + 3) == kCloseTag;
        *c = b.StepOver(*c);
        if (closing) return *c > b.Size() ? Walk::Match : Walk::Continue;
    }
}

// The type-4 group: its opening record, one type-4 record, its closing record.
Walk WalkTypeFourGroup(const Block &b, int32_t *c) {
    if (!b.IsTagged(*c, kTypeFourGroup, kOpenTag)) return Walk::Continue;
    *c += kMarkerRecordSize;
    if (!b.IsRecord(*c, kTypeFourGroup)) return Walk::NoMatch;
    *c = b.StepOver(*c);
    if (*c > b.Size()) return Walk::Match;
    if (!b.IsTagged(*c, kTypeFourGroup, kCloseTag)) return Walk::NoMatch;
    *c += kMarkerRecordSize;
    return Walk::Continue;
}

bool IsFinalRecord(const Block &b, int32_t c) {
    return b.At(c) == kRecordStart && b.At(c + 1) == kFinalType && b.At(c + 2) == kFinalType &&
           b.At(c + 3) == kOpenTag;
}

uint16_t ClassifyBlock(const Block &b) {
    if (b.Size() < kShortestFile) return 0;
    // Every record the walk can begin with stands at 0 unless a leading
    // record does, and that opens with the record start too.
    if (b.At(0) != kRecordStart) return 0;
    int32_t c = SkipLeadingRecord(b);
    if (c >= b.Size()) return 0;
    using GroupWalk = Walk (*)(const Block &, int32_t *);
    constexpr GroupWalk kGroupsInOrder[] = {WalkTypeOneGroup, WalkTypeFourGroup};
    for (GroupWalk group : kGroupsInOrder) {
        Walk w = group(b, &c);
        if (w == Walk::Match) return kTaggedRecordsId;
        if (w == Walk::NoMatch) return 0;
    }
    return IsFinalRecord(b, c) ? kTaggedRecordsId : 0;
}

}  // namespace

uint16_t FICheckTaggedRecords(FIReader *reader) {
    static_assert(kBlockSize <= kScratchSize);
    uint16_t got = 0;
    const uint8_t *block = FIRawFirstBlock(reader, kBlockSize, &got);
    if (block == nullptr) return 0;
    return ClassifyBlock(Block(block, got));
}
