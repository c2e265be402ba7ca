// The signature table, held to its own programs: for every entry that decides
// by bytes, class ID or extension, a file is made that satisfies the program,
// and identification must be decided by that entry, or by the earlier entry
// listed below as shadowing it. A mis-encoded operand, a misplaced entry or a
// change of order shows as a different deciding entry.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fi/fi.h"
#include "signature/bytecode.h"
#include "signature/table.h"
#include "support/counting_object.h"

namespace {

using namespace fisig;

// The byte that fills gaps left by SEEK and SKIP.
constexpr uint8_t kPad = 0x00;

// A file made from one program: its bytes, its name and, for class-ID
// entries, the storage class it must report.
struct Sample {
    std::vector<uint8_t> bytes;
    std::string name = "sample.bin";
    bool isStorage = false;
    uint8_t classId[kClassIdSize]{};
    uint16_t id = 0;       // the ID the program answers; 0 for a CHECK entry
    size_t endOffset = 0;  // SEEKEND distance, when the program seeks from the end
    std::vector<uint8_t> tail;
};

uint16_t Le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t *p) { return uint32_t(Le16(p)) | (uint32_t(Le16(p + 2)) << 16); }

// Writes a byte at the cursor, growing the file with padding as needed.
void Put(Sample &s, size_t &pos, bool atEnd, uint8_t b) {
    std::vector<uint8_t> &out = atEnd ? s.tail : s.bytes;
    if (out.size() <= pos) out.resize(pos + 1, kPad);
    out[pos++] = b;
}

// The simplest file that satisfies `program`: a literal gives its byte, NOT a
// byte next to the excluded one, RANGE its low bound, NOTRANGE16 the word just
// above the range, EITHER its first choice, SEEK and SKIP pad, EXT names the
// file (in lower case, which the driver folds) and CLSID makes it a storage.
Sample MakeSample(const uint8_t *program) {
    Sample s;
    size_t pos = 0;
    bool atEnd = false;
    for (size_t i = 0;;) {
        const uint8_t *p = program + i;
        if (p[0] != kEscape) { Put(s, pos, atEnd, p[0]); ++i; continue; }
        switch (p[1]) {
            case kEscape: Put(s, pos, atEnd, 0xFF); break;
            case kSeek: pos = Le32(p + 2); atEnd = false; break;
            case kRewind: pos = 0; atEnd = false; break;
            case kSeekEnd:
                s.endOffset = size_t(-int32_t(Le32(p + 2)));
                pos = 0;
                atEnd = true;
                break;
            case kNot: Put(s, pos, atEnd, uint8_t(p[2] ^ 1)); break;
            case kRange: for (int n = 0; n < p[2]; ++n) Put(s, pos, atEnd, p[3]); break;
            case kNotRange16:
                for (int n = 0; n < p[2]; ++n) {
                    uint16_t hi = Le16(p + 5);
                    uint16_t w = hi < 0xFFFF ? uint16_t(hi + 1) : uint16_t(Le16(p + 3) - 1);
                    Put(s, pos, atEnd, uint8_t(w));
                    Put(s, pos, atEnd, uint8_t(w >> 8));
                }
                break;
            case kSkip: {
                // Skipped bytes keep what an earlier instruction wrote there.
                pos += p[2];
                std::vector<uint8_t> &out = atEnd ? s.tail : s.bytes;
                if (out.size() < pos) out.resize(pos, kPad);
                break;
            }
            case kEither: Put(s, pos, atEnd, p[2]); break;
            case kExt: {
                std::string ext;
                for (int n = 0; n < p[2]; ++n) ext += char(std::tolower(p[3 + n]));
                s.name = "sample." + ext;
                break;
            }
            case kClsid:
                s.isStorage = true;
                std::memcpy(s.classId, p + 2, kClassIdSize);
                break;
            case kId: s.id = Le16(p + 2); break;
            case kCheck: break;
        }
        if (p[1] == kId || p[1] == kCheck) break;
        i += EscapeLength(p);
    }
    if (atEnd) {
        s.tail.resize(s.endOffset, kPad);
        s.bytes.insert(s.bytes.end(), s.tail.begin(), s.tail.end());
    }
    return s;
}

