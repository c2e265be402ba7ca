// MPEG audio and ADTS frame headers. Both begin with eleven set bits of
// sync. An MPEG audio header then gives the version (1, 2 or 2.5), the
// layer, a bit-rate index and a sample-rate index, from which the frame's
// length follows; ADTS sets the layer bits to zero, which MPEG audio
// reserves, and writes the frame's length in a 13-bit field.
#include "checkers/multimedia/mpeg_frame.h"

#include <array>
#include <span>

#include "checkers/media_fields.h"
#include "io/read_at.h"
#include "formats/registry.h"

namespace {

constexpr size_t kFrameHeaderBytes = 6;  // what either kind needs to give its length
constexpr uint8_t kSyncByte = 0xFF;
constexpr uint8_t kSyncHighBits = 0xE0;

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

bool ParseMpegFrame(std::span<const uint8_t, kFrameHeaderBytes> b, FIMpegFrame &frame) {
    uint8_t version = (b[1] >> 3) & 3, layer = (b[1] >> 1) & 3;
    uint8_t rateIndex = b[2] >> 4, sampleIndex = (b[2] >> 2) & 3, padding = (b[2] >> 1) & 1;
    if (version == kMpegReserved || layer == kLayerReserved) return false;
    if (layer != kLayer3 && layer != kLayer2) return false;  // layer I: not named here
    if (rateIndex == kBadBitRate || sampleIndex == kReservedSampleRate) return false;
    if ((b[3] & 3) == kReservedEmphasis) return false;
    frame.stream = layer == kLayer3 ? FIMpegStream::Mp3 : FIMpegStream::Mp2;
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

bool ParseAdtsFrame(std::span<const uint8_t, kFrameHeaderBytes> b, FIMpegFrame &frame) {
    if ((b[1] & kAdtsFixedMask) != kAdtsFixedBits) return false;
    uint8_t samplingIndex = (b[2] >> 2) & 0x0F;
    if (samplingIndex > kAdtsMaxSamplingIndex) return false;
    frame.stream = FIMpegStream::Adts;
    frame.format = static_cast<uint8_t>((b[1] & 0x08) << 4 | (b[2] & 0xFD) >> 1);  // ID, profile, sampling, channels
    frame.length = (uint32_t{b[3]} & 3) << 11 | uint32_t{b[4]} << 3 | b[5] >> 5;
    return frame.length >= kAdtsHeaderSize;
}

}  // namespace

bool FIReadMpegFrame(FIReader *r, uint32_t offset, FIMpegFrame &frame) {
    std::array<uint8_t, kFrameHeaderBytes> b{};
    if (!FIReadAt(r, offset, b)) return false;
    if (b[0] != kSyncByte || (b[1] & kSyncHighBits) != kSyncHighBits) return false;
    return ParseAdtsFrame(b, frame) || ParseMpegFrame(b, frame);
}

uint16_t FIMpegStreamId(FIMpegStream stream) {
    switch (stream) {
        case FIMpegStream::Mp3: return fiformat::kMP3Audio;
        case FIMpegStream::Mp2: return fiformat::kMP2Audio;
        case FIMpegStream::Adts: return fiformat::kAACAudio;
    }
    return 0;
}

