// Graphics formats told by their content: the 0x02-record format, PostScript
// and EPS, MacPaint, JPEG, icons, window dumps, Netpbm and the record-triple
// format. Every case goes through the whole table walk, so table order is
// part of what is tested.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/registry.h"
#include "support/cases.h"
#include "support/counting_object.h"
#include "support/identify.h"

using fitest::IdentifyBytes;

namespace {

using fitest::Bytes;
using fitest::Cat;
using fitest::ExpectIdentifiedWithin;
using fitest::Fill;
using fitest::Hex;
using fitest::IdCase;
using fitest::Repeat;
using fitest::Text;

// An expected answer of 0: the checker refuses, and no answer of its
// family may come out of the walk (whatever else claims the bytes).
constexpr uint16_t kRefused = 0;

// These short names keep the table rows readable. In the calls below, the braces after the rows
// list the ids of one family, which is what a kRefused row is held against.
constexpr uint16_t kTagged = fiformat::kGraphicOfTagged02Records;
constexpr uint16_t kEpsTiff = fiformat::kEncapsulatedPostScriptWithTIFFPreview;
constexpr uint16_t kPostScript = fiformat::kPostScriptDocument;
constexpr uint16_t kMacPaint = fiformat::kMacPaintImage;
constexpr uint16_t kProgressive = fiformat::kJPEGImageProgressive;
constexpr uint16_t kSequential = fiformat::kJPEGImage;
constexpr uint16_t kIcon = fiformat::kWindowsIcon;
constexpr uint16_t kCursor = fiformat::kWindowsCursor;
constexpr uint16_t kXwd = fiformat::kXWindowDumpXWD;
constexpr uint16_t kPbm = fiformat::kPortableBitmapPBM;
constexpr uint16_t kPgm = fiformat::kPortableGraymapPGM;
constexpr uint16_t kPpm = fiformat::kPortablePixmapPPM;
constexpr uint16_t kTriple = fiformat::kGraphicWithRecordsOfTypes89And10;

// Takes the bytes by value, so the caller's copy keeps its length. dropped must not exceed the
// size, because the unsigned subtraction would wrap and ask resize for a huge length.
Bytes Truncated(Bytes b, size_t dropped) {
    b.resize(b.size() - dropped);
    return b;
}

// ---------------------------------------------------------------------------
// The 0x02-record format

// A type-1 group whose records carry the walk to exactly `end`, then 02 02 02 7E.
Bytes TypeOneGroupEndingAt(size_t end) {
    // Starts with the four opening bytes, then adds records until the length is end. For end =
    // 2000 that leaves 1996 bytes: seven records of 250 and one of 246. The last record must have
    // at least 4 bytes, since r[0] to r[3] are written without a check, so choose end with that in
    // mind.
    Bytes out = Hex("02 02 01 7E");
    while (out.size() < end) {
        // The cap keeps the length byte in range: it counts what follows the first two bytes, so a
        // record of 250 stores 248.
        size_t record = std::min<size_t>(end - out.size(), 250);
        Bytes r = Fill(record, 0x33);
        r[0] = 0x02;
        r[1] = static_cast<uint8_t>(record - 2);
        r[2] = 0x01;
        r[3] = 0x00;
        out.insert(out.end(), r.begin(), r.end());
    }
    // The group is left without its closing 02 02 01 7F, so the final record comes where another
    // type-1 record or the close would be due. That is why the 1500-byte variant is refused even
    // though its tail is a well-formed final record.
    return Cat({out, Hex("02 02 02 7E")});
}

TEST(TaggedRecords, RecordGroupsInOrder) {
    // The second byte of a record counts the bytes after it, so 02 03 00 41 41 puts the next
    // record at offset 5. Two kinds of ending differ: a type-1 or type-4 record whose length
    // points past the data is accepted (02 FF 01 00), while a type-1 group that stops exactly at
    // the last byte without closing is refused.
    ExpectIdentifiedWithin(
        {
            {"final record alone", Hex("02 02 02 7E"), kTagged},
            {"type-1 group, closed", Hex("02 02 01 7E 02 02 01 7F 02 02 02 7E"), kTagged},
            {"type-1 group with data records", Hex("02 02 01 7E 02 03 01 00 41 02 02 01 7F 02 02 02 7E"), kTagged},
            {"leading type-0 record", Hex("02 03 00 41 41 02 02 02 7E"), kTagged},
            {"type-4 group", Hex("02 02 04 7E 02 03 04 09 09 02 02 04 7F 02 02 02 7E"), kTagged},
            {"all groups", Hex("02 03 00 41 41 02 02 01 7E 02 02 01 7F 02 02 04 7E 02 02 04 00 02 02 04 7F 02 02 02 7E"),
             kTagged},
            {"type-1 record running past the data", Hex("02 02 01 7E 02 FF 01 00"), kTagged},
            {"closing type-1 record running past the data", Hex("02 02 01 7E 02 20 01 7F"), kTagged},
            {"type-4 record running past the data", Hex("02 02 04 7E 02 40 04 00"), kTagged},
            {"type-1 group ends exactly at the data's end", Hex("02 02 01 7E 02 02 01 7E"), kRefused},
            {"type-4 record inside the type-1 group", Hex("02 02 01 7E 02 02 04 7E"), kRefused},
            {"type-4 group not closed", Hex("02 02 04 7E 02 03 04 09 09 02 02 04 7E 02 02 02 7E"), kRefused},
            {"type-4 group opened but empty", Hex("02 02 04 7E 02 02 02 7E"), kRefused},
            {"final record with the wrong tag", Hex("02 02 02 7F"), kRefused},
            {"final record of the wrong type", Hex("02 02 03 7E"), kRefused},
            {"leading record covers the whole file", Hex("02 05 00 01 02 03 04"), kRefused},
            {"two bytes", Hex("02 02"), kRefused},
            {"empty", Bytes{}, kRefused},
            {"group reaches the block's end; what follows is not read", TypeOneGroupEndingAt(2000), kRefused},
            {"same group, shorter, inside the block", TypeOneGroupEndingAt(1500), kRefused},
        },
        {kTagged});
}

TEST(TaggedRecords, NeverReadsScratchBeyondTheDeliveredBytes) {
    // The longer file leaves 02 02 02 7E at index 8 of the scratch block;
    // the shorter one ends at index 8 and must not see it.
    Bytes longer = Hex("02 02 01 7E 02 02 01 7F 02 02 02 7E");
    // This call has to come first and has to succeed, because it is what leaves the twelve bytes
    // behind. With the two calls swapped, the second check would prove nothing.
    ASSERT_EQ(IdentifyBytes(longer), kTagged);
    Bytes shorter(longer.begin(), longer.begin() + 8);
    // Only the tagged id is ruled out, since the eight remaining bytes may still be claimed by
    // some other entry of the table.
    EXPECT_NE(IdentifyBytes(shorter), kTagged);
}

// ---------------------------------------------------------------------------
// PostScript and EPS

Bytes EpsHeader(const std::string &tiffOffset) {
    // The four magic bytes and 16 filler bytes put the offset field at bytes 20 to 23 and the
    // PostScript text at 24. tiffOffset is given as hex in file order, low byte first: "1E 00 00
    // 00" is 30 and "00 00 00 01" is 16777216.
    return Cat({Hex("C5 D0 D3 C6"), Fill(16, 0x20), Hex(tiffOffset), Text("%!PS-Adobe-3.0 EPSF-3.0\n")});
}

// The zero fill supplies the leading zero byte that goes with a MacBinary header and puts the fork
// at offset 128, where the wrapped rows expect it to be found.
Bytes MacBinaryWrapped(const Bytes &fork) { return Cat({Fill(128, 0), fork}); }

TEST(PostScript, BinaryHeaderAndTextIntroducers) {
    // With the magic at offset 0, the offset field decides: zero means plain PostScript, anything
    // else means a TIFF preview. The value need not lie inside the file, as 16777216 is accepted
    // in a 48-byte one, and a missing or cut field counts as a preview. Magic found after four
    // leading bytes or behind a MacBinary header gives plain PostScript whatever the offset says.
    // Text introducers may start at offset 4 but not at 5.
    ExpectIdentifiedWithin(
        {
            {"binary EPS without a preview", EpsHeader("00 00 00 00"), kPostScript},
            {"binary EPS with a TIFF preview", EpsHeader("1E 00 00 00"), kEpsTiff},
            {"binary EPS with a preview far in", EpsHeader("00 00 00 01"), kEpsTiff},
            {"binary EPS magic alone", Hex("C5 D0 D3 C6"), kEpsTiff},
            {"binary EPS cut inside the offset field", Cat({Hex("C5 D0 D3 C6"), Fill(16, 0), Hex("00 00")}), kEpsTiff},
            {"binary EPS magic wrong", Cat({Hex("C5 D0 D3 C7"), Fill(20, 0)}), kRefused},
            {"binary EPS magic truncated", Hex("C5 D0 D3"), kRefused},
            {"Adobe comment", Text("%!PS-Adobe-3.0\n%%Pages: 1\n"), kPostScript},
            {"bare %!", Text("%!"), kPostScript},
            {"%PS", Text("%PS"), kPostScript},
            {"%ps", Text("%ps"), kPostScript},
            {"%pS", Text("%pS\n"), kPostScript},
            {"control byte first", Cat({Hex("04"), Text("%!PS")}), kPostScript},
            {"four bytes first", Text("abcd%!"), kPostScript},
            {"binary magic after four bytes", Cat({Text("abcd"), Hex("C5 D0 D3 C6"), Fill(20, 0)}), kPostScript},
            {"five bytes first", Text("abcde%!"), kRefused},
            {"PDF", Text("%PDF-1.4\n"), kRefused},
            {"% and P then the end", Text("%P"), kRefused},
            {"% alone", Text("%"), kRefused},
            {"%Px", Text("%Px"), kRefused},
            {"MacBinary header, then %!", MacBinaryWrapped(Text("%!PS-Adobe-2.0\n")), kPostScript},
            {"MacBinary header, then binary EPS", MacBinaryWrapped(EpsHeader("1E 00 00 00")), kPostScript},
            {"zero byte, then nothing at 128", Cat({Fill(1, 0), Text("%!PS")}), kRefused},
        },
        {kPostScript, kEpsTiff});
}

// ---------------------------------------------------------------------------
// MacPaint

Bytes MacPaint(const Bytes &packedLines) { return Cat({Fill(512, 0), packedLines}); }

// A PackBits literal: the header is count - 1 and count bytes follow, so 72 bytes get the header
// 47 (hex). count must be 1 to 128, as higher header values mean runs.
Bytes Literal(int count, uint8_t value) { return Cat({Bytes{static_cast<uint8_t>(count - 1)}, Fill(count, value)}); }

// A PackBits run: the header is 257 - count and one byte follows, so 2 gives FF and 72 gives B9.
// Runs go from 2 to 128; 129 would give 80, the header that one refused row spells out by hand.
Bytes PackedRun(int count, uint8_t value = 0) { return Bytes{static_cast<uint8_t>(257 - count), value}; }

const Bytes kRunLine = PackedRun(72);                                  // B9 00
const Bytes kThreePairsLine = Cat({Repeat(PackedRun(2), 3), PackedRun(66)});  // three FF runs
// Four pairs and a run of 64 make 8 + 64 = 72 bytes, still a full line. It can therefore replace a
// three-pair line and raise the count of two-byte runs by one without upsetting the line length.
const Bytes kFourPairsLine = Cat({Repeat(PackedRun(2), 4), PackedRun(64)});

TEST(MacPaint, ElevenLinesOfSeventyTwoBytes) {
    // Outside the rows about line length, header values and cut data, the packets add up to 72
    // bytes a line, so a refusal comes from the rule under test. Two-byte runs: ten lines of three
    // make 30 and pass, 9 * 3 + 4 = 31 fails. One-byte literals in a row: eight zero ones fail,
    // and sixteen non-zero ones pass, yet fifteen non-zero ones followed by a zero one fail. A run
    // in between starts that count afresh; a line end does not.
    ExpectIdentifiedWithin(
        {
            {"runs of 72 zeros", MacPaint(Repeat(kRunLine, 11)), kMacPaint},
            {"literals of 72", MacPaint(Repeat(Literal(72, 0x55), 11)), kMacPaint},
            {"mixed packets", MacPaint(Repeat(Cat({Literal(10, 1), PackedRun(50, 0xFF), Literal(12, 7)}), 11)), kMacPaint},
            {"a literal of 73", MacPaint(Cat({Literal(73, 0x55), Repeat(kRunLine, 10)})), kRefused},
            {"literal header 49", MacPaint(Cat({Hex("49"), Fill(80, 0x55), Repeat(kRunLine, 11)})), kRefused},
            {"run of 129", MacPaint(Cat({Hex("80 00"), Repeat(kRunLine, 11)})), kRefused},
            {"a line of 71 then 2", MacPaint(Cat({PackedRun(71), PackedRun(2), Repeat(kRunLine, 10)})), kRefused},
            {"thirty two-byte runs", MacPaint(Cat({Repeat(kThreePairsLine, 10), kRunLine})), kMacPaint},
            {"thirty-one two-byte runs", MacPaint(Cat({Repeat(kThreePairsLine, 9), kFourPairsLine, kRunLine})),
             kRefused},
            {"seven zero literals", MacPaint(Cat({Repeat(Hex("00 00"), 7), PackedRun(65), Repeat(kRunLine, 10)})), kMacPaint},
            {"eight zero literals", MacPaint(Cat({Repeat(Hex("00 00"), 8), PackedRun(64), Repeat(kRunLine, 10)})), kRefused},
            {"sixteen non-zero one-byte literals", MacPaint(Cat({Repeat(Hex("00 05"), 16), PackedRun(56), Repeat(kRunLine, 10)})),
             kMacPaint},
            {"fifteen non-zero, then a zero literal",
             MacPaint(Cat({Repeat(Hex("00 05"), 15), Hex("00 00"), PackedRun(56), Repeat(kRunLine, 10)})), kRefused},
            {"zero literals broken by a run",
             MacPaint(Cat({Repeat(Hex("00 00"), 5), PackedRun(2, 9), Repeat(Hex("00 00"), 5), PackedRun(60), Repeat(kRunLine, 10)})),
             kMacPaint},
            {"zero literals go on across lines",
             MacPaint(Cat({PackedRun(68), Repeat(Hex("00 00"), 4), Repeat(Hex("00 00"), 4), PackedRun(68), Repeat(kRunLine, 9)})),
             kRefused},
            {"text byte-order mark", Cat({Hex("FE FF"), Fill(510, 0), Repeat(kRunLine, 11)}), kRefused},
            {"little-endian byte-order mark", Cat({Hex("FF FE"), Fill(510, 0), Repeat(kRunLine, 11)}), kRefused},
            {"ends inside the eleventh line", Truncated(MacPaint(Cat({Repeat(kRunLine, 10), Literal(72, 1)})), 1),
             kRefused},
            {"ends on a run header", MacPaint(Cat({Repeat(kRunLine, 10), Hex("B9")})), kRefused},
            {"header only", Fill(512, 0), kRefused},
        },
        {kMacPaint});
}

// ---------------------------------------------------------------------------
// JPEG

Bytes Segment(uint8_t marker, size_t dataLength, uint8_t fill = 0) {
    // A JPEG length counts its own two bytes but not the marker, and is stored high byte first.
    // Segment(0xE0, 14) thus stores 00 10 and takes 18 bytes. dataLength may be at most 65533, or
    // the length no longer fits its two bytes.
    size_t length = dataLength + 2;
    return Cat({Bytes{0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)},
                Fill(dataLength, fill)});
}

