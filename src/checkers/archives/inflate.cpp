/*
 * Turns a compressed bit stream into bytes in the caller's buffer, in one pass and without
 * allocating. A decoder object lives for one call and walks the blocks; a block is either copied
 * straight across or gets two Huffman codes that a shared symbol loop decodes with. The bit buffer
 * and the input position carry over from block to block, and the output written so far doubles as
 * the history that back references copy from. The first failure ends the run, because the bit
 * position is of no use after it.
 */
#include "checkers/archives/inflate.h"

#include <array>

namespace fizip {
namespace {

constexpr int kMaxCodeBits = 15;
constexpr size_t kLiteralCodes = 288, kDistanceCodes = 30, kLengthCodes = 19;
// The fixed code gives lengths to 288 symbols, but Codes refuses the last two, and a dynamic block
// may announce no more than 286.
constexpr size_t kMaxLiteralCount = 286, kMaxDistanceCount = 30;
constexpr uint16_t kEndOfBlock = 256, kFirstLengthSymbol = 257;

// Indexed by symbol less 257, as are the extra-bit counts: symbol 265 gives index 8, base 11 and
// one extra bit, so a length of 11 or 12.
constexpr uint16_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code-length code's lengths.
constexpr uint8_t kLengthOrder[kLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr int kNoSymbol = -1;

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Code {
    // count[0] gathers the symbols without a code; decoding starts at length 1 and does not look
    // at it.
    std::array<uint16_t, kMaxCodeBits + 1> count{};
    std::array<uint16_t, kLiteralCodes> symbol{};

    // False when the lengths ask for more codes than their bits can give.
    bool Build(const uint8_t *lengths, size_t n) {
        count.fill(0);
        for (size_t i = 0; i < n; ++i) ++count[lengths[i]];
        // left is the number of free codes at this length: it doubles with each added bit and
        // drops by the codes taken. Three codes of length 1 give 2 - 3 = -1 and are refused. Codes
        // left over at the end are accepted, and Decode answers kNoSymbol for them.
        int left = 1;
        for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
            left = left * 2 - count[size_t(bits)];
            if (left < 0) return false;
        }
        // Where each length's symbols begin. Lengths 2, 1, 3, 3 for symbols 0 to 3 give offsets 0,
        // 1, 2 for lengths 1, 2, 3, and the table 1, 0, 2, 3.
        std::array<uint16_t, kMaxCodeBits + 1> offset{};
        for (int bits = 1; bits < kMaxCodeBits; ++bits)
            offset[size_t(bits) + 1] = uint16_t(offset[size_t(bits)] + count[size_t(bits)]);
        for (size_t i = 0; i < n; ++i)
            if (lengths[i] != 0) symbol[offset[lengths[i]]++] = uint16_t(i);
        return true;
    }
};

// Good for a single Run, since nothing rewinds the positions. It keeps only views, so the caller's
// buffers must outlive it.
class Decoder {
public:
    Decoder(std::span<const uint8_t> in, std::span<uint8_t> out) : in_(in), out_(out) {}

    Inflated Run() {
        bool last = false;
        while (!last) {
            int final = Bits(1), type = Bits(2);
            if (final < 0 || type < 0) return Stop(InflateEnd::kDamaged);
            last = final == 1;
            InflateEnd end = InflateEnd::kDamaged;
            switch (type) {
                case 0: end = Stored(); break;
                case 1: end = Fixed(); break;
                case 2: end = Dynamic(); break;
                default: break;  // type 3 is reserved
            }
            if (end != InflateEnd::kFinished) return Stop(end);
        }
        return Stop(InflateEnd::kFinished);
    }

private:
    Inflated Stop(InflateEnd end) const { return {written_, end}; }

