// The buffered reader against an object that counts host calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>

#include "io/read_at.h"
#include "io/reader.h"
#include "support/counting_object.h"
#include "support/identification.h"

using fitest::CountingObject;

namespace {

std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 256);
    return v;
}

struct ReaderFixture {
    CountingObject obj;
    FIReader *r;
    explicit ReaderFixture(size_t size) : obj(Sequence(size)), r(FIReaderCreate(&obj.io)) {}
    ~ReaderFixture() { FIReaderFree(r); }
};

// A reader of a host of its own and a reader within an identification over
// another host of the same bytes, to be driven alike by Next's choices.
struct ReadersAlike {
    ReadersAlike(size_t size, uint32_t seed)
        : plain(Sequence(size)), inHead(Sequence(size)), reader(FIReaderCreate(&plain.io)), id(&inHead.io), seed_(seed) {}
    ~ReadersAlike() { FIReaderFree(reader); }
    ReadersAlike(const ReadersAlike &) = delete;
    ReadersAlike &operator=(const ReadersAlike &) = delete;

    FIReader *Plain() { return reader; }
    FIReader *InHead() { return id.reader(); }
    uint32_t Next() { return seed_ = seed_ * 1103515245u + 12345u, seed_ >> 8; }

    CountingObject plain, inHead;

private:
    FIReader *reader;
    fitest::InIdentification id;
    uint32_t seed_;
};

TEST(Reader, CreateTouchesNothingAndFirstReadComesFromPositionZero) {
    ReaderFixture f(3000);
    f.obj.pos = 500;  // the host object stands elsewhere
    ASSERT_EQ(f.obj.HostCalls(), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[0]);
    EXPECT_EQ(f.obj.reads, 1);
    EXPECT_EQ(f.obj.seeks, 1);  // the refill saw the host at 500 and moved it
}

TEST(Reader, SequentialReadRefillsOncePerWindowThenSticksAtEnd) {
    ReaderFixture f(3000);
    for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(FIGetByte(f.r), f.obj.data[i]) << i;
    EXPECT_EQ(f.obj.reads, 2);  // 2048 + 952
    EXPECT_EQ(f.obj.seeks, 0);  // the host was already where each window starts
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    EXPECT_EQ(f.obj.bytesRead, 3000u);
}

TEST(Reader, EmptyFileIsEndOfDataAndSeekToZeroStillSucceeds) {
    ReaderFixture f(0);
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    EXPECT_EQ(FIReaderSeek(f.r, 0, IOSEEK_SET), 0);
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
}

TEST(Reader, SeeksInsideTheWindowMakeNoHostCall) {
    ReaderFixture f(3000);
    for (int i = 0; i < 10; ++i) FIGetByte(f.r);
    f.obj.ResetCounts();
    EXPECT_EQ(FIReaderSeek(f.r, 3, IOSEEK_SET), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[3]);
    EXPECT_EQ(FIReaderSeek(f.r, uint32_t(-2), IOSEEK_CUR), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2]);
    EXPECT_EQ(FIReaderSeek(f.r, 2047, IOSEEK_SET), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2047]);
    EXPECT_EQ(f.obj.HostCalls(), 0);
}

TEST(Reader, SeekJustPastTheWindowGoesToTheHost) {
    ReaderFixture f(3000);
    FIGetByte(f.r);
    f.obj.ResetCounts();
    EXPECT_EQ(FIReaderSeek(f.r, 2048, IOSEEK_SET), 0);
    EXPECT_EQ(f.obj.seeks, 1);
    EXPECT_EQ(FIReaderTell(f.r), 2048u);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2048]);
    EXPECT_EQ(f.obj.reads, 1);
}

TEST(Reader, SeekFromEndGivesTheSize) {
    ReaderFixture f(3000);
    EXPECT_EQ(FIReaderSeek(f.r, 0, IOSEEK_END), 0);
    EXPECT_EQ(FIReaderTell(f.r), 3000u);
    EXPECT_EQ(FIReaderSeek(f.r, uint32_t(-1), IOSEEK_END), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2999]);
}

