// The extended catalogue through the driver: FI_IDFLAG_EXTENDED turns on the
// strong signatures before the classic walk and the refinements after it;
// without the flag every answer and explanation is the classic one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "support/identify.h"

namespace {

// Neither set of flags includes FI_IDFLAG_TEXT, so the cases below see the signatures, extensions
// and rules without the text fallback stepping in.
constexpr uint32_t kClassic = 0;
constexpr uint32_t kExtended = FI_IDFLAG_EXTENDED;

struct Outcome {
    uint16_t id = 0;
    FIExplanation why{};
};

// Runs one identification over bytes held in memory. The spec only points into the caller's bytes
// and name, which is enough because the object is closed before returning. The options object
// lives to the end of the function, so the flags are in force for the whole call.
Outcome Identify(const std::vector<uint8_t> &bytes, const std::string &name, uint32_t flags) {
    fitest::ScopedOptions options(flags);
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name.c_str()};
    IOObject *io = nullptr;
    EXPECT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 1), 0);
    Outcome out;
    FIIdHandleExplain(io, &out.id, &out.why);
    io->Close(io);
    return out;
}

// An unknown rule gives an empty string. A name longer than 127 characters would come back cut, as
// the four-byte buffer in the last test shows.
std::string RuleName(uint16_t rule) {
    char buffer[128];
    FIGetRuleName(rule, buffer, sizeof buffer);
    return buffer;
}

// Little-endian fields written into a zero-filled image.
struct Image {
    std::vector<uint8_t> bytes;
    explicit Image(size_t size) : bytes(size, 0) {}
    // Copies the text without its terminating NUL and without growing the image, so the offset
    // plus the length must stay within the size given at construction. Like the other writers it
    // returns the image, so calls can be chained.
    Image &At(size_t at, const std::string &text) {
        std::memcpy(bytes.data() + at, text.data(), text.size());
        return *this;
    }
    // Low byte first: 0x8664 is stored as 64 86. The caller must leave room for both bytes.
    Image &Le16(size_t at, uint16_t v) {
        bytes[at] = uint8_t(v);
        bytes[at + 1] = uint8_t(v >> 8);
        return *this;
    }
    // Built from two Le16 calls, low half first, so 0x6FFFFFFB is stored as FB FF FF 6F.
    Image &Le32(size_t at, uint32_t v) { return Le16(at, uint16_t(v)).Le16(at + 2, uint16_t(v >> 16)); }
    Image &Le64(size_t at, uint64_t v) { return Le32(at, uint32_t(v)).Le32(at + 4, uint32_t(v >> 32)); }
    // High byte first, for big-endian ELF and for the CA FE BA BE files: 61 is stored as 00 3D.
    Image &Be16(size_t at, uint16_t v) {
        bytes[at] = uint8_t(v >> 8);
        bytes[at + 1] = uint8_t(v);
        return *this;
    }
};

// An ELF header of either class and byte order with the type given.
Image Elf(bool wide, bool big, uint16_t type, size_t size = 256) {
    Image elf(size);
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF would otherwise be read as part of it. Byte 4 is the class (2 for 64-bit) and byte 5 the
    // byte order (2 for big-endian).
    elf.At(0, "\x7F" "ELF").bytes[4] = wide ? 2 : 1;
    elf.bytes[5] = big ? 2 : 1;
    elf.bytes[6] = 1;
    // The type field must follow the byte order just written to byte 5, or a reader would see type
    // 2 as 0x0200.
    if (big) elf.Be16(16, type);
    else elf.Le16(16, type);
    return elf;
}

// A 64-bit little-endian shared object with one PT_DYNAMIC program header
// whose entries hold DT_FLAGS_1 = flags1, then DT_NULL.
Image SharedObject(uint64_t flags1) {
    Image elf = Elf(true, false, 3, 512);
    // The program header table starts at 64, right behind the 64-byte ELF header, and holds one
    // 56-byte entry.
    elf.Le64(32, 64).Le16(54, 56).Le16(56, 1);           // e_phoff, e_phentsize, e_phnum
    // Within the program header, the file offset sits at +8 and the size in the file at +32. The
    // 32 bytes make room for two 16-byte dynamic entries.
    elf.Le32(64, 2).Le64(64 + 8, 200).Le64(64 + 32, 32);  // PT_DYNAMIC at 200, two entries
    // The tag goes at 200 and its value at 208. The closing DT_NULL at 216 needs no write, since
    // the image starts out zeroed. The PIE mark is bit 0x08000000, so 0x08000001 carries it and
    // 0x00000001 does not.
    elf.Le64(200, 0x6FFFFFFB).Le64(208, flags1);          // DT_FLAGS_1
    return elf;
}

