// One frame header of an MPEG audio stream (layer II or III) or of an AAC
// stream in ADTS framing, as the MPEG audio checkers read it.
#pragma once

#include <cstdint>

#include "io/reader.h"

enum class FIMpegStream : uint8_t { Mp3, Mp2, Adts };

struct FIMpegFrame {
    FIMpegStream stream;
    uint8_t format;   // the header bits that stay the same from frame to frame
    uint32_t length;  // bytes to the next frame; 0 when the bit rate is "free"
};

// The frame header at offset; false when none stands there. Reads six bytes.
bool FIReadMpegFrame(FIReader *reader, uint32_t offset, FIMpegFrame &frame);

// The format ID of a stream of such frames.
uint16_t FIMpegStreamId(FIMpegStream stream);