Bytes Jpeg(uint8_t frameMarker) {
    // The frame comes after two other segments because the walk begins by stepping over the first
    // one. With 2 + 18 + 69 bytes ahead of it, the frame marker stands at offset 89.
    return Cat({Hex("FF D8"), Segment(0xE0, 14), Segment(0xDB, 65), Segment(frameMarker, 15), Segment(0xC4, 30),
                Segment(0xDA, 10), Fill(20, 0x11), Hex("FF D9")});
}

TEST(Jpeg, MarkerWalkDecidesProgressiveOrSequential) {
    // A length is added to the position of the length field itself. Length 2 at offset 4 therefore
    // leads to offset 6, right behind the field, and the walk goes on; 0 and 1 would point into
    // the field and are refused. The long APP1 is filled with FF, so searching its data for
    // markers instead of stepping over it would go astray.
    ExpectIdentifiedWithin(
        {
            {"baseline frame", Jpeg(0xC0), kSequential},
            {"extended sequential frame", Jpeg(0xC1), kSequential},
            {"progressive Huffman frame", Jpeg(0xC2), kProgressive},
            {"progressive arithmetic frame", Jpeg(0xCA), kProgressive},
            {"long APP1 before the frame",
             Cat({Hex("FF D8"), Segment(0xE1, 39998, 0xFF), Segment(0xC2, 15), Segment(0xDA, 10)}), kProgressive},
            {"first marker is a quantisation table", Cat({Hex("FF D8"), Segment(0xDB, 65), Segment(0xDA, 10)}),
             kSequential},
            {"first segment of length 0", Cat({Hex("FF D8 FF E0 00 00"), Segment(0xDA, 10)}), kRefused},
            {"first segment of length 1", Cat({Hex("FF D8 FF E0 00 01"), Segment(0xDA, 10)}), kRefused},
            {"length 2 steps over nothing", Cat({Hex("FF D8 FF E0 00 02"), Segment(0xC2, 10)}), kProgressive},
            {"segment not followed by FF", Cat({Hex("FF D8"), Segment(0xE0, 14), Hex("00 DA 00 04 00 00")}), kRefused},
            {"ends inside a segment", Cat({Hex("FF D8"), Segment(0xE0, 14), Hex("FF DB 00 43"), Fill(20, 1)}),
             kRefused},
            {"ends after the first length", Hex("FF D8 FF E0 00"), kRefused},
            {"progressive frame as the first marker is not walked", Cat({Hex("FF D8"), Segment(0xC2, 15)}), kRefused},
        },
        {kSequential, kProgressive});
}

