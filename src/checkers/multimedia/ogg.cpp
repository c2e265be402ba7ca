// An Ogg stream, named by the codec of its first logical stream. A page is
// 'OggS', version 0, a flags byte, granule position, serial number, page
// number and CRC, then a count of lacing values and the values themselves;
// the page's data follows. The first page of each logical stream carries
// the beginning-of-stream flag and holds that stream's first packet, whose
// opening bytes name the codec: "\x01vorbis", "OpusHead", "\x80theora",
// "\x7FFLAC", "Speex   ". A Skeleton stream ("fishead") describes the others
// and comes first; the stream after it decides. An Ogg file of any other
// codec is still an Ogg file.
#include <algorithm>
#include <array>

#include "checkers/extended.h"
#include "checkers/media_fields.h"
#include "io/read_at.h"
#include "formats/registry.h"

namespace {

constexpr uint8_t kStreamVersion = 0;
constexpr uint8_t kFlagContinued = 0x01;
constexpr uint8_t kFlagFirstPage = 0x02;
constexpr uint32_t kSegmentCountAt = 26;
constexpr uint32_t kPageHeaderSize = kSegmentCountAt + 1;
constexpr uint32_t kVersionAt = 4, kFlagsAt = 5;
constexpr uint8_t kLastLacing = 255;   // a lacing value below this ends a packet
// Beginning-of-stream pages come first and are small; a few are enough to
// get past a Skeleton, and none lies far into the file.
constexpr int kMaxFirstPages = 4;
constexpr uint32_t kMaxScan = 64 * 1024;
constexpr size_t kCodecTagLength = 8;

struct CodecTag {
    std::string_view opening;
    uint16_t id;
};

using namespace std::string_view_literals;
constexpr CodecTag kCodecs[] = {
    {"\x01vorbis"sv, fiformat::kOggVorbisAudio},
    {"OpusHead"sv, fiformat::kOggOpusAudio},
    {"\x80theora"sv, fiformat::kOggTheoraVideo},
    {"\x7F" "FLAC"sv, fiformat::kOggFLACAudio},
    {"Speex   "sv, fiformat::kOggSpeexAudio},
};
constexpr std::string_view kSkeleton = "fishead\0"sv;

struct Page {
    uint8_t flags = 0;
    uint32_t dataAt = 0;    // file offset of the page's data
    uint32_t dataSize = 0;  // sum of the lacing values
    uint32_t firstPacketSize = 0;  // bytes of the first packet on this page
};

// Reads the page header at offset; false when there is no page there.
bool ReadPage(FIReader *r, uint32_t offset, Page &page) {
    std::array<uint8_t, kPageHeaderSize> header{};
    if (!FIReadAt(r, offset, header)) return false;
    if (!FIStartsWith(header, "OggS") || header[kVersionAt] != kStreamVersion) return false;
    page.flags = header[kFlagsAt];
    page.dataSize = 0;
    page.firstPacketSize = 0;
    bool packetEnded = false;
    // At most 255 lacing values: the count is one byte.
    for (uint8_t i = 0; i < header[kSegmentCountAt]; ++i) {
        uint16_t lacing = FIGetByte(r);
        if (lacing == kEndOfData) return false;
        page.dataSize += lacing;
        if (!packetEnded) page.firstPacketSize += lacing;
        packetEnded = packetEnded || lacing < kLastLacing;
    }
    page.dataAt = offset + kPageHeaderSize + header[kSegmentCountAt];
    return true;
}

uint16_t IdOfFirstPacket(std::span<const uint8_t> opening) {
    for (const CodecTag &codec : kCodecs)
        if (FIStartsWith(opening, codec.opening)) return codec.id;
    return fiformat::kOggMedia;
}

}  // namespace

uint16_t FICheckOgg(FIReader *reader) {
    uint32_t offset = 0;
    for (int n = 0; n < kMaxFirstPages && offset < kMaxScan; ++n) {
        Page page;
        if (!ReadPage(reader, offset, page)) return n == 0 ? 0 : fiformat::kOggMedia;
        // A file's first pages open streams and continue no packet.
        bool opensStream = (page.flags & kFlagFirstPage) != 0 && (page.flags & kFlagContinued) == 0;
        if (!opensStream) return fiformat::kOggMedia;  // a stream cut from the middle, or past the first pages
        std::array<uint8_t, kCodecTagLength> opening{};
        size_t want = std::min<size_t>(opening.size(), page.firstPacketSize);
        size_t got = FIReadBytes(reader, std::span(opening.data(), want)) ? want : 0;
        std::span<const uint8_t> packet(opening.data(), got);
        if (!FIStartsWith(packet, kSkeleton)) return IdOfFirstPacket(packet);
        offset = page.dataAt + page.dataSize;  // page sizes are below 64 KiB: no overflow
    }
    return fiformat::kOggMedia;
}
