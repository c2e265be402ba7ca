// The sixteen-at-a-time byte searches against a plain loop: every length
// around the lane width, the needle at every place, and bytes that differ
// from a needle only in the top bit (signed lanes would confuse them).
#include <gtest/gtest.h>

#include <vector>

#include "io/byte_classes.h"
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

// Classes with free bits: 0x0B and 0x2B in one, 0x0E and 0x0F in another,
// 0xAE alone. Every length past two blocks (so that the search's last,
// overlapping block starts at every place), a member at every place, and
// bytes one bit away from a member, which must not be found.
constexpr FIByteClass kClasses[] = {{0x0B, 0x20}, {0x0E, 0x01}, {0xAE, 0x00}};

TEST(ByteScan, FindsTheFirstByteOfAClassWhereAPlainLoopDoes) {
    const uint8_t members[] = {0x0B, 0x2B, 0x0E, 0x0F, 0xAE};
    const uint8_t nearMisses[] = {0x0A, 0x4B, 0x8B, 0x1E, 0x0C, 0x2E, 0xAF, 0x2E, 0xBE, 0xEE};
    for (uint8_t b : members) EXPECT_TRUE(FIInAnyByteClass(b, kClasses)) << int(b);
    for (uint8_t b : nearMisses) EXPECT_FALSE(FIInAnyByteClass(b, kClasses)) << int(b);
    for (size_t n = 0; n <= 70; ++n) {
        std::vector<uint8_t> v(n + 1);
        for (size_t i = 0; i < n; ++i) v[i] = nearMisses[i % sizeof nearMisses];
        v[n] = 0x0B;  // one byte past n that must never be seen
        EXPECT_EQ(FIFindInByteClasses<kClasses>(v.data(), n), n) << n;
        for (size_t at = 0; at < n; ++at) {
            std::vector<uint8_t> w = v;
            w[at] = members[(n + at) % sizeof members];
            if (at + 5 < n) w[at + 5] = members[at % sizeof members];
            ASSERT_EQ(FIFindInByteClasses<kClasses>(w.data(), n), at) << n << " " << at;
            ASSERT_EQ(FIFindInByteClasses<kClasses>(w.data() + at + 1, n - at - 1), at + 5 < n ? 4 : n - at - 1)
                << n << " " << at;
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