TEST(Jpeg, StepsOverSegmentsWithoutReadingThem) {
    Bytes image = Hex("FF D8");
    // Each segment takes 65004 bytes, close to the largest a 16-bit length allows, so the file is
    // almost entirely data that the walk has no need to see.
    for (int i = 0; i < 8; ++i) image = Cat({image, Segment(0xE2, 65000, 0xAB)});
    // The progressive frame stands behind all eight segments, so the expected id can only come
    // from a walk that got past every one of them.
    image = Cat({image, Segment(0xC2, 15), Segment(0xDA, 10)});
    fitest::CountingObject obj(image, "photo.jpg");
    uint16_t id = 0;
    ASSERT_EQ(FIIdHandle(&obj.io, &id), 0);
    EXPECT_EQ(id, kProgressive);
    // The file is 520067 bytes long, which allows about 130000 bytes of reading for the whole
    // identification. Reading the segments through would break the limit several times over.
    EXPECT_LT(obj.bytesRead, image.size() / 4);
}

// Graphics deviation 1: a segment skip that would carry the position past
// 4 GiB is the end of the data, not a wrap back into the file. A file of
// almost 4 GiB, made up as it is read: 2048-byte segments, each stepped over
// inside the reader's window, up to one near the top whose length would
// wrap the position to 100, where a progressive frame marker stands.
struct NearlyFourGigabytes {
    static constexpr uint64_t kBlock = 2048;
    static constexpr uint64_t kLastBlock = (uint64_t(1) << 21) - 31;  // starts 63488 bytes below 4 GiB
    // The size is 4 GiB - 61440 bytes, so every position inside the file, and its end, still fits
    // in 32 bits. Only the last skip goes beyond that.
    static constexpr uint64_t kSize = (kLastBlock + 1) * kBlock;
    static constexpr uint16_t kWrappingLength = 63588;                 // 4 GiB - 63488 + 63588 = 4 GiB + 100
    IOObject io;  // first: an IOObject pointer is one of these
    uint64_t pos = 0;
    uint64_t furthest = 0;  // the end of the furthest read

