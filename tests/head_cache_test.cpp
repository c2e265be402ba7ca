// The head cache serves reads of the file's first block from memory during
// an identification, and must be indistinguishable from the host otherwise:
// same bytes, same end of data, the host left where its own read leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/head_cache.h"
#include "io/reader.h"
#include "support/counting_object.h"
#include "support/identification.h"

namespace {

std::vector<uint8_t> Numbered(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 251);
    return v;
}

TEST(HeadCache, EachHeadByteComesFromTheHostOnce) {
    fitest::CountingObject obj(Numbered(10000));
    fitest::InIdentification id(&obj.io);
    FIReader *r = id.reader();
    uint8_t block[kScratchSize];
    uint16_t got = 0;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(FIReaderSeek(r, 0, IOSEEK_SET), 0);
        EXPECT_EQ(FIGetByte(r), obj.data[0]);
        ASSERT_EQ(FIRawSeek(&obj.io, 0, IOSEEK_SET), 0);
        ASSERT_EQ(FIRawRead(id.reader(), block, kScratchSize, &got), 0);
        ASSERT_EQ(got, kScratchSize);
        EXPECT_EQ(std::memcmp(block, obj.data.data(), kScratchSize), 0);
    }
    EXPECT_EQ(obj.bytesRead, kScratchSize);
}

TEST(HeadCache, RawReadLeavesTheHostWhereItsOwnReadWould) {
    fitest::CountingObject obj(Numbered(3000));
    fitest::InIdentification id(&obj.io);
    uint8_t block[kScratchSize];
    uint16_t got = 0;
    ASSERT_EQ(FIRawSeek(&obj.io, 100, IOSEEK_SET), 0);
    ASSERT_EQ(FIRawRead(id.reader(), block, 1000, &got), 0);
    EXPECT_EQ(got, 1000);
    EXPECT_EQ(obj.pos, 1100u);
    EXPECT_EQ(block[0], obj.data[100]);
    // Past the end of a short file: what is there, then nothing.
    ASSERT_EQ(FIRawRead(id.reader(), block, 4000 - 1100, &got), 0);
    EXPECT_EQ(got, 3000 - 1100);
    EXPECT_EQ(obj.pos, 3000u);
    ASSERT_EQ(FIRawRead(id.reader(), block, 10, &got), 0);
    EXPECT_EQ(got, 0);
}

TEST(HeadCache, ReadsBeyondTheHeadGoToTheHost) {
    fitest::CountingObject obj(Numbered(20000));
    fitest::InIdentification id(&obj.io);
    uint8_t block[kScratchSize];
    uint16_t got = 0;
    ASSERT_EQ(FIRawSeek(&obj.io, 4000, IOSEEK_SET), 0);  // straddles the head's end
    ASSERT_EQ(FIRawRead(id.reader(), block, 200, &got), 0);
    EXPECT_EQ(got, 200);
    EXPECT_EQ(block[199], obj.data[4199]);
    EXPECT_EQ(obj.pos, 4200u);
}

// The head serves the object of its identification only, through a reader
// that carries it: a reader of another object, a reader without a context
// and a raw read by object alone all go to the host.
TEST(HeadCache, ServesOnlyItsObjectThroughAReaderThatCarriesIt) {
    fitest::CountingObject cached(Numbered(5000)), other(Numbered(5000));
    uint8_t block[100];
    uint16_t got = 0;
    fitest::InIdentification id(&cached.io);
    FIReader otherReader;
    FIReaderInit(&otherReader, &other.io, &id.ctx);  // in the context, over another object
    FIRawRead(&otherReader, block, 100, &got);
    FIRawRead(&otherReader, block, 100, &got);
    EXPECT_EQ(other.reads, 2);
    for (int round = 0; round < 2; ++round) {
        FIRawSeek(&cached.io, 0, IOSEEK_SET);
        FIRawRead(id.reader(), block, 100, &got);
    }
    EXPECT_EQ(cached.reads, 1);  // to fill the head
    cached.ResetCounts();
    FIRawSeek(&cached.io, 0, IOSEEK_SET);
    FIRawRead(&cached.io, block, 100, &got);
    FIReader plain;
    FIReaderInit(&plain, &cached.io, nullptr);
    FIRawSeek(&cached.io, 0, IOSEEK_SET);
    FIRawRead(&plain, block, 100, &got);
    EXPECT_EQ(cached.reads, 2);
}

