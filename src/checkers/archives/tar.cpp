// A tape archive, recognised by its first 512-byte header block. The block is
// read raw from the host object into the scratch buffer, since the header is
// examined as a whole: octal fields, then the checksum over every byte.
#include "checkers/archives/tar.h"

#include "checkers/checkers.h"
#include "io/first_block.h"

namespace {

constexpr uint16_t kIdTar = 1807;

struct FieldSpan {
    uint16_t offset;
    int16_t length;
};
constexpr FieldSpan kNameStart = {0, 8};
constexpr FieldSpan kNumericFields[] = {
    {100, 8},   // mode
    {108, 8},   // owner id
    {116, 8},   // group id
    {124, 12},  // size
    {136, 12},  // modification time
};
constexpr FieldSpan kChecksum = {148, 8};
constexpr uint32_t kSpace = 0x20;  // the checksum is computed as if its own field held spaces

bool IsPadding(uint8_t c) { return c == 0 || c == ' '; }
bool IsOctalDigit(uint8_t c) { return c >= '0' && c <= '7'; }

bool ParseField(const uint8_t *block, FieldSpan span, uint32_t *value) {
    return FIParseOctalField(block + span.offset, span.length, value);
}

bool NumericFieldsAreOctal(const uint8_t *block) {
    uint32_t ignored = 0;
    for (FieldSpan span : kNumericFields)
        if (!ParseField(block, span, &ignored)) return false;
    return true;
}

// Writers disagree on whether bytes of 0x80 and above count as signed, so
// the block is summed both ways.
bool ChecksumMatches(const uint8_t *block, uint32_t checksum) {
    uint32_t unsignedSum = 0;
    int32_t signedSum = 0;
    for (uint16_t i = 0; i < kTarBlockSize; ++i) {
        unsignedSum += block[i];
        signedSum += static_cast<int8_t>(block[i]);
    }
    for (int16_t i = 0; i < kChecksum.length; ++i) {
        uint8_t c = block[kChecksum.offset + i];
        unsignedSum += kSpace - c;
        signedSum += static_cast<int32_t>(kSpace) - static_cast<int8_t>(c);
    }
    return unsignedSum == checksum || (signedSum >= 0 && static_cast<uint32_t>(signedSum) == checksum);
}

// Big-endian 16-bit words, the second byte of each taken signed, summed modulo 65536.
uint16_t WordSum(const uint8_t *block) {
    uint16_t sum = 0;
    for (uint16_t i = 0; i < kTarBlockSize; i += 2) {
        int32_t word = block[i] * 256 + static_cast<int8_t>(block[i + 1]);
        sum = static_cast<uint16_t>(sum + word);
    }
    return sum;
}

}  // namespace

bool FIParseOctalField(const uint8_t *field, int16_t length, uint32_t *value) {
    uint32_t v = 0;
    bool good = true;
    for (int16_t i = 0; i < length; ++i) {
        uint8_t c = field[i];
        if (IsPadding(c)) continue;
        if (!IsOctalDigit(c)) {
            good = false;
            break;
        }
        v = v * 8 + static_cast<uint32_t>(c - '0');
    }
    *value = v;
    return good;
}

bool FIIsTarHeaderBlock(const uint8_t *block) {
    if (!NumericFieldsAreOctal(block)) return false;
    uint32_t checksum = 0;
    if (ParseField(block, kChecksum, &checksum) && ChecksumMatches(block, checksum)) return true;
    // A block whose checksum does not hold may still be a header whose
    // words sum to zero, but not when its name and checksum both read as zero
    // (as in the all-zero end-of-archive block).
    uint32_t nameValue = 0;
    ParseField(block, kNameStart, &nameValue);
    if (nameValue == 0 && checksum == 0) return false;
    return WordSum(block) == 0;
}

uint16_t FICheckTarHeader(FIReader *r) {
    uint16_t got = 0;
    const uint8_t *block = FIRawFirstBlock(r, kTarBlockSize, &got);
    if (block == nullptr || got < kTarBlockSize) return 0;
    return FIIsTarHeaderBlock(block) ? kIdTar : 0;
}
