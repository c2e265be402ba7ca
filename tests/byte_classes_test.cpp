// The search for bytes of classes with free bits, and their bits in a
// block, against a plain loop.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "io/byte_classes.h"
#include "support/lane_forms.h"

namespace {

// Classes with free bits: 0x0B and 0x2B in one, 0x0E and 0x0F in another,
// 0xAE alone. Every length past two blocks of either form (so that the
// search's last, overlapping block starts at every place), a member at
// every place, and bytes one bit away from a member, which must not be
// found.
constexpr FIByteClass kClasses[] = {{0x0B, 0x20}, {0x0E, 0x01}, {0xAE, 0x00}};

TEST(ByteClasses, FindsTheFirstByteOfAClassWhereAPlainLoopDoes) {
    const uint8_t members[] = {0x0B, 0x2B, 0x0E, 0x0F, 0xAE};
    const uint8_t nearMisses[] = {0x0A, 0x4B, 0x8B, 0x1E, 0x0C, 0x2E, 0xAF, 0x2E, 0xBE, 0xEE};
    for (uint8_t b : members) EXPECT_TRUE(FIInAnyByteClass(b, kClasses)) << int(b);
    for (uint8_t b : nearMisses) EXPECT_FALSE(FIInAnyByteClass(b, kClasses)) << int(b);
    // Every length up to a few turns of the widest blocks, and some around
    // 4096 with members near their start and their end.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 140; ++n) lengths.push_back(n);
    for (size_t n = 4090; n <= 4100; ++n) lengths.push_back(n);
    // The search in a buffer that ends with the bytes searched (so that a
    // sanitizer sees any read past them), and in one whose next byte is a
    // member, which must never be found.
    auto find = [](const std::vector<uint8_t> &v, size_t from, size_t n) {
        std::vector<uint8_t> exact(v.begin() + long(from), v.begin() + long(from + n));
        size_t inExact = FIFindInByteClasses<kClasses>(exact.data(), n);
        return inExact == FIFindInByteClasses<kClasses>(v.data() + from, n) ? inExact : SIZE_MAX;
    };
    fitest::InEachLaneForm([&](const char *form) {
        for (size_t n : lengths) {
            std::vector<uint8_t> v(n + 1);
            for (size_t i = 0; i < n; ++i) v[i] = nearMisses[i % sizeof nearMisses];
            v[n] = 0x0B;  // one byte past n that must never be seen
            EXPECT_EQ(find(v, 0, n), n) << form << " " << n;
            for (size_t at = 0; at < n; at = at == 140 && n > 280 ? n - 140 : at + 1) {
                std::vector<uint8_t> w = v;
                w[at] = members[(n + at) % sizeof members];
                if (at + 5 < n) w[at + 5] = members[at % sizeof members];
                ASSERT_EQ(find(w, 0, n), at) << form << " " << n << " " << at;
                ASSERT_EQ(find(w, at + 1, n - at - 1), at + 5 < n ? 4 : n - at - 1) << form << " " << n << " " << at;
            }
        }
    });
}

// Single bytes whose low four bits all differ, which the wide form looks
// up by those bits, and their near misses, which share them.
constexpr FIByteClass kSingles[] = {{0x0A, 0x00}, {0x2B, 0x00}, {0xAE, 0x00}};

// The bits of blocks against a plain loop: each member alone at each place
// of a block over near misses (so that every lane of every test and every
// bit of the mask is met), blocks of members and misses mixed, and each
// block found one class at a time with each length it can be cut to.
template <const auto &classes>
void ExpectBitsOfBlocksAsAPlainLoop(std::span<const uint8_t> members, std::span<const uint8_t> nearMisses) {
    constexpr size_t kBlock = kClassBitsBlock;
    for (uint8_t b : members) ASSERT_TRUE(FIInAnyByteClass(b, classes)) << int(b);
    for (uint8_t b : nearMisses) ASSERT_FALSE(FIInAnyByteClass(b, classes)) << int(b);
    auto plainBits = [](const std::vector<uint8_t> &v, size_t n) {
        uint64_t bits = 0;
        for (size_t i = 0; i < n; ++i)
            if (FIInAnyByteClass(v[i], classes)) bits |= uint64_t{1} << i;
        return bits;
    };
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t at = 0; at < kBlock; ++at)
        for (uint8_t b : members) {
            std::vector<uint8_t> v(kBlock);
            for (size_t i = 0; i < kBlock; ++i) v[i] = nearMisses[(i + at) % nearMisses.size()];
            v[at] = b;
            blocks.push_back(v);
        }
    for (uint8_t b : members) blocks.emplace_back(kBlock, b);  // all of one member
    uint32_t seed = 7;
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> v(kBlock);
        for (uint8_t &b : v) {
            seed = seed * 1103515245u + 12345u;
            b = (seed >> 16) % 3 == 0 ? members[(seed >> 20) % members.size()]
                                      : nearMisses[(seed >> 20) % nearMisses.size()];
        }
        blocks.push_back(v);
    }
    fitest::InEachLaneForm([&](const char *form) {
        for (const std::vector<uint8_t> &v : blocks) {
            ASSERT_EQ(FIByteClassBits<classes>(v.data()), plainBits(v, kBlock)) << form;
            for (size_t n = 0; n <= kBlock; ++n) {
                std::vector<uint8_t> exact(v.begin(), v.begin() + long(n));  // a sanitizer sees reads past n
                ASSERT_EQ(FIByteClassBitsByFinding<classes>(exact.data(), n), plainBits(v, n)) << form << " " << n;
            }
        }
    });
}

TEST(ByteClasses, BitsOfABlockAreThoseAPlainLoopSets) {
    {
        SCOPED_TRACE("classes with free bits");
        const uint8_t members[] = {0x0B, 0x2B, 0x0E, 0x0F, 0xAE};
        const uint8_t nearMisses[] = {0x0A, 0x4B, 0x8B, 0x1E, 0x0C, 0x2E, 0xAF, 0x2E, 0xBE, 0xEE};
        ExpectBitsOfBlocksAsAPlainLoop<kClasses>(members, nearMisses);
    }
    {
        SCOPED_TRACE("single bytes");
        const uint8_t members[] = {0x0A, 0x2B, 0xAE};
        const uint8_t nearMisses[] = {0x1A, 0x8A, 0x0B, 0xAB, 0x2A, 0x0E, 0xBE, 0x00, 0x0F, 0xFF, 0x2E, 0xAA};
        ExpectBitsOfBlocksAsAPlainLoop<kSingles>(members, nearMisses);
    }
}

}  // namespace