// An MZ stub pointing at a PE header with the characteristics and
// optional-header magic given.
Image Pe(uint16_t characteristics, uint16_t magic, uint32_t lfanew = 0x80) {
    Image pe(512);
    pe.At(0, "MZ").Le32(0x3C, lfanew);
    // The header is written only if it fits up to the end of the magic, 26 bytes in. With 0x80
    // that is 154 of 512 bytes; with 0x4000 nothing is written and the stub keeps a pointer that
    // leaves the file.
    if (lfanew + 26 <= pe.bytes.size()) {
        // The explicit length of 4 keeps the two NULs, at which a string built from the plain
        // literal would stop. The machine field is the same for PE32 and PE32+ cases, so only the
        // magic tells those apart.
        pe.At(lfanew, std::string("PE\0\0", 4)).Le16(lfanew + 4, 0x8664);
        // Bit 0x2000 of the characteristics marks a DLL, which is the difference between 0x0102
        // and 0x2102 in the cases.
        pe.Le16(lfanew + 20, 240).Le16(lfanew + 22, characteristics).Le16(lfanew + 24, magic);
    }
    return pe;
}

std::vector<uint8_t> Text(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// One input with the answer expected under kExtended. Rule 0 means that no rule took part, and the
// classic run must then give the same ID.
struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *name;
    uint16_t extendedId;
    uint16_t rule;  // the rule the extended explanation names
};

// The table is built on the first call and kept, so the returned reference stays valid. Some rows
// differ in one field only: the two CA FE BA BE files are told apart by the number at offset 6,
// where 2 means a universal binary and 61 a class file.
const std::vector<Case> &Cases() {
    static const std::vector<Case> cases = {
        {"ELF relocatable object", Elf(true, false, 1).bytes, "a.o", 6003, 1},
        {"ELF executable, 32-bit big-endian", Elf(false, true, 2).bytes, "prog", 6000, 1},
        {"ELF core dump", Elf(true, false, 4).bytes, "core", 6004, 1},
        {"ELF shared object without a dynamic section", Elf(true, false, 3).bytes, "libx.so", 6002, 1},
        {"ELF shared object marked PIE", SharedObject(0x08000001).bytes, "prog", 6001, 1},
        {"ELF shared object with other DT_FLAGS_1", SharedObject(0x00000001).bytes, "liby.so", 6002, 1},
        {"PE32 executable", Pe(0x0102, 0x10B).bytes, "x.exe", 6007, 500},
        {"PE32 DLL", Pe(0x2102, 0x10B).bytes, "x.dll", 6008, 500},
        {"PE32+ executable", Pe(0x0022, 0x20B).bytes, "x.exe", 6009, 500},
        {"PE32+ DLL", Pe(0x2022, 0x20B).bytes, "x.dll", 6010, 500},
        {"MZ whose pointer leaves the file stays MZ", Pe(0x0102, 0x10B, 0x4000).bytes, "x.exe", 1800, 0},
        {"MZ pointing at no PE signature stays MZ", Image(512).At(0, "MZ").Le32(0x3C, 0x80).bytes, "x.exe", 1800, 0},
        {"MZ with a PE header of unknown magic stays MZ", Pe(0x0102, 0x30B).bytes, "x.exe", 1800, 0},
        {"Mach-O universal binary", Image(64).At(0, "\xCA\xFE\xBA\xBE").Be16(6, 2).bytes, "tool", 6006, 3},
        {"Java class file", Image(64).At(0, "\xCA\xFE\xBA\xBE").Be16(6, 61).bytes, "A.class", 6011, 4},
        {"Debian package", Text("!<arch>\ndebian-binary   1342177280  0     0     100644  4         `\n2.0\n"), "x.deb", 6015, 8},
        {"ar archive", Text("!<arch>\nlibfoo.o/       0           0     0     644     8         `\n"), "libfoo.a", 6014, 7},
        {"gzip that a classic heuristic would not reach first", Text("\x1F\x8B\x08\x00rest"), "x.gz", 1815, 27},
        {"TGA by its whole extension", Text("\x01\x02\x03\x04 any bytes"), "x.tga", 1512, 0},
    };
    return cases;
}

TEST(ExtendedDriver, EachCaseGetsItsAnswerAndItsRuleOnlyWithTheFlag) {
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.what);
        Outcome classic = Identify(c.bytes, c.name, kClassic);
        EXPECT_EQ(classic.why.rule, 0);
        EXPECT_EQ(classic.why.charset, FI_CHARSET_NONE);
        // The classic run is checked for the absence of any rule, not for a particular ID, because
        // the table records only the extended answer.
        EXPECT_NE(classic.why.decidedBy, FI_DECIDED_RULE);
        Outcome extended = Identify(c.bytes, c.name, kExtended);
        EXPECT_EQ(extended.id, c.extendedId);
        EXPECT_EQ(extended.why.rule, c.rule);
        if (c.rule != 0) {
            EXPECT_EQ(extended.why.decidedBy, FI_DECIDED_RULE);
            EXPECT_FALSE(RuleName(c.rule).empty());
        } else {
            EXPECT_EQ(extended.id, classic.id) << "no rule, so the classic answer";
        }
    }
}

