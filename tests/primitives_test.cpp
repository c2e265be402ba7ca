#include <gtest/gtest.h>

#include "io/positioned.h"
#include "io/primitives.h"
#include "io/white_space.h"
#include "support/counting_object.h"

using fitest::CountingObject;

namespace {

struct Over {
    CountingObject obj;
    FIReader *r;
    explicit Over(std::vector<uint8_t> bytes) : obj(std::move(bytes)), r(FIReaderCreate(&obj.io)) {}
    ~Over() { FIReaderFree(r); }
};

TEST(Primitives, SixteenBitBothOrders) {
    Over a({0x12, 0x34}), b({0x12, 0x34}), c({0xFF, 0xFF}), d({0xFF, 0xFF});
    EXPECT_EQ(FIReadBE16(a.r), 0x1234);
    EXPECT_EQ(FIReadLE16(b.r), 0x3412);
    EXPECT_EQ(FIReadBE16(c.r), 65535);  // distinct from the failure value
    EXPECT_EQ(FIReadLE16(d.r), 65535);
}

TEST(Primitives, SixteenBitOverOneByteFailsAfterTwoReads) {
    Over a({0x12});
    int before = a.obj.reads;
    EXPECT_EQ(FIReadBE16(a.r), -1);
    EXPECT_EQ(a.obj.reads, before + 2);  // the window fill, then the read that found the end
    Over b({0x12});
    EXPECT_EQ(FIReadLE16(b.r), -1);
    EXPECT_EQ(FIGetByte(b.r), kEndOfData);
}

TEST(Primitives, ThirtyTwoBitBothOrdersAndShortData) {
    Over a({1, 2, 3, 4}), b({1, 2, 3, 4}), c({1, 2, 3}), d({1, 2, 3});
    uint32_t v = 0;
    EXPECT_EQ(FIReadBE32(a.r, &v), 0);
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_EQ(FIReadLE32(b.r, &v), 0);
    EXPECT_EQ(v, 0x04030201u);
    v = 0xABCD;
    EXPECT_EQ(FIReadBE32(c.r, &v), -1);
    EXPECT_EQ(FIReadLE32(d.r, &v), -1);
    EXPECT_EQ(v, 0xABCDu);
}

TEST(Primitives, SkipBytes) {
    Over a({1, 2, 3, 4, 5}), b({1, 2, 3, 4});
    EXPECT_EQ(FISkipBytes(a.r, 5), 0);
    EXPECT_EQ(FISkipBytes(b.r, 5), -1);
    EXPECT_EQ(FISkipBytes(b.r, 0), 0);
}

// Offsets worked out in 64 bits are refused, not wrapped, when a reader
// position cannot hold them.
TEST(Primitives, SeekToRefusesOffsetsOutsideAPosition) {
    Over a({1, 2, 3, 4, 5});
    EXPECT_TRUE(fiio::SeekTo(a.r, 3));
    EXPECT_EQ(FIGetByte(a.r), 4);
    EXPECT_FALSE(fiio::SeekTo(a.r, -1));
    EXPECT_FALSE(fiio::SeekTo(a.r, int64_t{1} << 32));   // would wrap to 0
    EXPECT_FALSE(fiio::SeekTo(a.r, (int64_t{1} << 32) + 3));
    EXPECT_EQ(FIReaderTell(a.r), 4u);   // the refused seeks left the reader where it stood
}

TEST(Primitives, WhiteSpaceIsSpaceTabCrAndLfOnly) {
    for (uint16_t c = 0; c <= kEndOfData; ++c) {
        bool expected = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        EXPECT_EQ(fiio::IsWhiteSpace(c), expected) << c;
        if (c == kEndOfData) break;
    }
}

}  // namespace