    // The initialisers follow the member order of IOObject. The third slot stays null, so this
    // object can only serve calls that do not go through it.
    NearlyFourGigabytes() : io{&Close, &Read, nullptr, &Seek, &Tell, &GetInfo, &Open} {}
    // The cast holds only while io sits at the very start of the struct. A virtual function or
    // another member placed before it would shift io and make the callbacks work on the wrong
    // memory.
    static NearlyFourGigabytes *Self(IOObject *o) { return reinterpret_cast<NearlyFourGigabytes *>(o); }

    // Stores one byte of the imaginary file if its offset falls within the range being read, and
    // ignores it otherwise. Read can thus describe whole segments without caring where a read
    // begins or ends: one starting at 2047 gets the E0 of a marker but not its FF.
    static void Place(uint8_t *buffer, uint64_t from, uint64_t to, uint64_t at, uint8_t value) {
        if (at >= from && at < to) buffer[at - from] = value;
    }
    static IOERR Read(IOObject *o, void *out, uint32_t size, uint32_t *count) {
        NearlyFourGigabytes *self = Self(o);
        uint64_t from = self->pos, to = std::min<uint64_t>(kSize, from + size);
        // At or beyond the end the read succeeds with a count of 0, so the end of the data is not
        // reported as an error. This also covers a position that Seek has placed past the end.
        if (from >= to) { *count = 0; return 0; }
        auto *b = static_cast<uint8_t *>(out);
        // Clearing comes first because only the few bytes that matter are placed afterwards;
        // without it the caller's old buffer content would pass for file data.
        std::memset(b, 0, size_t(to - from));
        // The division rounds down, so a read that starts in the middle of a block still gets that
        // block's closing marker.
        for (uint64_t block = from / kBlock; block * kBlock < to; ++block) {
            uint64_t w = block * kBlock;
            // Both ordinary lengths lead to the marker in the last two bytes of their block. Block
            // 0 has its length at offset 4, and 4 + 0x07FA = 2046. Later blocks begin with the
            // length, and w + 0x07FE is again 2046 bytes into the block.
            uint16_t length = block == 0 ? 0x07FA : block == kLastBlock ? kWrappingLength : 0x07FE;
            uint64_t lengthAt = block == 0 ? 4 : w;
            Place(b, from, to, lengthAt, uint8_t(length >> 8));
            Place(b, from, to, lengthAt + 1, uint8_t(length));
            // No segment follows the last one, so no marker is placed behind it.
            if (block == kLastBlock) continue;
            Place(b, from, to, w + kBlock - 2, 0xFF);
            Place(b, from, to, w + kBlock - 1, 0xE0);
        }
        const uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xE0};
        for (uint64_t i = 0; i < 4; ++i) Place(b, from, to, i, start[i]);
        // This frame marker lies inside the data of the first segment, which spans offsets 6 to
        // 2045. A walk that steps correctly passes over it and can reach it only by wrapping
        // round.
        Place(b, from, to, 100, 0xFF);
        Place(b, from, to, 101, 0xC2);
        self->pos = to;
        self->furthest = std::max(self->furthest, to);
        *count = uint32_t(to - from);
        return 0;
    }
    static IOERR Seek(IOObject *o, uint16_t mode, int32_t offset) {
        NearlyFourGigabytes *self = Self(o);
        // The sum is formed in 64 bits, since a position near 4 GiB plus an offset would not fit
        // in 32. As offset is a signed 32-bit value, the upper half of the file can be reached
        // only relative to the current position or the end.
        int64_t base = mode == IOSEEK_SET ? 0 : mode == IOSEEK_CUR ? int64_t(self->pos) : int64_t(kSize);
        // Unknown modes and positions before the start fail and leave pos as it was. Positions
        // past the end are allowed, as the last skip needs one to be possible.
        if (mode > IOSEEK_END || base + offset < 0) return -1;
        self->pos = uint64_t(base + offset);
        return 0;
    }
    static IOERR Tell(IOObject *o, uint32_t *position) {
        // A position that does not fit the 32-bit result is an error; cutting it down would hand
        // the caller the very wrapped value this test is about.
        if (Self(o)->pos > 0xFFFFFFFFu) return -1;
        *position = uint32_t(Self(o)->pos);
        return 0;
    }
    static IOERR Close(IOObject *) { return 0; }
    // Only the name is answered. The copy writes ten bytes including the terminating zero, so out
    // must have room for them.
    static IOERR GetInfo(IOObject *, uint32_t infoId, void *out) {
        if (infoId != IOINFO_NAME) return -1;
        std::strcpy(static_cast<char *>(out), "photo.jpg");
        return 0;
    }
    static IOERR Open(IOObject **, uint32_t, void *, uint32_t) { return -1; }
};

