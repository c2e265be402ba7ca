// The sixteen-at-a-time byte searches against a plain loop: every length
// around the lane width, the needle at every place, and bytes that differ
// from a needle only in the top bit (signed lanes would confuse them).
#include <gtest/gtest.h>

#include <vector>

#include "io/byte_scan.h"

namespace {

size_t PlainFind(const std::vector<uint8_t> &v, size_t n, const uint8_t (&needles)[3]) {
    for (size_t i = 0; i < n; ++i)
        for (uint8_t k : needles)
            if (v[i] == k) return i;
    return n;
}

TEST(ByteScan, FindsTheFirstNeedleWhereAPlainLoopDoes) {
    const uint8_t needles[] = {0x00, 0x2B, 0xAE};
    for (size_t n = 0; n <= 50; ++n) {
        std::vector<uint8_t> v(n + 1, 0x2E);  // one byte past n that must never be seen
        v[n] = 0x00;
        EXPECT_EQ(FIFindAnyOf(v.data(), n, needles), n) << n;
        for (size_t at = 0; at < n; ++at) {
            std::vector<uint8_t> w = v;
            w[at] = 0xAE;
            if (at + 3 < n) w[at + 3] = 0x2B;
            ASSERT_EQ(FIFindAnyOf(w.data(), n, needles), PlainFind(w, n, needles)) << n << " " << at;
            EXPECT_TRUE(FIContainsAnyOf(w.data(), n, needles));
            w[at] = 0xAE ^ 0x80;  // 0x2E: not a needle
            if (at + 3 < n) w[at + 3] = 0x2E;
            EXPECT_FALSE(FIContainsAnyOf(w.data(), n, needles)) << n << " " << at;
        }
    }
}

TEST(ByteScan, ByteAtLeastComparesUnsigned) {
    for (size_t n = 0; n <= 40; ++n)
        for (size_t at = 0; at < n; ++at)
            for (uint8_t floor : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xBC), uint8_t(0xFF)}) {
                std::vector<uint8_t> v(n, uint8_t(floor - 1));
                EXPECT_FALSE(FIContainsByteAtLeast(v.data(), n, floor));
                v[at] = floor;
                EXPECT_TRUE(FIContainsByteAtLeast(v.data(), n, floor)) << n << " " << at << " " << int(floor);
            }
    std::vector<uint8_t> empty;
    EXPECT_FALSE(FIContainsByteAtLeast(empty.data(), 0, 0));
    uint8_t one = 0;
    EXPECT_TRUE(FIContainsByteAtLeast(&one, 1, 0));
}

}  // namespace