TEST(HeadCache, AFailingHostIsNotHidden) {
    fitest::CountingObject obj(Numbered(5000));
    obj.failReads = true;
    fitest::InIdentification id(&obj.io);
    uint8_t block[100];
    uint16_t got = 7;
    EXPECT_EQ(FIRawRead(id.reader(), block, 100, &got), -1);
    EXPECT_EQ(got, 0);
}

// A host that delivers at most a few bytes per read, as a pipe-backed or
// network host may: a short read is not the end of the file.
struct ChunkyObject {
    static constexpr uint32_t kChunk = 100;
    IOObject io;
    std::vector<uint8_t> data;
    uint32_t pos = 0;

    explicit ChunkyObject(std::vector<uint8_t> bytes)
        : io{nullptr, &Read, nullptr, &Seek, &Tell, nullptr, nullptr}, data(std::move(bytes)) {}
    static ChunkyObject *Self(IOObject *o) { return reinterpret_cast<ChunkyObject *>(o); }
    static IOERR Read(IOObject *o, void *buffer, uint32_t size, uint32_t *count) {
        ChunkyObject *self = Self(o);
        uint32_t left = self->pos < self->data.size() ? uint32_t(self->data.size() - self->pos) : 0;
        uint32_t n = std::min({size, left, kChunk});
        std::memcpy(buffer, self->data.data() + self->pos, n);
        self->pos += n;
        *count = n;
        return 0;
    }
    static IOERR Seek(IOObject *o, uint16_t mode, int32_t offset) {
        if (mode != IOSEEK_SET || offset < 0) return -1;
        Self(o)->pos = uint32_t(offset);
        return 0;
    }
    static IOERR Tell(IOObject *o, uint32_t *position) {
        *position = Self(o)->pos;
        return 0;
    }
};

// A host that refuses any read of more than a few bytes: filling the head
// fails, and the raw read must then come from where the caller stood, not
// from where the attempt left the host.
struct FussyObject : ChunkyObject {
    explicit FussyObject(std::vector<uint8_t> bytes) : ChunkyObject(std::move(bytes)) { io.Read = &ReadSmall; }
    static IOERR ReadSmall(IOObject *o, void *buffer, uint32_t size, uint32_t *count) {
        *count = 0;
        return size > kChunk ? -1 : Read(o, buffer, size, count);
    }
};

TEST(HeadCache, ARawReadAfterAFailedFillStartsWhereTheCallerStood) {
    FussyObject obj(Numbered(5000));
    fitest::InIdentification id(&obj.io);
    uint8_t block[50];
    uint16_t got = 0;
    ASSERT_EQ(FIRawSeek(&obj.io, 1000, IOSEEK_SET), 0);
    ASSERT_EQ(FIRawRead(id.reader(), block, sizeof block, &got), 0);
    ASSERT_EQ(got, sizeof block);
    EXPECT_EQ(std::memcmp(block, obj.data.data() + 1000, sizeof block), 0);
    EXPECT_EQ(obj.pos, 1050u);
}

TEST(HeadCache, AShortReadIsNotTheEndOfTheFile) {
    ChunkyObject obj(Numbered(5000));
    fitest::InIdentification id(&obj.io);
    uint32_t length = 0;
    bool wholeFile = true;
    const uint8_t *head = FIHeadCacheView(id.reader(), 1000, &length, &wholeFile);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(length, 1000u);
    EXPECT_FALSE(wholeFile);
    EXPECT_EQ(std::memcmp(head, obj.data.data(), 1000), 0);
    head = FIHeadCacheView(id.reader(), kHeadCacheSize, &length, &wholeFile);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(length, 5000u);
    EXPECT_TRUE(wholeFile);
}