    // The next n bits, first bit lowest; -1 when the input runs out.
    int Bits(int n) {
        uint32_t value = bitBuffer_;
        // Bytes are fetched only as needed, so fewer than 8 bits stay behind after a call. The
        // largest request, 13 bits, thus needs at most 20 of the buffer's 32.
        while (bitCount_ < n) {
            // The position and bit count may already have moved here, so a caller must stop on -1
            // and not try again.
            if (inAt_ >= in_.size()) return -1;
            value |= uint32_t(in_[inAt_++]) << bitCount_;
            bitCount_ += 8;
        }
        bitBuffer_ = value >> n;
        bitCount_ -= n;
        return int(value & ((1u << n) - 1));
    }

    // One symbol, its code read bit by bit; kNoSymbol for a code not in use
    // or input that ran out.
    int Decode(const Code &code) {
        // first is the lowest code of the current length, index the place of its symbol. With
        // lengths 2, 1, 3, 3 the bits 110 pass length 1 (first becomes 2, index 1) and length 2
        // (first 6, index 2), then match at length 3 as symbol[2 + 0], which is 2.
        int bits = 0, first = 0, index = 0;
        for (int length = 1; length <= kMaxCodeBits; ++length) {
            int bit = Bits(1);
            if (bit < 0) return kNoSymbol;
            bits |= bit;
            int count = code.count[size_t(length)];
            if (bits - count < first) return code.symbol[size_t(index + (bits - first))];
            index += count;
            first = (first + count) << 1;
            bits <<= 1;
        }
        return kNoSymbol;
    }

    // False once the output is full.
    bool Put(uint8_t byte) {
        // Full is reported only when a further byte comes, so data that fills the output exactly
        // can still end as finished.
        if (written_ >= out_.size()) return false;
        out_[written_++] = byte;
        return true;
    }

    InflateEnd Stored() {
        // At most 7 bits wait here, all from the byte fetched last, so no whole byte is lost.
        bitBuffer_ = 0;
        bitCount_ = 0;  // to the byte boundary
        if (in_.size() - inAt_ < 4) return InflateEnd::kDamaged;
        uint16_t length = uint16_t(in_[inAt_] | (in_[inAt_ + 1] << 8));
        uint16_t complement = uint16_t(in_[inAt_ + 2] | (in_[inAt_ + 3] << 8));
        inAt_ += 4;
        // The length comes twice, the second time with its bits inverted: 5 is followed by 0xFFFA.
        if (uint16_t(~complement) != length) return InflateEnd::kDamaged;
        for (uint16_t i = 0; i < length; ++i) {
            if (inAt_ >= in_.size()) return InflateEnd::kDamaged;
            if (!Put(in_[inAt_++])) return InflateEnd::kFull;
        }
        return InflateEnd::kFinished;
    }

    InflateEnd Codes(const Code &literals, const Code &distances) {
        for (;;) {
            int symbol = Decode(literals);
            if (symbol < 0) return InflateEnd::kDamaged;
            if (symbol < kEndOfBlock) {
                if (!Put(uint8_t(symbol))) return InflateEnd::kFull;
                continue;
            }
            if (symbol == kEndOfBlock) return InflateEnd::kFinished;
            size_t lengthCode = size_t(symbol - kFirstLengthSymbol);
            // Symbols 286 and 287 of the fixed code land on indexes 29 and 30, past the table.
            if (lengthCode >= std::size(kLengthBase)) return InflateEnd::kDamaged;
            int extra = Bits(kLengthExtra[lengthCode]);
            int distanceCode = Decode(distances);
            if (extra < 0 || distanceCode < 0 || size_t(distanceCode) >= kDistanceCodes) return InflateEnd::kDamaged;
            int distanceExtra = Bits(kDistanceExtra[distanceCode]);
            if (distanceExtra < 0) return InflateEnd::kDamaged;
            size_t length = size_t(kLengthBase[lengthCode] + extra);
            size_t distance = size_t(kDistanceBase[distanceCode] + distanceExtra);
            if (distance > written_) return InflateEnd::kDamaged;  // before the data's start
            // The source may overlap the bytes being written, so the copy must go byte by byte:
            // distance 1 repeats the last byte length times. written_ grows with each Put, which
            // moves the source along too.
            for (size_t i = 0; i < length; ++i)
                if (!Put(out_[written_ - distance])) return InflateEnd::kFull;
        }
    }