TEST(Jpeg, ASkipPastFourGigabytesIsTheEndOfTheData) {
    NearlyFourGigabytes file;
    uint16_t id = 0;
    ASSERT_EQ(FIIdHandle(&file.io, &id), 0);
    EXPECT_EQ(file.furthest, NearlyFourGigabytes::kSize);  // the walk went all the way
    // Wrapping would land on the FF C2 at offset 100 and give the progressive id, so this is the
    // check that catches it. The id that does come out is left open, because other entries of the
    // table may claim these bytes.
    EXPECT_NE(id, kProgressive);
    EXPECT_NE(id, kSequential);
}

// ---------------------------------------------------------------------------
// Icons and cursors

Bytes IconFile(const std::string &type, uint32_t imageOffset, const std::string &headerSize) {
    // The directory takes 6 bytes and its single entry 16, so the image starts at offset 22, the
    // value the accepted rows pass. headerSize is written exactly there as four hex bytes, and the
    // 36 zeros fill up a 40-byte bitmap header.
    Bytes dir = Cat({Hex("00 00"), Hex(type), Hex("01 00")});
    // The entry describes a 16 by 16 image of 32 bits and declares 1128 bytes of data (68 04 00
    // 00). The whole file has only 62 bytes, so the accepted rows also show that the declared size
    // need not be present.
    Bytes entry = Cat({Hex("10 10 00 00 01 00 20 00 68 04 00 00"),
                       Bytes{static_cast<uint8_t>(imageOffset), static_cast<uint8_t>(imageOffset >> 8),
                             static_cast<uint8_t>(imageOffset >> 16), static_cast<uint8_t>(imageOffset >> 24)}});
    return Cat({dir, entry, Hex(headerSize), Fill(36, 0)});
}

