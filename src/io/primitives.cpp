#include "io/primitives.h"

namespace {

// Both bytes are always read, so a failure leaves the reader at the end of the data.
bool ReadTwo(FIReader *r, uint16_t *first, uint16_t *second) {
    *first = FIGetByte(r);
    *second = FIGetByte(r);
    return *first != kEndOfData && *second != kEndOfData;
}

// Stops at the first byte that is not there, without reading further.
bool ReadFour(FIReader *r, uint8_t out[4]) {
    for (int i = 0; i < 4; ++i) {
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData) return false;
        out[i] = static_cast<uint8_t>(c);
    }
    return true;
}

}  // namespace

int32_t FIReadBE16(FIReader *r) {
    uint16_t a, b;
    if (!ReadTwo(r, &a, &b)) return -1;
    return (a << 8) | b;
}

int32_t FIReadLE16(FIReader *r) {
    uint16_t a, b;
    if (!ReadTwo(r, &a, &b)) return -1;
    return (b << 8) | a;
}

int32_t FIReadBE32(FIReader *r, uint32_t *value) {
    uint8_t b[4];
    if (!ReadFour(r, b)) return -1;
    *value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    return 0;
}

int32_t FIReadLE32(FIReader *r, uint32_t *value) {
    uint8_t b[4];
    if (!ReadFour(r, b)) return -1;
    *value = (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
    return 0;
}

int32_t FISkipBytes(FIReader *r, uint16_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (FIGetByte(r) == kEndOfData) return -1;
    }
    return 0;
}
