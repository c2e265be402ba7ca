/*
 * Builds the byte strings that test tables are written with and checks each case against its
 * expected ID. A case goes one of two ways: IdentifyBytes runs full identification under the
 * case's file name, while RunChecker calls a single checker on a fresh reader over a
 * CountingObject. The list overloads feed the single-case ones, and failures are non-fatal gtest
 * expectations, so one bad case does not stop the cases after it.
 */
#include "support/cases.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "support/counting_object.h"
#include "support/identify.h"

namespace fitest {

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    throw std::invalid_argument("not a hex digit in a test's bytes");
}

}  // namespace

Bytes Hex(std::string_view hex) {
    Bytes out;
    int value = 0;
    int digits = 0;
    for (char ch : hex) {
        // Spaces are skipped even inside a pair, so "4 D" gives the same byte as "4D": 4 * 16 + 13
        // = 77. Other separators, such as tabs, throw from HexDigit.
        if (ch == ' ') continue;
        value = value * 16 + HexDigit(ch);
        if (++digits == 2) {
            out.push_back(uint8_t(value));
            value = 0;
            digits = 0;
        }
    }
    if (digits != 0) throw std::invalid_argument("odd number of hex digits in a test's bytes");
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ByteList(std::initializer_list<int> values) {
    Bytes out;
    // Keeps the low 8 bits, so a negative char value still gives its byte: -1 becomes 0xFF.
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Repeat(const Bytes &part, size_t times) {
    Bytes out;
    out.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Fill(size_t count, uint8_t value) { return Bytes(count, value); }
Bytes LE16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes LE32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes BE16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes BE32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Doc &Doc::Put(size_t offset, const Bytes &bytes) {
    // Grows but never shrinks: 4 bytes put at offset 10 of an empty Doc make it 14 long, the first
    // 10 zero. Bytes already in the range are overwritten.
    if (bytes_.size() < offset + bytes.size()) bytes_.resize(offset + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(offset));
    return *this;
}

// gtest finds this by argument-dependent lookup and prints the name instead of dumping the bytes.
void PrintTo(const IdCase &c, std::ostream *os) { *os << c.name; }

std::string TestNameOf(std::string_view what) {
    std::string out;
    bool gap = false;
    for (char ch : what) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            // The underscore waits for the next kept character, so none leads or trails: "(MZ, no
            // PE)" gives "MZ_no_PE". Names differing only in punctuation come out equal, and gtest
            // needs them unique within a suite.
            if (gap && !out.empty()) out += '_';
            out += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out.empty() ? std::string("unnamed") : out;
}

std::string CaseName(const ::testing::TestParamInfo<IdCase> &info) { return TestNameOf(info.param.name); }

uint16_t RunChecker(Checker check, const Bytes &bytes, uint32_t *endPos) {
    CountingObject obj(bytes);
    FIReader *reader = FIReaderCreate(&obj.io);
    uint16_t id = check(reader);
    // The position has to be taken before the reader is freed.
    if (endPos != nullptr) *endPos = FIReaderTell(reader);
    FIReaderFree(reader);
    return id;
}

void ExpectIdentified(const IdCase &c) {
    EXPECT_EQ(IdentifyBytes(c.bytes, c.fileName), c.expected) << c.name << " (as " << c.fileName << ")";
}

void ExpectIdentified(const std::vector<IdCase> &cases) {
    for (const IdCase &c : cases) ExpectIdentified(c);
}

void ExpectIdentifiedWithin(const std::vector<IdCase> &cases, std::initializer_list<uint16_t> family) {
    for (const IdCase &c : cases) {
        if (c.expected != 0) {
            ExpectIdentified(c);
            continue;
        }
        uint16_t id = IdentifyBytes(c.bytes, c.fileName);
        // A zero case passes with whatever ID comes back, as long as it is not in the family.
        for (uint16_t mine : family) EXPECT_NE(id, mine) << c.name << " (as " << c.fileName << ")";
    }
}

void ExpectChecked(Checker check, const IdCase &c) { EXPECT_EQ(RunChecker(check, c.bytes), c.expected) << c.name; }

void ExpectChecked(Checker check, const std::vector<IdCase> &cases) {
    for (const IdCase &c : cases) ExpectChecked(check, c);
}

}  // namespace fitest