TEST(IconResource, DirectoryAndBitmapHeader) {
    // Only an image header size of 40 (28 00 00 00) is accepted. The offset 0xFFFFFFF0 guards the
    // range check itself: adding 40 to it in 32 bits would wrap to 24, which looks like a place
    // inside the file. In the row with the extra leading 01, all later fields move by one byte as
    // well.
    ExpectIdentifiedWithin(
        {
            {"icon", IconFile("01 00", 22, "28 00 00 00"), kIcon},
            {"cursor", IconFile("02 00", 22, "28 00 00 00"), kCursor},
            {"image header of 12", IconFile("01 00", 22, "0C 00 00 00"), kRefused},
            {"PNG image inside", IconFile("01 00", 22, "89 50 4E 47"), kRefused},
            {"resource type 3", IconFile("03 00", 22, "28 00 00 00"), kRefused},
            {"reserved word not zero", Cat({Hex("01"), IconFile("01 00", 22, "28 00 00 00")}), kRefused},
            {"image offset past the end", IconFile("01 00", 0x00100000, "28 00 00 00"), kRefused},
            {"image offset huge", IconFile("01 00", 0xFFFFFFF0u, "28 00 00 00"), kRefused},
            {"cut inside the directory entry", Hex("00 00 01 00 01 00 10 10 00 00 01 00 20 00 68 04 00 00 16 00"),
             kRefused},
        },
        {kIcon, kCursor});
}