    InflateEnd Fixed() {
        // Built on first use and shared by later calls. The distance code takes 30 of the 32
        // five-bit patterns; the other two decode to kNoSymbol.
        static const auto tables = [] {
            std::array<Code, 2> codes{};
            uint8_t lengths[kLiteralCodes];
            size_t i = 0;
            for (; i < 144; ++i) lengths[i] = 8;
            for (; i < 256; ++i) lengths[i] = 9;
            for (; i < 280; ++i) lengths[i] = 7;
            for (; i < kLiteralCodes; ++i) lengths[i] = 8;
            codes[0].Build(lengths, kLiteralCodes);
            for (i = 0; i < kDistanceCodes; ++i) lengths[i] = 5;
            codes[1].Build(lengths, kDistanceCodes);
            return codes;
        }();
        return Codes(tables[0], tables[1]);
    }

    InflateEnd Dynamic() {
        int literalCount = Bits(5), distanceCount = Bits(5), lengthCount = Bits(4);
        if (literalCount < 0 || distanceCount < 0 || lengthCount < 0) return InflateEnd::kDamaged;
        size_t literals = size_t(literalCount) + 257, distances = size_t(distanceCount) + 1;
        if (literals > kMaxLiteralCount || distances > kMaxDistanceCount) return InflateEnd::kDamaged;
        // Holds the 19 code-length lengths first, then is overwritten from the start. At least 257
        // + 1 entries follow, so none of the first set is left over.
        uint8_t lengths[kMaxLiteralCount + kMaxDistanceCount] = {};
        for (size_t i = 0; i < size_t(lengthCount) + 4; ++i) {
            int bits = Bits(3);
            if (bits < 0) return InflateEnd::kDamaged;
            lengths[kLengthOrder[i]] = uint8_t(bits);
        }
        Code lengthCode;
        if (!lengthCode.Build(lengths, kLengthCodes)) return InflateEnd::kDamaged;
        // Literal and distance lengths form one run, and a repeat may cross from one to the other,
        // so they are split only when the codes are built.
        size_t total = literals + distances;
        for (size_t at = 0; at < total;) {
            int symbol = Decode(lengthCode);
            if (symbol < 0) return InflateEnd::kDamaged;
            if (symbol < 16) {
                lengths[at++] = uint8_t(symbol);
                continue;
            }
            // 16 repeats the last length 3..6 times, 17 and 18 give 3..10 and
            // 11..138 zeros.
            uint8_t repeated = 0;
            int extra = 0, times = 0;
            if (symbol == 16) {
                if (at == 0) return InflateEnd::kDamaged;
                repeated = lengths[at - 1];
                extra = Bits(2);
                times = extra + 3;
            } else if (symbol == 17) {
                extra = Bits(3);
                times = extra + 3;
            } else {
                extra = Bits(7);
                times = extra + 11;
            }
            if (extra < 0 || at + size_t(times) > total) return InflateEnd::kDamaged;
            for (int k = 0; k < times; ++k) lengths[at++] = repeated;
        }
        // Without a code for this symbol the block could never end properly.
        if (lengths[kEndOfBlock] == 0) return InflateEnd::kDamaged;
        Code literalCode, distanceCode;
        if (!literalCode.Build(lengths, literals) || !distanceCode.Build(lengths + literals, distances))
            return InflateEnd::kDamaged;
        return Codes(literalCode, distanceCode);
    }

    std::span<const uint8_t> in_;
    std::span<uint8_t> out_;
    size_t inAt_ = 0, written_ = 0;
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

}  // namespace

Inflated Inflate(std::span<const uint8_t> in, std::span<uint8_t> out) { return Decoder(in, out).Run(); }

}  // namespace fizip