TEST(Reader, SeekEndTheHostRefusesLeavesTheReaderAsItWas) {
    ReaderFixture f(100);
    for (int i = 0; i < 5; ++i) FIGetByte(f.r);
    EXPECT_EQ(FIReaderSeek(f.r, uint32_t(-1000), IOSEEK_END), -1);
    EXPECT_EQ(FIReaderTell(f.r), 5u);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[5]);
}

TEST(Reader, UnknownSeekModeActsAsFromStart) {
    ReaderFixture f(100);
    FIGetByte(f.r);
    EXPECT_EQ(FIReaderSeek(f.r, 40, 7), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[40]);
}

TEST(Reader, EndOfDataIsStickyUntilASeek) {
    ReaderFixture f(10);
    for (int i = 0; i < 10; ++i) FIGetByte(f.r);
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(FIGetByte(f.r), kEndOfData);  // bytesLeft never wraps
    EXPECT_EQ(FIReaderSeek(f.r, 9, IOSEEK_SET), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[9]);
}

TEST(Reader, UngetReturnsTheSameByteAlsoAtAWindowEdge) {
    ReaderFixture f(3000);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[0]);
    FIUngetByte(f.r);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[0]);
    ASSERT_EQ(FIReaderSeek(f.r, 2047, IOSEEK_SET), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2047]);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2048]);  // first byte of a fresh window
    FIUngetByte(f.r);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2048]);
    EXPECT_EQ(FIReaderTell(f.r), 2049u);
}

TEST(Reader, UngetAfterEndOfDataTriesTheRefillAgain) {
    ReaderFixture f(1);
    FIGetByte(f.r);
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    FIUngetByte(f.r);
    int before = f.obj.reads;
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    EXPECT_EQ(f.obj.reads, before + 1);
}

TEST(Reader, RefillRepositionsAHostMovedByRawReads) {
    ReaderFixture f(100);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[0]);
    uint16_t got = 0;
    ASSERT_EQ(FIRawSeek(&f.obj.io, 0, IOSEEK_SET), 0);
    EXPECT_EQ(FIRawRead(&f.obj.io, FIScratch, 4096, &got), 0);
    EXPECT_EQ(got, 100);
    ASSERT_EQ(FIReaderSeek(f.r, 4000, IOSEEK_SET), 0);  // outside: next read refills at 4000
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    ASSERT_EQ(FIReaderSeek(f.r, 50, IOSEEK_SET), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[50]);
}

TEST(Reader, FailedHostReadCountsAsEndOfData) {
    ReaderFixture f(100);
    f.obj.failReads = true;
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    uint16_t got = 7;
    EXPECT_EQ(FIRawRead(&f.obj.io, FIScratch, 10, &got), -1);
    EXPECT_EQ(got, 0);
}

TEST(Reader, FreeHandsBackTheObjectWithoutTouchingIt) {
    CountingObject obj(Sequence(10));
    FIReader *r = FIReaderCreate(&obj.io);
    FIGetByte(r);
    obj.ResetCounts();
    EXPECT_EQ(FIReaderFree(r), &obj.io);
    EXPECT_EQ(obj.HostCalls() + obj.closes, 0);
}

// The reader is one zero-filled block. A block just freed after
// being filled is what a plain allocation would most likely hand back.
TEST(Reader, BlockIsZeroFilled) {
    for (int round = 0; round < 4; ++round) {
        void *used = std::malloc(sizeof(FIReader));
        ASSERT_NE(used, nullptr);
        std::memset(used, 0xA5, sizeof(FIReader));
        std::free(used);
        CountingObject obj(Sequence(10));
        FIReader *r = FIReaderCreate(&obj.io);
        ASSERT_NE(r, nullptr);
        for (uint32_t i = 0; i < kReaderWindowSize; ++i) ASSERT_EQ(r->window[i], 0) << "byte " << i;
        EXPECT_EQ(r->bytesLeft, 0);
        EXPECT_EQ(r->windowLen, 0u);
        EXPECT_EQ(r->windowPos, 0u);
        FIReaderFree(r);
    }
}

