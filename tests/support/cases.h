// The one way checker tests state their cases: a name that says what the
// case shows, the bytes, the file name they are identified under and the ID
// expected; run end to end through FIIdHandle over a memory object, or
// through one checker alone. Beside it, the byte builders the tables are
// written with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "io/reader.h"

namespace fitest {

using Bytes = std::vector<uint8_t>;

// --- byte builders -------------------------------------------------------------

Bytes Text(std::string_view text);
// Pairs of hex digits, spaces between them ignored: Hex("4D 5A 90 00").
Bytes Hex(std::string_view hex);
Bytes Cat(std::initializer_list<Bytes> parts);
// Bytes given as numbers and characters: ByteList({0xC7, 'a', 0xC7}).
Bytes ByteList(std::initializer_list<int> values);
// Two byte strings one after the other (bring in with using fitest::operator+).
Bytes operator+(Bytes a, const Bytes &b);
Bytes Repeat(const Bytes &part, size_t times);
Bytes Fill(size_t count, uint8_t value);
Bytes LE16(uint16_t v);
Bytes LE32(uint32_t v);
Bytes BE16(uint16_t v);
Bytes BE32(uint32_t v);

// A file under construction: bytes placed at offsets, zero-filled between.
class Doc {
public:
    explicit Doc(size_t size = 0, uint8_t fill = 0) : bytes_(size, fill) {}

    Doc &Put(size_t offset, std::initializer_list<uint8_t> bytes) { return Put(offset, Bytes(bytes)); }
    Doc &Put(size_t offset, const std::string &text) { return Put(offset, Bytes(text.begin(), text.end())); }
    Doc &Put(size_t offset, const Bytes &bytes);
    Doc &LE16(size_t offset, uint16_t v) { return Put(offset, {uint8_t(v), uint8_t(v >> 8)}); }
    Doc &BE16(size_t offset, uint16_t v) { return Put(offset, {uint8_t(v >> 8), uint8_t(v)}); }
    Doc &Append(const std::string &text) { return Put(bytes_.size(), text); }
    Doc &Resize(size_t size, uint8_t fill = 0) {
        bytes_.resize(size, fill);
        return *this;
    }
    uint16_t LE16At(size_t offset) const { return uint16_t(bytes_[offset] | (bytes_[offset + 1] << 8)); }
    size_t size() const { return bytes_.size(); }
    operator Bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// --- cases ---------------------------------------------------------------------

inline constexpr const char *kDefaultFileName = "file.bin";

struct IdCase {
    std::string name;  // what the case shows
    Bytes bytes;
    uint16_t expected;
    std::string fileName = kDefaultFileName;
};

void PrintTo(const IdCase &c, std::ostream *os);

// A gtest name for a parameterised case, from its name: letters and digits
// kept, every run of anything else one underscore.
std::string CaseName(const ::testing::TestParamInfo<IdCase> &info);
std::string TestNameOf(std::string_view what);

using Checker = uint16_t (*)(FIReader *reader);

// The answer of one checker over the bytes, from a fresh reader; the
// reader's position after it in *endPos when asked.
uint16_t RunChecker(Checker check, const Bytes &bytes, uint32_t *endPos = nullptr);

// The case end to end: FIIdHandle over a memory object named by the case.
void ExpectIdentified(const IdCase &c);
void ExpectIdentified(const std::vector<IdCase> &cases);
// The same, where a case that expects 0 (its checker refuses) may be
// claimed by some other entry, but by none of `family`.
void ExpectIdentifiedWithin(const std::vector<IdCase> &cases, std::initializer_list<uint16_t> family);
// The case through `check` alone.
void ExpectChecked(Checker check, const IdCase &c);
void ExpectChecked(Checker check, const std::vector<IdCase> &cases);

}  // namespace fitest
