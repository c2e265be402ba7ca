// The byte code of signature programs, and constexpr builders that write it.
//
// A program is a byte string read left to right. A byte other than 0xFF is a
// literal that the next file byte must equal; 0xFF starts an escape made of a
// code byte and that code's operands. Multi-byte operands are little-endian
// and are stored as they stand (a literal 0xFF, by contrast, is written FF FF).
//
// The builders let a table line read like its description:
//     E(REWIND, T("GIF8"), EITHER(0x37, 0x39), ID(1503))
#pragma once

#include <cstddef>
#include <cstdint>

namespace fisig {

inline constexpr uint8_t kEscape = 0xFF;

enum Opcode : uint8_t {
    kSeek = 0x01,        // u32 offset: seek from the start
    kNot = 0x03,         // b: next byte must differ from b
    kRange = 0x04,       // n lo hi: n bytes, each in lo..hi
    kNotRange16 = 0x05,  // n, u16 lo, u16 hi: n little-endian words, each outside lo..hi
    kSkip = 0x06,        // n: skip n bytes
    kId = 0x08,          // u16 id: the program answers id
    kRewind = 0x0A,      // seek to 0
    kCheck = 0x0C,       // u16 id: the program answers what the checker for id answers
    kEither = 0x0D,      // a b: next byte is a or b
    kExt = 0x0E,         // n chars: the file-name extension goes on with these characters
    kSeekEnd = 0x0F,     // s32 offset: seek from the end
    kClsid = 0x10,       // 16 bytes: the object is a storage with this class ID
    kEnd = 0xE0,         // end of an entry
    kEndTable = 0xE1,    // end of the table
};

inline constexpr size_t kClassIdSize = 16;
inline constexpr size_t kExtensionSize = 3;

// The operands as stored: little-endian, read back by the interpreter and by
// the table's compile-time checks alike.
constexpr uint16_t OperandLe16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
constexpr uint32_t OperandLe32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Length of the escape instruction whose code is `code`, operands included.
// `program` points at the 0xFF; its n operand is consulted for EXT.
constexpr size_t EscapeLength(const uint8_t *program) {
    switch (program[1]) {
        case kEscape: case kRewind: case kEnd: case kEndTable: return 2;
        case kNot: case kSkip: return 3;
        case kId: case kCheck: case kEither: return 4;
        case kRange: return 5;
        case kSeek: case kSeekEnd: return 6;
        case kNotRange16: return 7;
        case kExt: return 3 + size_t{program[2]};
        case kClsid: return 2 + kClassIdSize;
        default: return 2;  // an escape without meaning does nothing
    }
}

// ---------------------------------------------------------------------------
// Builders

inline constexpr size_t kMaxCode = 128;

// A run of byte code: one instruction, or a run of literal bytes.
struct Code {
    uint8_t bytes[kMaxCode]{};
    size_t size = 0;

    constexpr Code() = default;
    constexpr void push(uint8_t b) {
        if (size >= kMaxCode) throw "byte code run too long";
        bytes[size++] = b;
    }
    constexpr void literal(uint8_t b) {
        push(b);
        if (b == kEscape) push(kEscape);
    }
    constexpr void le16(uint16_t v) { push(uint8_t(v)); push(uint8_t(v >> 8)); }
    constexpr void le32(uint32_t v) { le16(uint16_t(v)); le16(uint16_t(v >> 16)); }
};

constexpr Code Escape(Opcode op) {
    Code c;
    c.push(kEscape);
    c.push(op);
    return c;
}

constexpr int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    throw "not a hex digit";
}