// Spine deviation 2: a refill that cannot put the host at the window's start
// is end of data, not the bytes of wherever the host stands.
TEST(Reader, RefillThatCannotPositionTheHostIsEndOfData) {
    ReaderFixture f(3000);
    f.obj.failSetSeeks = true;
    EXPECT_EQ(FIReaderSeek(f.r, 2500, IOSEEK_SET), -1);  // the host stays at 0
    EXPECT_EQ(FIGetByte(f.r), kEndOfData);
    EXPECT_EQ(f.obj.reads, 0);
    f.obj.failSetSeeks = false;
    ASSERT_EQ(FIReaderSeek(f.r, 2500, IOSEEK_SET), 0);
    EXPECT_EQ(FIGetByte(f.r), f.obj.data[2500]);
}

// A reader within an identification reads windows that the head holds in
// place; byte for byte, position for position and seek for seek it must
// behave as a reader of the host alone, across window and head ends, the
// end of the file, push-back and every seek mode.
TEST(Reader, InTheHeadBehavesAsOverTheHost) {
    for (size_t size : {size_t(0), size_t(1), size_t(2047), size_t(2048), size_t(5000), size_t(12304), size_t(20000)}) {
        ReadersAlike readers(size, uint32_t(size) + 1);
        FIReader *plain = readers.Plain(), *inHead = readers.InHead();
        auto next = [&] { return readers.Next(); };
        for (int step = 0; step < 4000; ++step) {
            uint32_t op = next() % 10;
            if (op < 6) {
                ASSERT_EQ(FIGetByte(inHead), FIGetByte(plain)) << "size " << size << ", step " << step;
            } else if (op == 6) {
                uint16_t a = FIGetByte(inHead), b = FIGetByte(plain);
                ASSERT_EQ(a, b);
                FIUngetByte(inHead);
                FIUngetByte(plain);
            } else {
                uint16_t mode = uint16_t(op - 7);  // set, current, end
                uint32_t offset = mode == IOSEEK_SET ? next() % uint32_t(size + 3000)
                                                     : uint32_t(int32_t(next() % 6000) - 3000);
                if (mode == IOSEEK_END) offset = uint32_t(-int32_t(next() % uint32_t(size + 2)));
                ASSERT_EQ(FIReaderSeek(inHead, offset, mode), FIReaderSeek(plain, offset, mode))
                    << "size " << size << ", step " << step;
            }
            ASSERT_EQ(FIReaderTell(inHead), FIReaderTell(plain)) << "size " << size << ", step " << step;
        }
    }
}

// A few bytes read alone must be what FIReadAt reads, and leave the reader
// where it leaves it (a short file included, where FIReadAt stands one past
// the end having found no byte there), within an identification and
// outside one, whatever the window and the head hold at the time.
TEST(Reader, FewBytesAtAPlaceReadAsFIReadAtDoes) {
    for (size_t size : {size_t(0), size_t(3), size_t(2050), size_t(5000), size_t(12304), size_t(20000)}) {
        fitest::CountingObject plainObj(Sequence(size)), headObj(Sequence(size)), fewObj(Sequence(size));
        FIReader *plain = FIReaderCreate(&plainObj.io);
        FIReader *alone = FIReaderCreate(&fewObj.io);
        fitest::InIdentification id(&headObj.io);
        FIReader *inHead = id.reader();
        uint32_t seed = uint32_t(size) + 7;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
        for (int step = 0; step < 3000; ++step) {
            std::string where = "size " + std::to_string(size) + ", step " + std::to_string(step);
            if (next() % 3 == 0) {
                uint16_t b = FIGetByte(plain);
                ASSERT_EQ(FIGetByte(inHead), b) << where;
                ASSERT_EQ(FIGetByte(alone), b) << where;
            } else {
                uint32_t offset = next() % uint32_t(size + 40);
                size_t n = 1 + next() % kFewBytesAtMost;
                std::vector<uint8_t> want(n), fromHead(n), fromAlone(n);
                bool ok = FIReadAt(plain, offset, want);
                ASSERT_EQ(FIReadFewAt(inHead, offset, fromHead), ok) << where;
                ASSERT_EQ(FIReadFewAt(alone, offset, fromAlone), ok) << where;
                if (ok) {
                    EXPECT_EQ(fromHead, want) << where;
                    EXPECT_EQ(fromAlone, want) << where;
                }
            }
            ASSERT_EQ(FIReaderTell(inHead), FIReaderTell(plain)) << where;
            ASSERT_EQ(FIReaderTell(alone), FIReaderTell(plain)) << where;
        }
        FIReaderFree(plain);
        FIReaderFree(alone);
    }
}