// A memory object that may also report itself as a structured storage with a
// class ID; it has no elements, so storage checkers find no stream to open.
struct SampleObject {
    fitest::CountingObject base;
    bool isStorage;
    uint8_t classId[kClassIdSize];

    explicit SampleObject(const Sample &s) : base(s.bytes, s.name), isStorage(s.isStorage) {
        std::memcpy(classId, s.classId, kClassIdSize);
        realGetInfo = base.io.GetInfo;
        base.io.GetInfo = &GetInfo;
    }

    static IOERR (*realGetInfo)(IOObject *, uint32_t, void *);
    static IOERR GetInfo(IOObject *io, uint32_t infoId, void *out) {
        SampleObject *self = reinterpret_cast<SampleObject *>(io);
        if (infoId == IOINFO_ISSTORAGE) return self->isStorage ? 0 : -1;
        if (infoId == IOINFO_CLASSID) {
            if (!self->isStorage) return -1;
            std::memcpy(out, self->classId, kClassIdSize);
            return 0;
        }
        return realGetInfo(io, infoId, out);
    }
};
IOERR (*SampleObject::realGetInfo)(IOObject *, uint32_t, void *) = nullptr;

// Entry (1-based) -> the earlier entry that decides its sample instead, and why.
// Every one is a true overlap of the two programs, not a fault: the earlier
// entry asks for a prefix, or for less, than the later one.
const std::map<int, int> kShadowedBy = {
    // 01 FE, a skipped byte, then 40-5F: the skipped byte of the sample is 00,
    // and every file that begins 01 FE 00 is 1048.
    {47, 45},
    // 09 04 x 00 then two bytes 00-04 and 00 01: with the low bounds the
    // sample reads 09 04 x 00 00 00 00 01, which is 1440's 09 04 x 00 <0-4> 00 00 01.
    {259, 254},
};

}  // namespace

TEST(Table, EverySampleIsDecidedByItsEntryOrTheListedShadow) {
    int tested = 0;
    for (size_t e = 0; e < FISignatureEntryCount; ++e) {
        const int entry = int(e) + 1;
        Sample s = MakeSample(FISignatureTable + FISignatureEntryStarts[e]);
        if (s.id == 0) continue;  // CHECK entries: the checker's own tests cover them
        ++tested;
        SampleObject obj(s);
        uint16_t id = 0;
        FIExplanation why{};
        ASSERT_EQ(FIIdHandleExplain(&obj.base.io, &id, &why), 0);
        auto shadow = kShadowedBy.find(entry);
        int expectedEntry = shadow == kShadowedBy.end() ? entry : shadow->second;
        EXPECT_EQ(why.entry, expectedEntry) << "entry " << entry << " (ID " << s.id << ") decided by entry "
                                            << why.entry << " with ID " << id;
        if (shadow == kShadowedBy.end()) {
            EXPECT_EQ(id, s.id) << "entry " << entry;
        }
    }
    EXPECT_EQ(tested, 282);
}

