// MPEG audio (MP3, MP2) or AAC in ADTS frames without any tag, from the
// file's first byte. A frame header alone is too weak a sign, so three
// frames must follow each other, each at the distance that the one before
// gives by its bit rate and sample rate (or, for ADTS, its length field),
// all of the same version, layer and sample rate. A "free" bit rate gives
// no distance and so cannot be told here.
#include "checkers/extended.h"
#include "checkers/multimedia/mpeg_frame.h"

namespace {

constexpr int kFramesInARow = 3;

bool SameStream(const FIMpegFrame &a, const FIMpegFrame &b) { return a.stream == b.stream && a.format == b.format; }

}  // namespace

uint16_t FICheckMpegFrames(FIReader *reader) {
    FIMpegFrame first{};
    if (!FIReadMpegFrame(reader, 0, first) || first.length == 0) return 0;
    uint32_t at = first.length;  // frames are below 8 KiB: three cannot overflow
    for (int n = 1; n < kFramesInARow; ++n) {
        FIMpegFrame next{};
        if (!FIReadMpegFrame(reader, at, next) || !SameStream(first, next) || next.length == 0) return 0;
        at += next.length;
    }
    return FIMpegStreamId(first.stream);
}
