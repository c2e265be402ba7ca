// MPEG audio: MP3 (layer III), MP2 (layer II) and AAC in ADTS frames,
// behind one or more ID3v2 tags or from the first byte.
//
// An ID3v2 tag is "ID3", a version of 2, 3 or 4, a revision, a flags byte
// and a 28-bit size kept in four bytes of seven bits each ("syncsafe"),
// counting the tag after its 10-byte header; version 4 may add a 10-byte
// footer. The audio starts after the tag, sometimes after a few zero bytes
// of padding that the tag's size left out. There a frame header must stand:
// eleven set bits of sync, then the version, layer, bit rate and sample
// rate of an MPEG audio frame, or the ADTS fields of an AAC frame (whose
// layer bits are zero, which MPEG audio reserves).
//
// Without a tag a frame header alone is too weak a sign, so three frames
// must follow each other, each at the distance that the one before gives
// by its bit rate and sample rate (or, for ADTS, its length field), with
// the same version, layer and sample rate.
#include <array>

#include "checkers/extended.h"
#include "checkers/media_fields.h"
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
    if (FIReadBytesAt(r, offset, h) != h.size() || !FIStartsWith(h, "ID3")) return TagResult::None;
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

// --- frame headers ------------------------------------------------------------

constexpr size_t kFrameHeaderBytes = 6;  // what either kind needs to give its length
constexpr uint8_t kSyncByte = 0xFF;
constexpr uint8_t kSyncHighBits = 0xE0;

enum class Stream : uint8_t { Mp3, Mp2, Adts };

struct Frame {
    Stream stream;
    uint8_t format;   // the bits that stay the same from frame to frame
    uint32_t length;  // bytes to the next frame; 0 when the bit rate is "free"
};

// MPEG audio version bits (b1 bits 4-3) and layer bits (b1 bits 2-1).
constexpr uint8_t kMpeg25 = 0, kMpegReserved = 1, kMpeg1 = 3;
constexpr uint8_t kLayerReserved = 0, kLayer3 = 1, kLayer2 = 2;
constexpr uint8_t kFreeBitRate = 0, kBadBitRate = 15, kReservedSampleRate = 3, kReservedEmphasis = 2;

// Kilobits per second by bit-rate index 1..14.
constexpr uint16_t kMpeg1Layer2Rates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr uint16_t kMpeg1Layer3Rates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr uint16_t kMpeg2Rates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// Hertz by sample-rate index, for MPEG-1; MPEG-2 halves them and MPEG-2.5 quarters them.
constexpr uint32_t kMpeg1SampleRates[] = {44100, 48000, 32000};

bool ParseMpegFrame(std::span<const uint8_t, kFrameHeaderBytes> b, Frame &frame) {
    uint8_t version = (b[1] >> 3) & 3, layer = (b[1] >> 1) & 3;
    uint8_t rateIndex = b[2] >> 4, sampleIndex = (b[2] >> 2) & 3, padding = (b[2] >> 1) & 1;
    if (version == kMpegReserved || layer == kLayerReserved) return false;
    if (layer != kLayer3 && layer != kLayer2) return false;  // layer I: not named here
    if (rateIndex == kBadBitRate || sampleIndex == kReservedSampleRate) return false;
    if ((b[3] & 3) == kReservedEmphasis) return false;
    frame.stream = layer == kLayer3 ? Stream::Mp3 : Stream::Mp2;
    frame.format = static_cast<uint8_t>((b[1] & 0x1E) << 2 | sampleIndex);
    frame.length = 0;
    if (rateIndex == kFreeBitRate) return true;
    const uint16_t *rates = version != kMpeg1 ? kMpeg2Rates : layer == kLayer3 ? kMpeg1Layer3Rates : kMpeg1Layer2Rates;
    uint32_t bitRate = uint32_t{rates[rateIndex - 1]} * 1000;
    uint32_t sampleRate = kMpeg1SampleRates[sampleIndex] >> (version == kMpeg1 ? 0 : version == kMpeg25 ? 2 : 1);
    // A layer III frame of MPEG-2 and 2.5 holds half as many samples.
    uint32_t slotsPerBit = (layer == kLayer3 && version != kMpeg1) ? 72 : 144;
    frame.length = slotsPerBit * bitRate / sampleRate + padding;
    return true;
}

// ADTS: 12 sync bits, ID, layer 00, protection; profile, sampling index, ...; a 13-bit frame length.
constexpr uint8_t kAdtsFixedMask = 0xF6, kAdtsFixedBits = 0xF0;
constexpr uint8_t kAdtsMaxSamplingIndex = 12;
constexpr uint32_t kAdtsHeaderSize = 7;

bool ParseAdtsFrame(std::span<const uint8_t, kFrameHeaderBytes> b, Frame &frame) {
    if ((b[1] & kAdtsFixedMask) != kAdtsFixedBits) return false;
    uint8_t samplingIndex = (b[2] >> 2) & 0x0F;
    if (samplingIndex > kAdtsMaxSamplingIndex) return false;
    frame.stream = Stream::Adts;
    frame.format = static_cast<uint8_t>((b[1] & 0x08) << 4 | (b[2] & 0xFD) >> 1);  // ID, profile, sampling, channels
    frame.length = (uint32_t{b[3]} & 3) << 11 | uint32_t{b[4]} << 3 | b[5] >> 5;
    return frame.length >= kAdtsHeaderSize;
}

// The frame header at offset; false when none stands there.
bool ReadFrame(FIReader *r, uint32_t offset, Frame &frame) {
    std::array<uint8_t, kFrameHeaderBytes> b{};
    if (FIReadBytesAt(r, offset, b) != b.size()) return false;
    if (b[0] != kSyncByte || (b[1] & kSyncHighBits) != kSyncHighBits) return false;
    return ParseAdtsFrame(b, frame) || ParseMpegFrame(b, frame);
}

uint16_t IdOf(Stream stream) {
    switch (stream) {
        case Stream::Mp3: return fiformat::kMP3Audio;
        case Stream::Mp2: return fiformat::kMP2Audio;
        case Stream::Adts: return fiformat::kAACAudio;
    }
    return 0;
}

// --- deciding -----------------------------------------------------------------

constexpr int kUntaggedFrames = 3;

// Three frames in a row from offset 0, alike in kind and format.
uint16_t CheckUntaggedFrames(FIReader *r) {
    Frame first{};
    if (!ReadFrame(r, 0, first) || first.length == 0) return 0;
    uint32_t at = first.length;  // frames are at most 8 KiB: no overflow
    for (int n = 1; n < kUntaggedFrames; ++n) {
        Frame next{};
        if (!ReadFrame(r, at, next) || next.stream != first.stream || next.format != first.format) return 0;
        if (next.length == 0) return 0;
        at += next.length;
    }
    return IdOf(first.stream);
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
    if (tags == 0) return CheckUntaggedFrames(reader);
    Frame frame{};
    return ReadFrame(reader, SkipPadding(reader, audioAt), frame) ? IdOf(frame.stream) : 0;
}