namespace {

struct KnownCase {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *name;
    uint16_t id;
};

std::vector<uint8_t> At(size_t offset, const std::vector<uint8_t> &bytes, uint8_t pad = 0) {
    std::vector<uint8_t> out(offset, pad);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> Text(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Published magic numbers and the table's own edge cases, written out by hand
// rather than derived from the table, so that a wrong operand or ID shows.
TEST(Table, WellKnownSignaturesGiveTheirIds) {
    const std::vector<uint8_t> pict2 = {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
    const std::vector<KnownCase> cases = {
        {"GIF89a", Text("GIF89a\x01\x00\x01\x00"), "a.bin", 1503},
        {"GIF87a", Text("GIF87a"), "a.bin", 1503},
        {"GIF8 with another version", Text("GIF88a"), "a.bin", 1999},
        {"PDF", Text("%PDF-1.4\n"), "a.bin", 1557},
        {"PDF behind 128 bytes", Cat(std::vector<uint8_t>(128, 'q'), Text("%PDF-1.7\n")), "a.bin", 1557},
        {"PDF behind 127 bytes", Cat(std::vector<uint8_t>(127, 'q'), Text("%PDF-1.7\n")), "a.bin", 1999},
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "a.bin", 1574},
        {"TIFF little-endian", Text(std::string("II*\0", 4)), "a.bin", 1501},
        {"TIFF big-endian", Text(std::string("MM\0*", 4)), "a.bin", 1501},
        {"BMP, 40-byte header", Cat(Text("BM"), At(12, {0x28, 0, 0, 0})), "a.bin", 1500},
        {"BMP, 124-byte header", Cat(Text("BM"), At(12, {0x7C, 0, 0, 0})), "a.bin", 1602},
        {"BMP, 12-byte core header", Cat(Text("BM"), At(12, {0x0C, 0, 0, 0})), "a.bin", 1514},
        {"PICT 2 at 522", Cat(At(522, pict2), {0}), "a.bin", 1506},
        {"PICT 2 at 10", Cat(At(10, pict2), {0}), "a.bin", 5004},
        {"PICT 2 bytes cut short at 522", At(522, {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x01}), "a.bin", 1999},
        {"32 FF then another byte", Cat(std::vector<uint8_t>(32, 0xFF), {0x00}), "a.bin", 1561},
        {"32 FF then the end", std::vector<uint8_t>(32, 0xFF), "a.bin", 1999},
        {"Targa by extension", Text("anything"), "picture.tga", 1512},
        {"Targa extension upper case", Text("anything"), "PICTURE.TGA", 1512},
        {"same bytes, no extension", Text("anything"), "picture", 1999},
        {"RTF", Text("{\\rtf1\\ansi}"), "a.bin", 1028},
        {"RTF, JIS", Text("{\\rtf1\\jis}"), "a.bin", 1091},
        {"WAVE", Cat(Text("RIFF"), Cat({0x24, 0, 0, 0}, Text("WAVEfmt "))), "a.bin", 1700},
        {"AVI", Cat(Text("RIFF"), Cat({0x24, 0, 0, 0}, Text("AVI LIST"))), "a.bin", 1701},
        {"MIDI", Cat(Text("MThd"), Cat({0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60}, Text("MTrk"))), "a.bin", 1702},
        {"ZIP", Text(std::string("PK\3\4\x14\0", 6)), "a.bin", 1802},
        {"ZIP, spanned marker first", Text(std::string("PK\7\x08PK\3\4", 8)), "a.bin", 1802},
        {"MZ executable", Text("MZ\x90"), "a.bin", 1800},
        {"COM by extension", Text("\xB4\x09"), "run.com", 1801},
        {"gzip", {0x1F, 0x8B, 0x08, 0x00}, "a.bin", 1815},
        {"compress", {0x1F, 0x9D, 0x90}, "a.bin", 1806},
        {"Photoshop", Text(std::string("8BPS\0\1", 6)), "a.bin", 1591},
        {"Sun raster", {0x59, 0xA6, 0x6A, 0x95}, "a.bin", 1559},
        {"placeable metafile", {0xD7, 0xCD, 0xC6, 0x9A}, "a.bin", 1508},
        {"Windows metafile", {0x01, 0x00, 0x09, 0x00, 0x00, 0x03}, "a.bin", 5000},
        {"enhanced metafile", At(40, Text(" EMF")), "a.bin", 1564},
        {"DWG R12", Text("AC1009"), "a.bin", 1552},
        {"DWG R14", Text("AC1014"), "a.bin", 1587},
        {"DWG AC1018", Text("AC1018"), "a.bin", 1585},
        {"SWF", Text("FWS\x01"), "a.bin", 1704},
        {"StuffIt", Text(std::string("SIT!\0\0\0\0\0\0rLau", 14)), "a.bin", 1812},
        {"LHA", Cat(Text(std::string("\x20\x00-lh5-", 7)), std::vector<uint8_t>(14, 0)), "a.bin", 1813},
        {"WordPerfect 5.1", Cat({0xFF}, Text(std::string("WPC\x10\0\0\0\x01\x0A\x00\x01\0\0\0\0", 15))), "a.bin", 1038},
        {"WordStar 2000", Text("\x7F WS2000\xFF" "1.00\xFF\xFF\xFF\xFF"), "a.bin", 1004},
        {"Jet database", Cat({0, 1, 0, 0}, Text("Standard Jet DB")), "a.bin", 1222},
        {"PCX", Cat({0x0A, 0x05, 0x01, 0x08}, At(61, {0x01})), "a.bin", 1502},
    };
    for (const KnownCase &c : cases) {
        Sample s;
        s.bytes = c.bytes;
        s.name = c.name;
        SampleObject obj(s);
        uint16_t id = 0;
        ASSERT_EQ(FIIdHandle(&obj.base.io, &id), 0);
        EXPECT_EQ(id, c.id) << c.what;
    }
}

// Class-ID entries read no file data; a storage whose class ID has no entry
// of its own, or is all zeros, is judged by its bytes like any file.
TEST(Table, StoragesAreDecidedByClassIdBeforeTheirBytes) {
    struct StorageCase {
        const char *what;
        const char *classId;  // binary layout, 16 bytes
        uint16_t id;
    };
    const StorageCase cases[] = {
        // {00020900-0000-0000-C000-000000000046}
        {"Word 6 class", "\x00\x09\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 1082},
        // {0002B400-...}: its checker finds no NativeContent_MAIN, the next entry answers
        {"Quattro class, checker declines", "\x00\xB4\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 1433},
        // {56616700-C154-11CE-8553-00AA00A1F95B}
        {"FlashPix class", "\x00\x67\x61\x56\x54\xC1\xCE\x11\x85\x53\x00\xAA\x00\xA1\xF9\x5B", 1594},
        {"unknown class, GIF bytes", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 1503},
        {"all-zero class, GIF bytes", "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 1503},
    };
    for (const StorageCase &c : cases) {
        Sample s;
        s.bytes = Text("GIF89a");
        s.isStorage = true;
        std::memcpy(s.classId, c.classId, kClassIdSize);
        SampleObject obj(s);
        uint16_t id = 0;
        ASSERT_EQ(FIIdHandle(&obj.base.io, &id), 0);
        EXPECT_EQ(id, c.id) << c.what;
    }
}

// A few entries written out in bytes, one for each kind of operand: a class
// ID in the binary layout, doubled literal FF, EXT, NOTRANGE16, SKIP with
// EITHER, a negative SEEKEND, and the GIF entry, each with its END.
TEST(Table, EncodesEntriesByteForByte) {
    struct Encoded {
        int entry;
        std::vector<uint8_t> bytes;
    };
    const Encoded cases[] = {
        {9, {0xFF, 0x10, 0x70, 0xAE, 0x7B, 0xEA, 0x3B, 0xFB, 0xCD, 0x11, 0xA9, 0x03, 0x00, 0xAA, 0x00, 0x51, 0x0E,
             0xA3, 0xFF, 0x08, 0x07, 0x06, 0xFF, 0xE0}},
        {52, {0xFF, 0x0A, 0x7F, 0x20, 0x57, 0x53, 0x32, 0x30, 0x30, 0x30, 0xFF, 0xFF, 0x31, 0x2E, 0x30, 0x30, 0xFF,
              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0xEC, 0x03, 0xFF, 0xE0}},
        {109, {0xFF, 0x0E, 0x03, 0x50, 0x57, 0x50, 0xFF, 0x0A, 0x5B, 0x76, 0x65, 0x72, 0x5D, 0x0D, 0x0A, 0xFF, 0x08,
               0x25, 0x04, 0xFF, 0xE0}},
        {117, {0xFF, 0x0A, 0x46, 0x46, 0x46, 0x46, 0x49, 0x49, 0x49, 0x49, 0xFF, 0x05, 0x01, 0x00, 0x00, 0x06, 0x00,
               0xFF, 0x08, 0x2D, 0x04, 0xFF, 0xE0}},
        {133, {0xFF, 0x0A, 0x47, 0x49, 0x46, 0x38, 0xFF, 0x0D, 0x37, 0x39, 0xFF, 0x08, 0xDF, 0x05, 0xFF, 0xE0}},
        {218, {0xFF, 0x0A, 0xFF, 0x06, 0x06, 0xED, 0xFB, 0xFF, 0x06, 0x02, 0xFF, 0x0D, 0x00, 0x01, 0xFF, 0x06, 0x01,
               0xFF, 0x05, 0x01, 0x00, 0x00, 0xC8, 0x00, 0xFF, 0x08, 0xB3, 0x04, 0xFF, 0xE0}},
        {323, {0xFF, 0x0F, 0xF9, 0xFF, 0xFF, 0xFF, 0x30, 0x02, 0xFE, 0xFC, 0xFE, 0x01, 0x00, 0xFF, 0x08, 0x27, 0x04,
               0xFF, 0xE0}},
    };
    for (const Encoded &c : cases) {
        size_t start = FISignatureEntryStarts[c.entry - 1];
        ASSERT_LE(start + c.bytes.size(), FISignatureTableSize);
        std::vector<uint8_t> actual(FISignatureTable + start, FISignatureTable + start + c.bytes.size());
        EXPECT_EQ(actual, c.bytes) << "entry " << c.entry;
    }
}

// The driver tests an entry's first bytes against the file's head before it
// runs it. An entry that rewinds and then seeks or skips is tested from where
// those leave the reader, like one that seeks there at once.
TEST(Table, EntryHeadsStartWhereALeadingSeekOrSkipLeavesTheReader) {
    struct Case {
        size_t entry;  // number, from 1
        uint32_t offset;
        const char *bytes;
        FIHeadLead lead;
    };
    const Case cases[] = {
        {129, 65, "JPEG", kLeadRewindSeek},   // REWIND, SEEK(65), "JPEG8BIM"
        {182, 128, "%PDF", kLeadRewindSkip},  // REWIND, SKIP(128), "%PDF-"
        {31, 0, "1\xBE", kLeadRewind},        // REWIND, "1", BE ...: nothing to move past
        {80, 640, "\x06WRD", kLeadSeek},      // SEEK(640), 06, "WRD PC"
    };
    for (const Case &c : cases) {
        const FIEntryHead &head = FISignatureEntryHeads[c.entry - 1];
        EXPECT_TRUE(head.positionsFirst) << c.entry;
        EXPECT_EQ(head.offset, c.offset) << c.entry;
        EXPECT_EQ(head.lead, c.lead) << c.entry;
        const size_t n = std::strlen(c.bytes);
        ASSERT_GE(head.tested, n) << c.entry;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(head.bytes[i].test, kHeadEquals) << c.entry << " byte " << i;
            EXPECT_EQ(head.bytes[i].a, uint8_t(c.bytes[i])) << c.entry << " byte " << i;
        }
    }
}

// The groups by which the driver leaves out entries whose first tested byte
// lies past byte 0: every entry that tests one such byte for a value first
// is in exactly one group, of its place and value, and no other entry is.
TEST(Table, LaterFirstTestsGroupEveryEntryThatTestsAByteLaterFirst) {
    std::vector<int> groupsOf(FISignatureEntryCount, 0);
    for (size_t g = 0; g < FISignatureLaterFirstTestCount; ++g) {
        const FILaterFirstTest &t = FISignatureLaterFirstTests[g];
        ASSERT_LT(t.word, kSignatureEntryWords);
        EXPECT_NE(t.bits, 0u) << "group " << g;
        for (size_t bit = 0; bit < 64; ++bit) {
            if (((t.bits >> bit) & 1) == 0) continue;
            size_t e = t.word * 64 + bit;
            ASSERT_LT(e, FISignatureEntryCount);
            const FIEntryHead &head = FISignatureEntryHeads[e];
            ++groupsOf[e];
            EXPECT_EQ(head.offset, t.offset) << "entry " << e + 1;
            ASSERT_GT(head.tested, 0) << "entry " << e + 1;
            EXPECT_EQ(head.bytes[0].test, kHeadEquals) << "entry " << e + 1;
            EXPECT_EQ(head.bytes[0].a, t.value) << "entry " << e + 1;
        }
    }
    size_t grouped = 0;
    for (size_t e = 0; e < FISignatureEntryCount; ++e) {
        const FIEntryHead &head = FISignatureEntryHeads[e];
        bool testsLaterFirst = head.tested != 0 && head.offset != 0 && head.offset <= UINT16_MAX &&
                               head.bytes[0].test == kHeadEquals;
        EXPECT_EQ(groupsOf[e], testsLaterFirst ? 1 : 0) << "entry " << e + 1;
        grouped += testsLaterFirst;
    }
    EXPECT_GE(grouped, 20u);  // the MacBinary places, 640, 507, 522, 1029 and more
}
