// PostScript: the binary EPS header (C5 D0 D3 C6) or text opening with "%!"
// or "%PS". An EPS file whose header points at a TIFF preview is told apart
// first, by its own checker, so that the general one sees everything else.
#include "checkers/checkers.h"
#include "io/primitives.h"

namespace {

constexpr uint16_t kEpsTiffPreviewId = 1504;
constexpr uint16_t kPostScriptId = 1580;

constexpr uint8_t kBinaryEpsMagic[] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr uint16_t kSectionFieldsBeforeTiff = 16;  // PostScript and metafile offsets and lengths
constexpr uint16_t kTiffOffsetSize = 4;

constexpr uint32_t kMacBinaryDataFork = 128;
constexpr int kLeadingBytesAllowed = 4;  // a control byte or two before "%!" is common

uint8_t LowByte(uint16_t c) { return static_cast<uint8_t>(c & 0xFF); }

// Compares whole values, so the end of data never matches.
bool NextBytesAre(FIReader *r, const uint8_t *expected, int count) {
    for (int i = 0; i < count; ++i) {
        if (FIGetByte(r) != expected[i]) return false;
    }
    return true;
}

// The first byte of the PostScript proper: past a MacBinary header when
// the file opens with its zero byte.
bool FirstContentByte(FIReader *r, uint8_t *first) {
    *first = LowByte(FIGetByte(r));
    if (*first != 0) return true;
    if (FIReaderSeek(r, kMacBinaryDataFork, IOSEEK_SET) != 0) return false;
    *first = LowByte(FIGetByte(r));
    return true;
}

bool IsIntroducer(uint8_t c) { return c == '%' || c == kBinaryEpsMagic[0]; }

// After "%": "!" or the letters PS in either case.
bool FollowsPercentAsPostScript(FIReader *r) {
    uint8_t c = LowByte(FIGetByte(r));
    if (c == '!') return true;
    if (c != 'P' && c != 'p') return false;
    c = LowByte(FIGetByte(r));
    return c == 'S' || c == 's';
}

}  // namespace

uint16_t FICheckEpsTiffPreview(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    if (!NextBytesAre(reader, kBinaryEpsMagic, sizeof kBinaryEpsMagic)) return 0;
    FISkipBytes(reader, kSectionFieldsBeforeTiff);
    // A header cut short counts as pointing at a preview: end of data ORs in 0xFF.
    uint8_t tiffOffset = 0;
    for (uint16_t i = 0; i < kTiffOffsetSize; ++i) tiffOffset |= LowByte(FIGetByte(reader));
    return tiffOffset != 0 ? kEpsTiffPreviewId : 0;
}

uint16_t FICheckPostScript(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    uint8_t c = 0;
    if (!FirstContentByte(reader, &c)) return 0;
    for (int skipped = 0; !IsIntroducer(c); ++skipped) {
        if (skipped == kLeadingBytesAllowed) return 0;
        c = LowByte(FIGetByte(reader));
    }
    if (c == kBinaryEpsMagic[0]) {
        return NextBytesAre(reader, kBinaryEpsMagic + 1, sizeof kBinaryEpsMagic - 1) ? kPostScriptId : 0;
    }
    return FollowsPercentAsPostScript(reader) ? kPostScriptId : 0;
}