// Far from what the reader holds, the host is asked for the bytes alone.
TEST(Reader, FewBytesFarAwayAreAllTheHostIsAskedFor) {
    fitest::CountingObject obj(Sequence(20000));
    fitest::InIdentification id(&obj.io);
    std::vector<uint8_t> field(4);
    ASSERT_TRUE(FIReadFewAt(id.reader(), 15000, field));
    EXPECT_EQ(field, std::vector<uint8_t>(obj.data.begin() + 15000, obj.data.begin() + 15004));
    EXPECT_EQ(obj.bytesRead, 4u);
    EXPECT_EQ(obj.reads, 1);
}

// A span read alone holds what FIReadAt reads there, as far as the file
// goes, and leaves the reader at its end, whatever the window and the head
// hold at the time; the next bytes are those the reader finds there.
TEST(Reader, SpanAtAPlaceHoldsWhatFIReadAtReads) {
    for (size_t size : {size_t(0), size_t(3), size_t(5000), size_t(12790), size_t(15514), size_t(20000)}) {
        ReadersAlike readers(size, uint32_t(size) + 11);
        FIReader *plain = readers.Plain(), *spans = readers.InHead();
        for (int step = 0; step < 600; ++step) {
            std::string where = "size " + std::to_string(size) + ", step " + std::to_string(step);
            uint32_t offset = readers.Next() % uint32_t(size + 40);
            size_t n = 1 + readers.Next() % 3000;
            std::vector<uint8_t> span(n);
            size_t got = FIReadSpanAt(spans, offset, span);
            size_t expected = offset < size ? std::min(n, size - offset) : 0;
            ASSERT_EQ(got, expected) << where;
            if (got != 0) {
                std::vector<uint8_t> want(got);
                ASSERT_TRUE(FIReadAt(plain, offset, want)) << where;
                EXPECT_TRUE(std::equal(want.begin(), want.end(), span.begin())) << where;
                ASSERT_EQ(FIReaderTell(spans), offset + got) << where;
            }
            ASSERT_EQ(FIReaderSeek(plain, FIReaderTell(spans), IOSEEK_SET), 0) << where;
            for (int i = 0; i < 3; ++i) ASSERT_EQ(FIGetByte(spans), FIGetByte(plain)) << where << ", byte " << i;
        }
    }
}

// Far from what the reader holds, the host is asked for the span alone.
TEST(Reader, ASpanFarAwayIsAllTheHostIsAskedFor) {
    fitest::CountingObject obj(Sequence(20000));
    fitest::InIdentification id(&obj.io);
    std::vector<uint8_t> span(2732);
    ASSERT_EQ(FIReadSpanAt(id.reader(), 12784, span), span.size());
    EXPECT_TRUE(std::equal(span.begin(), span.end(), obj.data.begin() + 12784));
    EXPECT_EQ(obj.bytesRead, span.size());
    EXPECT_EQ(obj.reads, 1);
}

}  // namespace