// Literal bytes written in hex, separated by spaces: X("0D 0A 1A 00").
constexpr Code X(const char *hex) {
    Code c;
    for (size_t i = 0; hex[i] != '\0';) {
        if (hex[i] == ' ') { ++i; continue; }
        if (hex[i + 1] == '\0') throw "odd number of hex digits";
        c.literal(uint8_t(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
        i += 2;
    }
    return c;
}

// Literal characters: T("GIF8").
constexpr Code T(const char *text) {
    Code c;
    for (size_t i = 0; text[i] != '\0'; ++i) c.literal(uint8_t(text[i]));
    return c;
}

// n literal bytes of one value: REP(32, 0xFF).
constexpr Code REP(size_t n, uint8_t b) {
    Code c;
    for (size_t i = 0; i < n; ++i) c.literal(b);
    return c;
}

inline constexpr Code REWIND = Escape(kRewind);

constexpr Code SEEK(uint32_t offset) { Code c = Escape(kSeek); c.le32(offset); return c; }
constexpr Code SEEKEND(int32_t offset) { Code c = Escape(kSeekEnd); c.le32(uint32_t(offset)); return c; }
constexpr Code NOT(uint8_t b) { Code c = Escape(kNot); c.push(b); return c; }
constexpr Code SKIP(uint8_t n) { Code c = Escape(kSkip); c.push(n); return c; }
constexpr Code EITHER(uint8_t a, uint8_t b) { Code c = Escape(kEither); c.push(a); c.push(b); return c; }
constexpr Code ID(uint16_t id) { Code c = Escape(kId); c.le16(id); return c; }
constexpr Code CHECK(uint16_t id) { Code c = Escape(kCheck); c.le16(id); return c; }

constexpr Code RANGE(uint8_t n, uint8_t lo, uint8_t hi) {
    Code c = Escape(kRange);
    c.push(n); c.push(lo); c.push(hi);
    return c;
}

constexpr Code NOTRANGE16(uint8_t n, uint16_t lo, uint16_t hi) {
    Code c = Escape(kNotRange16);
    c.push(n); c.le16(lo); c.le16(hi);
    return c;
}

// The file-name extension, three upper-case characters: EXT("TGA").
constexpr Code EXT(const char (&ext)[kExtensionSize + 1]) {
    Code c = Escape(kExt);
    c.push(uint8_t(kExtensionSize));
    for (size_t i = 0; i < kExtensionSize; ++i) {
        if (ext[i] >= 'a' && ext[i] <= 'z') throw "EXT operands are upper case";
        c.push(uint8_t(ext[i]));
    }
    return c;
}

// A class ID in registry form, "{00020906-0000-0000-C000-000000000046}",
// stored in the binary layout: the first group as a little-endian 32-bit
// number, the next two as little-endian 16-bit numbers, the rest byte by byte.
constexpr Code CLSID(const char (&reg)[39]) {
    if (reg[0] != '{' || reg[9] != '-' || reg[14] != '-' || reg[19] != '-' || reg[24] != '-' ||
        reg[37] != '}') {
        throw "class ID not in registry form";
    }
    auto hexAt = [&](size_t pos, size_t digits) {
        uint32_t v = 0;
        for (size_t i = 0; i < digits; ++i) v = v * 16 + uint32_t(HexDigit(reg[pos + i]));
        return v;
    };
    Code c = Escape(kClsid);
    c.le32(hexAt(1, 8));
    c.le16(uint16_t(hexAt(10, 4)));
    c.le16(uint16_t(hexAt(15, 4)));
    c.push(uint8_t(hexAt(20, 2)));
    c.push(uint8_t(hexAt(22, 2)));
    for (size_t i = 0; i < 6; ++i) c.push(uint8_t(hexAt(25 + 2 * i, 2)));
    return c;
}

// ---------------------------------------------------------------------------
// Entries

inline constexpr size_t kMaxEntry = 128;

struct Entry {
    uint8_t bytes[kMaxEntry]{};
    size_t size = 0;
};

template <class... Codes>
constexpr Entry E(const Codes &...codes) {
    Entry e;
    auto append = [&](const Code &c) {
        for (size_t i = 0; i < c.size; ++i) {
            if (e.size >= kMaxEntry) throw "entry too long";
            e.bytes[e.size++] = c.bytes[i];
        }
    };
    (append(codes), ...);
    return e;
}

}  // namespace fisig