// ---------------------------------------------------------------------------
// X window dumps

Bytes XwdHeader(uint8_t version, uint8_t format, uint8_t depth, uint8_t bitmapUnit, uint8_t visualClass) {
    // The header is 25 big-endian words of 32 bits, and put takes the index of a word, not a byte
    // offset. Words that are not set stay zero, which the accepted rows show to be no obstacle.
    Bytes h = Fill(100, 0);
    auto put = [&h](size_t field, uint32_t v) {
        for (int i = 0; i < 4; ++i) h[field * 4 + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put(0, 100);  // header size
    put(1, version);
    put(2, format);
    put(3, depth);
    put(4, 8);  // width
    put(5, 8);  // height
    put(8, bitmapUnit);
    // Word 13 covers bytes 52 to 55, so the row that drops 50 of the 100 bytes ends just before
    // it.
    put(13, visualClass);
    return h;
}

TEST(Xwd, VersionSevenHeaderFields) {
    // Each refused row changes one thing in the first, accepted one, so a failure points to a
    // single field. When adding a row, keep to that pattern.
    ExpectIdentifiedWithin(
        {
            {"true colour dump", XwdHeader(7, 2, 24, 32, 4), kXwd},
            {"pseudo colour dump", XwdHeader(7, 2, 8, 8, 3), kXwd},
            {"bitmap format, static grey", XwdHeader(7, 0, 8, 16, 0), kXwd},
            {"version 6", XwdHeader(6, 2, 24, 32, 4), kRefused},
            {"visual class 5", XwdHeader(7, 2, 24, 32, 5), kRefused},
            {"pixmap format 3", XwdHeader(7, 3, 24, 32, 4), kRefused},
            {"depth 16", XwdHeader(7, 2, 16, 32, 4), kRefused},
            {"bitmap unit 24", XwdHeader(7, 2, 24, 24, 4), kRefused},
            {"header cut before the visual class", Truncated(XwdHeader(7, 2, 24, 32, 4), 50), kRefused},
        },
        {kXwd});
}

// ---------------------------------------------------------------------------
// Netpbm

std::string Comment(size_t bytesBetweenHashAndLf) {
    // The finished line is two bytes longer than the argument, for the hash and the line feed. The
    // limit tested with it is therefore a line of 250 bytes: 248 passes and 249 is refused.
    std::string line(1, '#');
    line.append(bytesBetweenHashAndLf, 'c');
    line.push_back('\n');
    return line;
}

TEST(Netpbm, MagicWhiteSpaceCommentsAndWidth) {
    // The digit alone picks the kind: 1 and 4 bitmap, 2 and 5 graymap, 3 and 6 pixmap. White space
    // must follow the magic, and several such bytes may stand before the width. After a comment
    // line, only another comment or the first digit of the width is shown to be accepted; a blank
    // there is refused.
    ExpectIdentifiedWithin(
        {
            {"raw pixmap", Text("P6\n640 480\n255\n"), kPpm},
            {"plain bitmap", Text("P1 8 8\n"), kPbm},
            {"raw bitmap", Text("P4\n8 8\n"), kPbm},
            {"plain graymap", Text("P2\r\n4 4\n15\n"), kPgm},
            {"raw graymap with a comment", Text("P5\n# made by a scanner\n32 32\n255\n"), kPgm},
            {"plain pixmap, tab", Text("P3\t2 2\n255\n"), kPpm},
            {"two comment lines", Text("P6\n# one\n# two\n1 1\n255\n"), kPpm},
            {"comment of 248 bytes", Text("P6\n" + Comment(248) + "8 8\n255\n"), kPpm},
            {"comment of 249 bytes", Text("P6\n" + Comment(249) + "8 8\n255\n"), kRefused},
            {"comment without an end", Text("P6\n# no line end"), kRefused},
            {"no white space after the magic", Text("P3#c\n1 1\n"), kRefused},
            {"blank after a comment line", Text("P2\n# c\n 5 5\n"), kRefused},
            {"P7", Text("P7\n1\n"), kRefused},
            {"P0", Text("P0\n1\n"), kRefused},
            {"no width", Text("P6\nxyz\n"), kRefused},
            {"magic alone", Text("P6"), kRefused},
            {"white space to the end", Text("P6\n\n\n"), kRefused},
        },
        {kPbm, kPgm, kPpm});
}

// ---------------------------------------------------------------------------
// Record triples

Bytes Record(uint8_t highByte, uint16_t words) {
    // A record has a four-byte header, whose last two bytes hold the data length in 16-bit words,
    // low byte first. Record(9, 2) gives 00 09 02 00 and four data bytes, so the next record
    // starts at offset 8.
    return Cat({Bytes{0x00, highByte, static_cast<uint8_t>(words), static_cast<uint8_t>(words >> 8)},
                Fill(size_t{words} * 2, 0x41)});
}

TEST(RecordTriple, ThreeRecordsOfTypesEightNineTen) {
    // The three types may come in any order, but each has to appear once, so 8, 8, 10 fails. The
    // top bit of the type byte is ignored: 0x88 counts as 8 and 0x8A as 10. Data may follow the
    // third record, or the file may end right with it. A count of FF FF asks for 131070 bytes and
    // runs far past the end.
    ExpectIdentifiedWithin(
        {
            {"types 9, 10, 8", Cat({Record(9, 2), Record(10, 0), Record(8, 5)}), kTriple},
            {"types 8, 9, 10", Cat({Record(8, 1), Record(9, 1), Record(10, 1), Fill(10, 0)}), kTriple},
            {"flag bit on type 8", Cat({Record(0x88, 3), Record(9, 0), Record(0x8A, 0)}), kTriple},
            {"types 8, 8, 10", Cat({Record(8, 1), Record(8, 1), Record(10, 1)}), kRefused},
            {"type 11", Cat({Record(8, 1), Record(9, 1), Record(11, 1)}), kRefused},
            {"third record cut short", Cat({Record(8, 1), Record(9, 1), Hex("00 0A 01")}), kRefused},
            {"count runs past the end", Cat({Record(8, 1), Hex("00 09 FF FF")}), kRefused},
        },
        {kTriple});
}

}  // namespace
