// Archive checkers, end to end through the signature table: tar headers,
// ZIP and LHA archives behind a stub.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "checkers/archives/tar.h"
#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/cases.h"
#include "support/counting_object.h"
#include "support/identify.h"

using fitest::IdentifyBytes;

namespace {

// The answers the tables below expect. kNone means that no entry claimed the bytes, while kMz on a
// stubbed ZIP means that the executable was reported instead of the archive. The embedded ZIP and
// LHA values are distinct from the plain ones, so a case also shows which kind of match was made.
constexpr uint16_t kNone = FI_UNIDENTIFIED;
constexpr uint16_t kTar = fiformat::kTarArchive;
constexpr uint16_t kZip = fiformat::kZIPArchive;
constexpr uint16_t kEmbeddedZip = fiformat::kZIPArchiveAfterOtherDataSelfExtracting;
constexpr uint16_t kMz = fiformat::kMSDOSExecutableMZ;
constexpr uint16_t kLha = fiformat::kLHAArchive;
constexpr uint16_t kEmbeddedLha = fiformat::kLHAArchiveAfterOtherDataSelfExtracting;

using fitest::BE32;
using fitest::Bytes;
using fitest::Cat;
using fitest::ExpectIdentified;
using fitest::LE16;
using fitest::LE32;

// Overwrites in place and grows the buffer only when the bytes reach past its end; any gap is
// filled with zeros. Passing b.size() as the offset therefore appends, which is how StubbedZip
// joins its records.
void Put(Bytes &b, size_t offset, const Bytes &bytes) {
    if (b.size() < offset + bytes.size()) b.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
}
// Copies the string's full length, embedded NULs included. Fields that hold a NUL must be built
// with an explicit length, since a string made from a bare literal ends at its first NUL.
void Put(Bytes &b, size_t offset, const std::string &s) { Put(b, offset, Bytes(s.begin(), s.end())); }

// --- tar -----------------------------------------------------------------------

constexpr size_t kChecksumAt = 148;

// A ustar header for a 5-byte member; the fields are set before the checksum is.
Bytes TarHeader(const std::string &name = "hello.txt", const std::string &mode = std::string("0000644\0", 8)) {
    // A full zeroed block, so each field not set below reads as NULs. The checksum field stays
    // zero too, until SetChecksum fills it.
    Bytes b(512, 0);
    Put(b, 0, name);
    Put(b, 100, mode);
    Put(b, 108, std::string("0001750\0", 8));
    Put(b, 116, std::string("0001750\0", 8));
    Put(b, 124, std::string("00000000005\0", 12));
    Put(b, 136, std::string("14723123456\0", 12));
    b[156] = '0';
    // The literal is split because "\000" would be read as a single octal escape, leaving fewer
    // than the 8 characters asked for.
    Put(b, 257, std::string("ustar\0" "00", 8));
    return b;
}

// Writes the checksum as GNU tar does: six octal digits, NUL, space; summed
// over signed or unsigned bytes.
void SetChecksum(Bytes &b, bool signedBytes = false) {
    // The checksum is defined with its own field counted as eight spaces, so they must be in place
    // before the sum; they add 8 * 32 = 256.
    std::memset(b.data() + kChecksumAt, ' ', 8);
    int32_t sum = 0;
    // The two readings differ by 256 for each byte above 0x7F: 0xC3 counts as 195 unsigned and as
    // -61 signed.
    for (uint8_t c : b) sum += signedBytes ? int32_t(int8_t(c)) : int32_t(c);
    char text[16];  // room for any unsigned value in octal
    std::snprintf(text, sizeof text, "%06o", unsigned(sum));
    // Six digits hold any unsigned sum: 512 bytes of 255 make 130560, which is 377000 in octal.
    std::memcpy(b.data() + kChecksumAt, text, 6);
    b[kChecksumAt + 6] = 0;
    b[kChecksumAt + 7] = ' ';
}

// Takes the header by value, so a caller can sum the same header both ways and keep its own copy
// unchanged.
Bytes SummedTar(Bytes b, bool signedBytes = false) {
    SetChecksum(b, signedBytes);
    return b;
}

// Makes the big-endian word sum (second byte signed) zero through the last word.
void ZeroWordSum(Bytes &b) {
    // Cleared first so that the sum covers only the other 510 bytes; the last word then has to
    // supply exactly the negated remainder, modulo 65536.
    b[510] = b[511] = 0;
    uint16_t sum = 0;
    for (size_t i = 0; i < 512; i += 2) sum = uint16_t(sum + b[i] * 256 + int8_t(b[i + 1]));
    uint16_t need = uint16_t(-sum);
    int8_t low = int8_t(need & 0xFF);
    b[511] = uint8_t(low);
    // The low byte is added as signed, so the high byte has to make up for a negative one. For
    // need 0x12F0, low is -16 and need - low is 0x1300, giving a high byte of 0x13; 0x13 * 256 -
    // 16 is 0x12F0 again.
    b[510] = uint8_t(uint16_t(need - low) >> 8);
}

TEST(TarHeader, AcceptsHeadersWhoseChecksumMatches) {
    // Five bytes of this name are above 0x7F, so its signed and unsigned sums lie 1280 apart and
    // the two cases below store different checksums.
    Bytes highName = TarHeader("caf\xC3\xA9-\xE2\x82\xAC.txt");
    Bytes archive = SummedTar(TarHeader());
    Put(archive, 512, std::string("hello"));
    archive.resize(10240, 0);
    ExpectIdentified({
        {"ustar header", SummedTar(TarHeader()), kTar},
        {"header with its data and end blocks", archive, kTar},
        {"name with high bytes, unsigned sum", SummedTar(highName), kTar},
        {"name with high bytes, signed sum", SummedTar(highName, true), kTar},
        {"mode with a trailing space and NUL", SummedTar(TarHeader("a", std::string("000644 \0", 8))), kTar},
        {"mode with a space between digits", SummedTar(TarHeader("a", "0000 644")), kTar},
        {"mode all NUL", SummedTar(TarHeader("a", std::string(8, '\0'))), kTar},
    });
}

TEST(TarHeader, RefusesBadFieldsAndChecksums) {
    Bytes wrongSum = SummedTar(TarHeader());
    // Flipping the lowest bit turns an octal digit into its neighbour, so the field still parses
    // and only its value is wrong.
    wrongSum[kChecksumAt + 5] ^= 1;
    Bytes wordSumZero = wrongSum;
    ZeroWordSum(wordSumZero);
    Bytes badChecksumChar = TarHeader();
    Put(badChecksumChar, kChecksumAt, std::string("0123x5\0 ", 8));
    Bytes badChecksumWordSumZero = badChecksumChar;
    ZeroWordSum(badChecksumWordSumZero);
    // Name and checksum read as zero: the zero word sum does not rescue it.
    Bytes zeroNameAndChecksum = TarHeader("");
    std::memset(zeroNameAndChecksum.data() + kChecksumAt, 0, 8);
    ZeroWordSum(zeroNameAndChecksum);
    Bytes gnuBase256Size = TarHeader();
    Put(gnuBase256Size, 124, Bytes{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
    // Summed after the size is replaced, so the checksum matches and the refusal rests on the size
    // field alone.
    SetChecksum(gnuBase256Size);
    Bytes shortBlock = SummedTar(TarHeader());
    // The byte dropped is a zero, so the sum still matches; only the length is short of a block.
    shortBlock.pop_back();
    ExpectIdentified({
        {"all-zero block", Bytes(512, 0), kNone},
        {"all-zero archive", Bytes(10240, 0), kNone},
        {"checksum off by one", wrongSum, kNone},
        {"wrong checksum, zero word sum", wordSumZero, kTar},
        {"bad byte in the checksum", badChecksumChar, kNone},
        {"bad byte in the checksum, zero word sum", badChecksumWordSumZero, kTar},
        {"zero name and checksum, zero word sum", zeroNameAndChecksum, kNone},
        {"stray byte in the mode", SummedTar(TarHeader("a", std::string("00006x4\0", 8))), kNone},
        {"size in base 256", gnuBase256Size, kNone},
        {"511 bytes", shortBlock, kNone},
    });
}

TEST(TarHeader, KeepsItsPlaceInTheTable) {
    // The raw block read leaves the host object after the block; the entries
    // that follow must still read the file from where they seek.
    Bytes gzip(5000, 0x5A);
    // Only the two signature bytes are set, and the file is longer than 512 bytes, so a whole
    // block can be read before the gzip entry gets its turn.
    gzip[0] = 0x1F;
    gzip[1] = 0x8B;
    ExpectIdentified({
        {"member named GIF89a.txt", SummedTar(TarHeader("GIF89a.txt")), fiformat::kGIFImage},
        {"gzip data after the tar test", gzip, fiformat::kGzipCompressedFile},
    });
}

TEST(OctalField, PassesOverNulAndSpaceAndStopsAtAStrayByte) {
    struct Field {
        std::string text;
        bool good;
        uint32_t value;
    };
    // On a stray byte the value keeps the digits read so far: "00006x4" fails with 6. An empty
    // field succeeds with zero. The split literal keeps "\0" and "1" from merging into one octal
    // escape.
    const Field fields[] = {
        {std::string("0000644\0", 8), true, 0644},
        {"  755   ", true, 0755},
        {std::string("\0" "1\0" "2 3", 6), true, 0123},
        {"00006x4", false, 06},
        {"9", false, 0},
        {"", true, 0},
        {"77777777777", true, 0xFFFFFFFFu},  // eleven digits wrap in 32 bits
    };
    for (const Field &f : fields) {
        // Starts as a value that no row expects, so a call that leaves the output unwritten fails
        // even where zero is the right result.
        uint32_t value = 0xDEAD;
        bool good = FIParseOctalField(reinterpret_cast<const uint8_t *>(f.text.data()), int16_t(f.text.size()), &value);
        EXPECT_EQ(good, f.good) << f.text;
        EXPECT_EQ(value, f.value) << f.text;
    }
}

// --- embedded ZIP ----------------------------------------------------------------

const Bytes kLocalHeaderSig = {'P', 'K', 3, 4};

// Nothing but the four signature bytes is present, so cases built on this show a match made by
// position, without a usable archive behind it.
Bytes WithSignatureAt(size_t size, size_t at) {
    Bytes b(size, 0);
    Put(b, at, kLocalHeaderSig);
    return b;
}

// A stored one-member ZIP archive behind a stub, offsets absolute as zip -A leaves them.
Bytes StubbedZip(Bytes stub) {
    const std::string name = "a.txt", data = "hello";
    // Taken before the stub is moved from: the stub's length is the local header's absolute
    // offset, which the directory entry stores at its byte 42.
    uint32_t local = uint32_t(stub.size());
    Bytes b = std::move(stub);
    Bytes lh = {'P', 'K', 3, 4, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put(lh, 14, LE32(0x3610A686));  // crc of "hello"
    Put(lh, 18, LE32(5));
    Put(lh, 22, LE32(5));
    Put(lh, 26, LE16(uint16_t(name.size())));
    Put(lh, 28, LE16(0));
    Put(lh, 30, name);
    Put(lh, lh.size(), data);
    Put(b, b.size(), lh);
    // Read once the 40-byte local record is appended, so it points just past it. With a 40000-byte
    // stub the directory is at 40040, the end record at 40091, and the file is 40113 bytes long.
    uint32_t directory = uint32_t(b.size());
    Bytes cd = {'P', 'K', 1, 2, 20, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put(cd, 16, LE32(0x3610A686));
    Put(cd, 20, LE32(5));
    Put(cd, 24, LE32(5));
    Put(cd, 28, LE16(uint16_t(name.size())));
    Put(cd, 30, Bytes(12, 0));
    Put(cd, 42, LE32(local));
    Put(cd, 46, name);
    Put(b, b.size(), cd);
    Bytes end = {'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0};
    Put(end, 12, LE32(uint32_t(cd.size())));
    Put(end, 16, LE32(directory));
    // With no archive comment the end record is the last 22 bytes of the file, which puts the
    // directory offset 6 bytes before the end.
    Put(end, 20, LE16(0));
    Put(b, b.size(), end);
    return b;
}

Bytes MzStub(size_t size) {
    Bytes b(size, 0);
    Put(b, 0, std::string("MZ"));
    return b;
}

TEST(EmbeddedZip, FindsTheLocalHeaderBehindAStub) {
    Bytes atStoredOffset = WithSignatureAt(16000, 0x3000);
    Put(atStoredOffset, 100, LE16(0x3000));
    Bytes storedOffsetShortFile = WithSignatureAt(15000, 0x3000);
    Put(storedOffsetShortFile, 100, LE16(0x3000));
    Bytes storedOffsetOutside = StubbedZip(MzStub(40000));
    // 65535 lies past the end of this 40113-byte file. The directory behind the stub is intact,
    // and the same archive without this stored offset is found through it.
    Put(storedOffsetOutside, 100, LE16(0xFFFF));
    Bytes huge = MzStub(20000);
    // Sits where an end record without a comment keeps its directory offset, though no end record
    // signature is written here.
    Put(huge, 20000 - 6, LE32(0xFFFFFFF0));
    // Database deviation 3: wrapped, 0xFFFFFFF0 + 42 is 26, where a member
    // offset leads to a local header; no such place is in the file.
    Bytes wrapsOntoAHeader = huge;
    Put(wrapsOntoAHeader, 26, LE32(0x3000));
    Put(wrapsOntoAHeader, 0x3000, kLocalHeaderSig);
    ExpectIdentified({
        {"at 12784 in 20000 bytes", WithSignatureAt(20000, 12784), kEmbeddedZip},
        {"at 15512 in 20000 bytes", WithSignatureAt(20000, 15512), kEmbeddedZip},
        {"at 12784 in 13000 bytes", WithSignatureAt(13000, 12784), kEmbeddedZip},
        {"at the offset stored at 100", atStoredOffset, kEmbeddedZip},
        {"stored offset in a 15000-byte file", storedOffsetShortFile, kNone},
        {"through the central directory behind a 40000-byte stub", StubbedZip(MzStub(40000)), kEmbeddedZip},
        {"stored offset beyond the end ends the test", storedOffsetOutside, kMz},
        {"central directory only, 15000 bytes", StubbedZip(Bytes(14800, 0)), kNone},
        {"directory offset that would wrap", huge, kMz},
        {"directory offset that would wrap onto a member offset", wrapsOntoAHeader, kMz},
        {"ZIP at offset 0 is a plain ZIP", StubbedZip({}), kZip},
        {"small stub: the executable wins", StubbedZip(MzStub(1000)), kMz},
        {"MZ stub with the archive at 12784", StubbedZip(MzStub(12784)), kEmbeddedZip},
    });
}

// --- embedded LHA ----------------------------------------------------------------

Bytes LhaAt(size_t size, size_t at, uint8_t level) {
    // The argument at is the place of the method string, which is two bytes into the header, so at
    // = 2 makes an archive that starts at offset 0.
    Bytes b(size, 0);
    Put(b, at, std::string("-lh5-"));
    // The level is byte 20 of the header, hence 18 past the method. It is skipped when the file
    // ends sooner: with at = 1002 it would be at 1020, outside a 1015-byte file.
    if (at + 18 < size) b[at + 18] = level;
    return b;
}

// The limits follow from the level byte's place: a method at 4096 - 19 = 4077 has its level at
// 4095, the last byte of the block. In the 20-byte case the level would be at offset 20, one past
// the end.
TEST(EmbeddedLha, FindsAHeaderInTheFirstBlock) {
    ExpectIdentified({
        {"method at 1002, level 2", LhaAt(4096, 1002, 2), kEmbeddedLha},
        {"level 0", LhaAt(4096, 1002, 0), kEmbeddedLha},
        {"level 3", LhaAt(4096, 1002, 3), kNone},
        {"last place the level byte can be read", LhaAt(4096, 4096 - 19, 1), kEmbeddedLha},
        {"level byte beyond the bytes read", LhaAt(1015, 1002, 0), kNone},
        {"header beyond the first 4096 bytes", LhaAt(9000, 5000, 1), kNone},
        {"at offset 0 it is a plain LHA archive", LhaAt(100, 2, 1), kLha},
        {"20 bytes", Bytes{0, 0, '-', 'l', 'h', '5', '-', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kNone},
    });
}

}  // namespace