// Plain text is tab, LF, CR and 0x20 to 0x7F; one other byte anywhere in
// the bytes asked about, at any offset within a block of sixteen, says no,
// however the questions come.
TEST(HeadCache, AllPlainAsksOnlyAboutTheBytesNamed) {
    std::vector<uint8_t> text(5000, 'a');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = "\t\n\r ~\x7F@"[i % 7];
    struct Case {
        const char *what;
        size_t at;       // where an unusual byte goes; SIZE_MAX for none
        uint8_t value;
        uint32_t count;  // bytes asked about
        bool plain;
    };
    const Case cases[] = {
        {"all plain", SIZE_MAX, 0, 4096, true},
        {"NUL first", 0, 0x00, 4096, false},
        {"high byte in lane 15", 15, 0x80, 4096, false},
        {"high byte in lane 16", 16, 0xFF, 4096, false},
        {"form feed just inside", 4095, 0x0C, 4096, false},
        {"form feed just outside", 4096, 0x0C, 4096, true},
        {"0x1F in the tail", 4090, 0x1F, 4093, false},
        {"asked past the end of a plain file", SIZE_MAX, 0, 9000, true},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> v = text;
        if (c.at != SIZE_MAX) v[c.at] = c.value;
        for (uint32_t first : {0u, 16u, 4096u}) {  // an earlier, shorter question first
            fitest::CountingObject obj(v);
            fitest::InIdentification id(&obj.io);
            if (first != 0) FIHeadAllPlain(id.reader(), first);
            EXPECT_EQ(FIHeadAllPlain(id.reader(), c.count), c.plain) << c.what << ", asked " << first << " first";
        }
    }
    fitest::CountingObject obj(text);
    FIReader plain;
    FIReaderInit(&plain, &obj.io, nullptr);
    EXPECT_FALSE(FIHeadAllPlain(&plain, 100)) << "not known without a head";
}

