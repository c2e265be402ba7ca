// Passing over bytes in the reader's window in one step must leave the
// reader as reading them one by one does: two readers over the same file,
// one skipping and one reading, are compared after every step, over a
// plain reader and over one whose window is the identification's head,
// with runs that end at a stop, at the step's limit and at the window's end.
#include <gtest/gtest.h>

#include <vector>

#include "io/reader.h"
#include "io/window_skip.h"
#include "support/counting_object.h"
#include "support/identification.h"

namespace {

constexpr FIByteClass kStops[] = {{0xBC, 0x03}, {0xC0, 0x3F}};  // 0xBC and up

bool IsStop(uint8_t b) { return b >= 0xBC; }

std::vector<uint8_t> File(uint32_t seed) {
    std::vector<uint8_t> bytes(7000);
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // Runs of every length up to past a window, each closed by a stop.
    for (size_t i = 0; i < bytes.size();) {
        size_t run = next() % 8 == 0 ? next() % 2600 : next() % 40;
        for (size_t k = 0; k < run && i < bytes.size(); ++k) bytes[i++] = uint8_t(next() % 0xBC);
        if (i < bytes.size()) bytes[i++] = uint8_t(0xBC + next() % 0x44);
    }
    return bytes;
}

void ExpectSameReader(FIReader *skipped, FIReader *read, const char *what, size_t step) {
    ASSERT_EQ(FIReaderTell(skipped), FIReaderTell(read)) << what << ", step " << step;
    ASSERT_EQ(skipped->bytesLeft, read->bytesLeft) << what << ", step " << step;
    ASSERT_EQ(skipped->cursor - skipped->base, read->cursor - read->base) << what << ", step " << step;
}

void CompareWalks(FIReader *skipped, FIReader *read, const std::vector<uint8_t> &bytes, const char *what) {
    uint32_t seed = 5;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    int windowEnds = 0, limits = 0;
    for (size_t step = 0;; ++step) {
        uint16_t most = uint16_t(next() % 3 == 0 ? next() % 50 : 3072);
        int16_t left = skipped->bytesLeft;
        uint32_t at = FIReaderTell(skipped);
        // What reading byte by byte passes over: bytes of the window before a stop, at most `most`.
        uint16_t expected = 0;
        while (expected < most && expected < left && !IsStop(bytes[at + expected])) ++expected;
        uint16_t passed = FISkipInWindowUntil<kStops>(skipped, most);
        ASSERT_EQ(passed, expected) << what << ", step " << step << " at " << at;
        windowEnds += passed != 0 && passed == left;
        limits += passed != 0 && passed == most;
        for (uint16_t k = 0; k < passed; ++k) FIGetByte(read);
        ExpectSameReader(skipped, read, what, step);
        uint16_t a = FIGetByte(skipped), b = FIGetByte(read);
        ASSERT_EQ(a, b) << what << ", step " << step;
        ExpectSameReader(skipped, read, what, step);
        if (a == kEndOfData) break;
    }
    EXPECT_GT(windowEnds, 0) << what;
    EXPECT_GT(limits, 0) << what;
}

TEST(WindowSkip, PassesOverBytesAsReadingThemOneByOneDoes) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::vector<uint8_t> bytes = File(seed);
        {
            fitest::CountingObject a(bytes), b(bytes);
            FIReader *skipped = FIReaderCreate(&a.io), *read = FIReaderCreate(&b.io);
            CompareWalks(skipped, read, bytes, "plain reader");
            FIReaderFree(skipped);
            FIReaderFree(read);
        }
        fitest::CountingObject a(bytes), b(bytes);
        fitest::InIdentification skipped(&a.io), read(&b.io);
        CompareWalks(skipped.reader(), read.reader(), bytes, "reader over the head");
    }
}

}  // namespace
