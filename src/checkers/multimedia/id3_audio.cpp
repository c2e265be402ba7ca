// Audio behind one or more ID3v2 tags: MP3 (layer III), MP2 (layer II),
// AAC in ADTS frames, and FLAC.
//
// An ID3v2 tag is "ID3", a version of 2, 3 or 4, a revision, a flags byte
// and a 28-bit size kept in four bytes of seven bits each ("syncsafe"),
// counting the tag after its 10-byte header; version 4 may add a 10-byte
// footer. The audio starts after the tag, sometimes after a few zero bytes
// of padding that the tag's size left out. There a frame header must stand
// (mpeg_frame.h): behind a tag one is enough. Some taggers put an ID3v2 tag
// before a FLAC stream too; its "fLaC" then stands there instead.
#include <algorithm>
#include <array>
#include <iterator>

#include "checkers/extended.h"
#include "checkers/media_fields.h"
#include "io/read_at.h"
#include "checkers/multimedia/mpeg_frame.h"
#include "formats/registry.h"

namespace {

// --- ID3v2 tags ---------------------------------------------------------------

constexpr uint32_t kTagHeaderSize = 10;
constexpr uint32_t kTagFooterSize = 10;
constexpr uint8_t kFirstVersion = 2, kLastVersion = 4;
constexpr uint8_t kFooterFlag = 0x10;  // version 4 only
// The flag bits each version defines; the others must be clear.
constexpr uint8_t kDefinedFlags[] = {0xC0, 0xE0, 0xF0};  // versions 2, 3, 4
constexpr uint8_t kSyncsafeLimit = 0x80;
// Files carry one tag, sometimes two written by different programs.
constexpr int kMaxTags = 4;
constexpr uint32_t kMaxPadding = 2048;

enum class TagResult : uint8_t { None, Tag, Malformed };

// The tag at offset, if any; on a tag, *next is the offset just after it.
TagResult ReadTag(FIReader *r, uint32_t offset, uint32_t *next) {
    std::array<uint8_t, kTagHeaderSize> h{};
    if (!FIReadAt(r, offset, h) || !FIStartsWith(h, "ID3")) return TagResult::None;
    uint8_t version = h[3], revision = h[4], flags = h[5];
    if (version < kFirstVersion || version > kLastVersion || revision == 0xFF) return TagResult::Malformed;
    if ((flags & ~kDefinedFlags[version - kFirstVersion]) != 0) return TagResult::Malformed;
    uint32_t size = 0;
    for (size_t i = 6; i < kTagHeaderSize; ++i) {
        if (h[i] >= kSyncsafeLimit) return TagResult::Malformed;
        size = (size << 7) | h[i];
    }
    // size < 2^28, so four tags end well inside 32 bits.
    *next = offset + kTagHeaderSize + size + ((flags & kFooterFlag) != 0 ? kTagFooterSize : 0);
    return TagResult::Tag;
}

// --- deciding -----------------------------------------------------------------

// A FLAC stream behind the tags: "fLaC", then the header of the STREAMINFO
// block that comes first (type 0, its last-block bit either way, 34 bytes long).
constexpr uint8_t kLastBlockBit = 0x80;
constexpr uint8_t kStreamInfoLength[] = {0x00, 0x00, 0x22};

bool FlacStreamAt(FIReader *r, uint32_t offset) {
    std::array<uint8_t, 8> head{};
    if (!FIReadAt(r, offset, head) || !FIStartsWith(head, "fLaC")) return false;
    return (head[4] & ~kLastBlockBit) == 0 && std::equal(std::begin(kStreamInfoLength), std::end(kStreamInfoLength), head.begin() + 5);
}

// The first byte at or after offset that is not zero padding, within the bound.
uint32_t SkipPadding(FIReader *r, uint32_t offset) {
    if (FIReaderSeek(r, offset, IOSEEK_SET) != 0) return offset;
    for (uint32_t n = 0; n < kMaxPadding; ++n)
        if (FIGetByte(r) != 0) return offset + n;
    return offset + kMaxPadding;
}

}  // namespace

uint16_t FICheckId3Audio(FIReader *reader) {
    uint32_t audioAt = 0;
    int tags = 0;
    for (; tags < kMaxTags; ++tags) {
        TagResult tag = ReadTag(reader, audioAt, &audioAt);
        if (tag == TagResult::Malformed) return 0;
        if (tag == TagResult::None) break;
    }
    if (tags == 0) return 0;
    audioAt = SkipPadding(reader, audioAt);
    if (FlacStreamAt(reader, audioAt)) return fiformat::kFlacAudio;
    FIMpegFrame frame{};
    return FIReadMpegFrame(reader, audioAt, frame) ? FIMpegStreamId(frame.stream) : 0;
}