// The plain and ASCII runs are found sixteen and 128 bytes at a time,
// with the last bytes taken as the block that ends with them. Against the
// byte-by-byte rules: every value that is or is not text, at every lane of
// the first blocks and of the last ones, in files ending at every lane,
// asked about all at once or a little at a time.
TEST(HeadCache, TextRunsAreThoseOfTheByteByByteRules) {
    // The byte-by-byte rules: the first byte that is not plain (not ASCII) text.
    auto firstNot = [](const std::vector<uint8_t> &v, bool (*isText)(uint8_t)) {
        uint32_t i = 0;
        while (i < v.size() && isText(v[i])) ++i;
        return i;
    };
    // Each side of every edge of the text bytes, and the top of the range.
    const uint8_t values[] = {0x00, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF};
    // Text with a tab and a CR in every turn of blocks, and text without.
    std::vector<uint8_t> laidOut(4200), prose(4200);
    for (size_t i = 0; i < laidOut.size(); ++i) laidOut[i] = "Text\tof\r\nlines ~ }\n"[i % 20];
    for (size_t i = 0; i < prose.size(); ++i) prose[i] = "Lines of plain words ~ {DEL-free}\n"[i % 34];
    const std::vector<std::vector<uint32_t>> questions = {
        {4096}, {1, 17, 64, 1023, 2048, 3072, 4096}, {15, 33, 100, 4079, 4090, 4095, 4096}};
    // Asked about a little at a time, with the head read past the questions
    // by others or not: the answers of the rules, else the first question
    // that differs.
    auto firstWrong = [&](const std::vector<uint8_t> &v, const std::vector<uint32_t> &counts, bool readAhead) {
        const uint32_t notPlain = firstNot(v, FIIsPlainTextByte), notAscii = firstNot(v, FIIsAsciiTextByte);
        fitest::CountingObject obj(v);
        fitest::InIdentification id(&obj.io);
        uint32_t held = 0;
        if (readAhead && FIHeadCacheView(id.reader(), kHeadCacheSize, &held) == nullptr) return uint32_t{1};
        for (uint32_t count : counts)
            if (FIHeadAllPlain(id.reader(), count) != (notPlain >= std::min<size_t>(count, v.size())) ||
                FIHeadAsciiRun(id.reader(), count) != std::min(notAscii, count))
                return count;
        return uint32_t{0};
    };
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 70; ++size) sizes.push_back(size);
    for (size_t size = 4080; size <= 4110; ++size) sizes.push_back(size);
    for (const std::vector<uint8_t> *text : {&laidOut, &prose}) {
        for (size_t size : sizes) {
            std::vector<size_t> places;
            for (size_t at = 0; at < 130 && at < size; ++at) places.push_back(at);
            for (size_t back = 1; back <= 40 && back <= size; ++back) places.push_back(size - back);
            places.push_back(SIZE_MAX);  // none
            for (uint8_t value : values)
                for (size_t at : places) {
                    if (at == SIZE_MAX && value != values[0]) continue;
                    std::vector<uint8_t> v(text->begin(), text->begin() + long(size));
                    if (at != SIZE_MAX) v[at] = value;
                    for (const std::vector<uint32_t> &counts : questions)
                        for (bool readAhead : {false, true})
                            ASSERT_EQ(firstWrong(v, counts, readAhead), 0u)
                                << "size " << size << ", value " << int(value) << " at " << at
                                << (readAhead ? ", head read ahead" : "");
                }
        }
    }
    fitest::CountingObject obj(prose);
    FIReader plain;
    FIReaderInit(&plain, &obj.io, nullptr);
    EXPECT_EQ(FIHeadAsciiRun(&plain, 100), 0u) << "not known without a head";
}

// A raw block read in place must be the block a raw read delivers: same
// bytes, same count, the host left at the same place; inside the head,
// across its end and past the end of the file.
TEST(HeadCache, RawBlockIsWhatARawReadDelivers) {
    for (size_t size : {size_t(0), size_t(100), size_t(4096), size_t(13000)}) {
        for (uint32_t at : {0u, 1u, 2047u, 4096u, 12000u, 12304u, 12900u})
            for (uint16_t want : {uint16_t(1), uint16_t(80), uint16_t(512), uint16_t(4096)}) {
                fitest::CountingObject read(Numbered(size)), inPlace(Numbered(size));
                fitest::InIdentification readId(&read.io), inPlaceId(&inPlace.io);
                uint8_t block[kScratchSize];
                uint16_t readGot = 0, inPlaceGot = 0;
                FIRawSeek(&read.io, int32_t(at), IOSEEK_SET);
                FIRawSeek(&inPlace.io, int32_t(at), IOSEEK_SET);
                ASSERT_EQ(FIRawRead(readId.reader(), block, want, &readGot), 0);
                const uint8_t *bytes = FIRawBlock(inPlaceId.reader(), want, &inPlaceGot);
                ASSERT_NE(bytes, nullptr);
                ASSERT_EQ(inPlaceGot, readGot) << size << " bytes, at " << at << ", " << want << " wanted";
                EXPECT_EQ(std::memcmp(bytes, block, readGot), 0);
                EXPECT_EQ(inPlace.pos, read.pos);
            }
    }
    fitest::CountingObject failing(Numbered(5000));
    failing.failReads = true;
    fitest::InIdentification id(&failing.io);
    uint16_t got = 7;
    EXPECT_EQ(FIRawBlock(id.reader(), 100, &got), nullptr);
    EXPECT_EQ(got, 0);
}

}  // namespace