// Entry, checker and entriesRun all stay 0 because the classic walk has not run when a strong
// signature answers.
TEST(ExtendedDriver, AStrongSignatureDecidesBeforeAnyClassicEntry) {
    Outcome out = Identify(Elf(true, false, 2).bytes, "prog", kExtended);
    EXPECT_EQ(out.why.decidedBy, FI_DECIDED_RULE);
    EXPECT_EQ(out.why.entry, 0);
    EXPECT_EQ(out.why.checker, 0);
    EXPECT_EQ(out.why.entriesRun, 0);
    EXPECT_EQ(RuleName(out.why.rule), "ELF header");
}

// Here the walk does run and finds MZ (1800) first. Rule 500 then replaces the ID but must leave
// the entry and the count of entries run as the walk set them.
TEST(ExtendedDriver, ARefinementKeepsWhatTheClassicWalkFound) {
    Outcome classic = Identify(Pe(0x0102, 0x10B).bytes, "x.exe", kClassic);
    Outcome extended = Identify(Pe(0x0102, 0x10B).bytes, "x.exe", kExtended);
    ASSERT_EQ(classic.id, 1800);
    EXPECT_EQ(extended.why.entry, classic.why.entry);
    EXPECT_EQ(extended.why.entriesRun, classic.why.entriesRun);
    EXPECT_EQ(RuleName(extended.why.rule), "PE header behind the MZ stub");
}

// Entries that decide by the extension alone need the whole extension in
// extended mode; classic mode keeps its three-character comparison.
TEST(ExtendedDriver, AnExtensionDecidesOnlyWhenItIsTheWholeExtension) {
    // The leading control bytes match no signature, which leaves the name to decide.
    const std::vector<uint8_t> bytes = Text("\x01\x02\x03\x04 nothing claims these bytes");
    struct Row {
        const char *name;
        // Classic mode compares three characters, so tgaxyz passes as tga and commit as com.
        // Extended mode withdraws such an answer and names rule 590. The x.TGA row shows that case
        // does not matter.
        uint16_t classicId, extendedId, rule;
    } rows[] = {
        {"x.tga", 1512, 1512, 0},
        {"x.TGA", 1512, 1512, 0},
        {"notes.tgaxyz", 1512, FI_UNIDENTIFIED, 590},
        {"readme.commit", 1801, FI_UNIDENTIFIED, 590},
        {"prog.com", 1801, 1801, 0},
        {"plot.hpgl", 1522, FI_UNIDENTIFIED, 590},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Identify(bytes, r.name, kClassic).id, r.classicId);
        Outcome out = Identify(bytes, r.name, kExtended);
        EXPECT_EQ(out.id, r.extendedId);
        EXPECT_EQ(out.why.rule, r.rule);
    }
}

TEST(ExtendedDriver, TheFlagIsReadWithTheTextFallbackOrWithout) {
    const std::vector<uint8_t> elf = Elf(true, false, 1).bytes;
    EXPECT_EQ(Identify(elf, "a.o", FI_IDFLAG_EXTENDED | FI_IDFLAG_TEXT).id, 6003);
    EXPECT_NE(Identify(elf, "a.o", FI_IDFLAG_TEXT).id, 6003);
    // No option set at all: classic.
    IOMemorySpec spec{elf.data(), uint32_t(elf.size()), "a.o"};
    // Opened by hand because Identify would set an option, even for flags of 0.
    IOObject *io = nullptr;
    ASSERT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 1), 0);
    uint16_t id = 0;
    FIIdHandle(io, &id);
    io->Close(io);
    // The ELF answers start at 6000, so a lower ID shows that the extended catalogue stayed off.
    EXPECT_LT(id, 6000);
}

TEST(ExtendedDriver, RuleNamesCoverTheCoreRulesAndNothingElse) {
    EXPECT_EQ(RuleName(0), "");
    EXPECT_EQ(RuleName(1), "ELF header");
    EXPECT_EQ(RuleName(590), "an extension decides only when it is the whole extension");
    // 499 is a gap in the numbering and 0xFFFF lies past its end; both must give an empty name.
    EXPECT_EQ(RuleName(499), "");
    EXPECT_EQ(RuleName(0xFFFF), "");
    char small[4];
    // Four bytes hold three characters and the NUL. The return value counts the characters
    // written, not the full length of the name.
    EXPECT_EQ(FIGetRuleName(1, small, sizeof small), 3);
    EXPECT_STREQ(small, "ELF");
}

}  // namespace
