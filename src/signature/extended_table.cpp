// The extended table: one line per strong signature, each with its rule.
//
// A strong signature is a long magic number that no file of a classic
// format begins with, so that any classic answer for such a file can only
// have come from a heuristic. With FI_IDFLAG_EXTENDED set, the entries that
// test the file's first bytes run before the classic walk, and the first
// that answers decides. The few that test only a later place (DICOM's DICM
// after its free preamble, an ICC profile's acsp) cannot rule out a classic
// signature at the start, so they run after the walk, and only where no
// classic signature decided (a checker alone, the text fallback, nothing). Entries
// either answer an ID or hand over to a checker (CHECK names the rule, and
// the extended dispatch below maps the rule to its checker).
//
// That no line takes a file the classic table claims by its own signature
// is tested over the classic table's entries and every classic fixture
// (tests/extended_table_test.cpp, tests/extended_preserves_classic_test.cpp).
#include "signature/extended_table.h"

#include <array>

#include "checkers/executables/executables.h"
#include "checkers/extended.h"
#include "formats/registry.h"
#include "signature/bytecode.h"
#include "signature/extended_rules.h"
#include "signature/table_build.h"

namespace fisig {

struct RuleLine {
    uint16_t rule;
    const char *name;
    Entry program;
};

constexpr const Entry &ProgramOf(const RuleLine &line) { return line.program; }

}  // namespace fisig

namespace {

using namespace fisig;
using namespace fiext;
using namespace fiformat;

// Classic formats that an extended line may answer: files that a classic
// heuristic can take before the classic signature is reached.
constexpr uint16_t kClassicGzip = 1815;
constexpr uint16_t kClassicMidi = 1702;

constexpr RuleLine kLines[] = {
    // Executables and object code
    {kRuleElf, "ELF header", E(REWIND, X("7F"), T("ELF"), RANGE(1, 0x01, 0x02), RANGE(1, 0x01, 0x02), X("01"), CHECK(kRuleElf))},
    {kRuleMachO, "Mach-O header", E(REWIND, X("FE ED FA"), EITHER(0xCE, 0xCF), ID(kMachOBinary))},
    {kRuleMachO, "Mach-O header", E(REWIND, EITHER(0xCE, 0xCF), X("FA ED FE"), ID(kMachOBinary))},
    // CA FE BA BE starts both: a universal binary counts its architectures
    // (a handful), a class file gives its version (major 45 and up).
    {kRuleMachOFat, "Mach-O universal header", E(REWIND, X("CA FE BA BE 00 00 00"), RANGE(1, 0x01, 0x13), ID(kMachOUniversalBinary))},
    {kRuleJavaClass, "Java class file header", E(REWIND, X("CA FE BA BE"), SKIP(2), X("00"), RANGE(1, 0x2D, 0x7F), ID(kJavaClass))},
    {kRuleWebAssembly, "WebAssembly module header", E(REWIND, X("00"), T("asm"), X("01 00 00 00"), ID(kWebAssemblyModule))},
    // Python 3.7 and later: a magic word of 0D42 and up (little-endian, so
    // never a zero first byte), CR LF, then a 32-bit flags word of 0 to 3.
    // Python 2.7: 03 F3 CR LF.
    {kRulePythonBytecode, "Python bytecode header", E(REWIND, NOT(0x00), RANGE(1, 0x0D, 0x0E), X("0D 0A"), RANGE(1, 0x00, 0x03), X("00 00 00"), ID(kPythonBytecode))},
    {kRulePythonBytecode, "Python bytecode header", E(REWIND, X("03 F3 0D 0A"), ID(kPythonBytecode))},

    // Archives, packages and compressed data
    {kRuleDebianPackage, "Debian package: ar archive opening with debian-binary", E(REWIND, T("!<arch>"), X("0A"), T("debian-binary"), ID(kDebianPackage))},
    {kRuleAr, "ar archive header", E(REWIND, T("!<arch>"), X("0A"), ID(kArArchive))},
    {kRuleRpm, "RPM lead", E(REWIND, X("ED AB EE DB"), RANGE(1, 0x03, 0x04), ID(kRpmPackage))},
    {kRuleXz, "xz stream header", E(REWIND, X("FD"), T("7zXZ"), X("00"), ID(kXzCompressed))},
    {kRuleZstd, "Zstandard frame", E(REWIND, X("28 B5 2F FD"), ID(kZstdCompressed))},
    {kRuleSevenZip, "7-Zip signature header", E(REWIND, T("7z"), X("BC AF 27 1C"), ID(kSevenZipArchive))},
    // "BZh", the block size, then the first block's or the end-of-stream magic.
    {kRuleBzip2, "bzip2 stream header", E(REWIND, T("BZh"), RANGE(1, 0x31, 0x39), EITHER(0x31, 0x17), EITHER(0x41, 0x72), EITHER(0x59, 0x45), EITHER(0x26, 0x38), ID(kBzip2Compressed))},
    {kRuleLz4, "LZ4 frame", E(REWIND, X("04 22 4D 18"), ID(kLz4Compressed))},
    {kRuleLzip, "lzip header", E(REWIND, T("LZIP"), X("01"), ID(kLzipCompressed))},
    {kRuleCpio, "cpio ASCII header", E(REWIND, T("07070"), EITHER(0x31, 0x32), ID(kCpioArchive))},
    {kRuleCpio, "cpio ASCII header", E(REWIND, T("070707"), ID(kCpioArchive))},
    {kRuleGzip, "gzip member header (deflate)", E(REWIND, X("1F 8B 08"), ID(kClassicGzip))},

    // Databases
    {kRuleSqlite, "SQLite header", E(REWIND, T("SQLite format 3"), X("00"), ID(kSqliteDatabase))},
    {kRuleParquet, "Parquet magic at both ends", E(REWIND, T("PAR1"), SEEKEND(-4), T("PAR1"), ID(kParquetFile))},

    // Fonts: the sfnt version, then a table count of 1 to 64
    {kRuleTrueType, "TrueType sfnt header", E(REWIND, X("00 01 00 00 00"), RANGE(1, 0x01, 0x40), ID(kTrueTypeFont))},
    {kRuleTrueType, "TrueType sfnt header", E(REWIND, T("true"), X("00"), RANGE(1, 0x01, 0x40), ID(kTrueTypeFont))},
    {kRuleOpenType, "OpenType CFF sfnt header", E(REWIND, T("OTTO"), X("00"), RANGE(1, 0x01, 0x40), ID(kOpenTypeFont))},
    {kRuleFontCollection, "font collection header", E(REWIND, T("ttcf"), X("00"), RANGE(1, 0x01, 0x02), X("00 00"), ID(kFontCollection))},
    {kRuleWoff, "WOFF header", E(REWIND, T("wOFF"), EITHER(0x00, 0x4F), EITHER(0x01, 0x54), EITHER(0x00, 0x54), EITHER(0x00, 0x4F), ID(kWoffFont))},
    {kRuleWoff2, "WOFF2 header", E(REWIND, T("wOF2"), EITHER(0x00, 0x4F), EITHER(0x01, 0x54), EITHER(0x00, 0x54), EITHER(0x00, 0x4F), ID(kWoff2Font))},

    // Images, audio and video
    {kRuleWebP, "RIFF WEBP header", E(REWIND, T("RIFF"), SKIP(4), T("WEBPVP8"), ID(kWebPImage))},
    // The STREAMINFO block comes first, 34 bytes long; its last-block bit may be set.
    {kRuleFlac, "FLAC stream header", E(REWIND, T("fLaC"), EITHER(0x00, 0x80), X("00 00 22"), ID(kFlacAudio))},
    // The classic MIDI signature itself, run before the heuristics that can
    // take a MIDI file first.
    {kRuleMidi, "MIDI header and track chunks", E(REWIND, T("MThd"), X("00 00 00 06"), SKIP(6), T("MTrk"), ID(kClassicMidi))},
    {kRuleIsoMedia, "ISO base media ftyp box", E(REWIND, X("00 00 00"), RANGE(1, 0x10, 0xFF), T("ftyp"), CHECK(kRuleIsoMedia))},
    {kRuleMatroska, "EBML header", E(REWIND, X("1A 45 DF A3"), CHECK(kRuleMatroska))},
    {kRuleOgg, "Ogg page header", E(REWIND, T("OggS"), X("00"), CHECK(kRuleOgg))},
    {kRuleId3, "ID3v2 tag", E(REWIND, T("ID3"), RANGE(1, 0x02, 0x04), X("00"), CHECK(kRuleId3))},
    // Sync bits, then a second byte below FF (FF FF would be layer I, which
    // is not named, and begins classic entries); the checker wants three
    // frames in a row.
    {kRuleMpegFrames, "MPEG audio frames without a tag", E(REWIND, X("FF"), RANGE(1, 0xE0, 0xFE), CHECK(kRuleMpegFrames))},
    {kRuleDicom, "DICOM preamble and DICM", E(SEEK(128), T("DICM"), CHECK(kRuleDicom))},
    {kRuleIccProfile, "ICC profile header", E(SEEK(36), T("acsp"), CHECK(kRuleIccProfile))},

    // Other data
    // A terminfo header is six little-endian counts after the magic: names
    // under 512 bytes, booleans under 64, numbers, strings under 768 and a
    // string table under 32 KiB, so their high bytes are small; the names
    // section follows at 12, printable, and never holds a brace (at 20, it
    // parts the header from a Corel metafile's).
    {kRuleTerminfo, "terminfo header", E(REWIND, X("1A 01"), SKIP(1), RANGE(1, 0x00, 0x01), RANGE(1, 0x00, 0x3F), X("00"), SKIP(1), X("00"), SKIP(1), RANGE(1, 0x00, 0x02), SKIP(1), RANGE(1, 0x00, 0x7F), RANGE(1, 0x21, 0x7E), SKIP(7), NOT(0x7B), ID(kTerminfoEntry))},
    {kRuleTerminfo, "terminfo header", E(REWIND, X("1E 02"), SKIP(1), RANGE(1, 0x00, 0x01), RANGE(1, 0x00, 0x3F), X("00"), SKIP(1), X("00"), SKIP(1), RANGE(1, 0x00, 0x02), SKIP(1), RANGE(1, 0x00, 0x7F), RANGE(1, 0x21, 0x7E), SKIP(7), NOT(0x7B), ID(kTerminfoEntryExtended))},
    {kRuleHdf5, "HDF5 superblock signature", E(REWIND, X("89"), T("HDF"), X("0D 0A 1A 0A"), ID(kHdf5File))},
    {kRuleJavaModule, "jmod header before its ZIP", E(REWIND, T("JM"), X("01 00"), T("PK"), X("03 04"), ID(kJavaModule))},
    {kRuleGettext, "gettext catalog magic", E(REWIND, X("DE 12 04 95"), RANGE(1, 0x00, 0x01), X("00 00 00"), ID(kGettextCatalog))},
    {kRuleGettext, "gettext catalog magic", E(REWIND, X("95 04 12 DE 00 00 00"), RANGE(1, 0x00, 0x01), ID(kGettextCatalog))},
};

constexpr size_t kLineCount = sizeof kLines / sizeof kLines[0];

// The checkers that extended entries hand over to, by the rule of the entry.
struct ExtendedChecker {
    uint16_t rule;
    uint16_t (*check)(FIReader *);
    const char *name;
};

#define FI_EXTENDED_CHECKER(rule, fn) ExtendedChecker{rule, fn, #fn}
constexpr ExtendedChecker kCheckers[] = {
    FI_EXTENDED_CHECKER(kRuleElf, FICheckElf),
    FI_EXTENDED_CHECKER(kRuleIsoMedia, FICheckIsoMedia),
    FI_EXTENDED_CHECKER(kRuleMatroska, FICheckMatroska),
    FI_EXTENDED_CHECKER(kRuleOgg, FICheckOgg),
    FI_EXTENDED_CHECKER(kRuleId3, FICheckId3Audio),
    FI_EXTENDED_CHECKER(kRuleMpegFrames, FICheckMpegFrames),
    FI_EXTENDED_CHECKER(kRuleDicom, FICheckDicom),
    FI_EXTENDED_CHECKER(kRuleIccProfile, FICheckIccProfile),
};
#undef FI_EXTENDED_CHECKER

constexpr size_t kCheckerCount = sizeof kCheckers / sizeof kCheckers[0];

// Index of the rule's checker, kCheckerCount when it has none: an index, not
// a pointer, so that the compile-time checks stay constant under sanitizers.
constexpr size_t CheckerIndex(uint16_t rule) {
    for (size_t i = 0; i < kCheckerCount; ++i)
        if (kCheckers[i].rule == rule) return i;
    return kCheckerCount;
}

// Rules that refine a classic answer after the walk, named here with the
// table's so that one place names every rule below 600.
struct RuleName {
    uint16_t rule;
    const char *name;
};
constexpr RuleName kRefinementNames[] = {
    {kRulePortableExecutable, "PE header behind the MZ stub"},
    {kRuleExactExtension, "an extension decides only when it is the whole extension"},
};

// ---------------------------------------------------------------------------
// Invariants

// Every entry positions the reader first, so the classic walk after this
// table needs no knowledge of where it left the reader, and the driver can
// test its head against the file's first block.
constexpr bool PositionsFirst() {
    for (const RuleLine &line : kLines) {
        const Entry &e = line.program;
        if (e.size < 2 || e.bytes[0] != kEscape || (e.bytes[1] != kRewind && e.bytes[1] != kSeek)) return false;
    }
    return true;
}

// A CHECK names its own entry's rule, and that rule has a checker.
constexpr bool ChecksNameTheirRule() {
    for (const RuleLine &line : kLines) {
        uint16_t key = CheckerOf(line.program);
        if (key != 0 && (key != line.rule || CheckerIndex(key) == kCheckerCount)) return false;
    }
    for (const ExtendedChecker &c : kCheckers) {
        bool used = false;
        for (const RuleLine &line : kLines) used = used || CheckerOf(line.program) == c.rule;
        if (!used) return false;
    }
    return true;
}

// What an entry answers is an extended format, or one of the few classic
// formats that a classic heuristic can misname.
constexpr bool AnswersKnownFormats() {
    for (const RuleLine &line : kLines) {
        uint16_t id = IdOf(line.program);
        if (id == 0) continue;
        if (!Exists(id)) return false;
        if (IsClassic(id) && id != kClassicGzip && id != kClassicMidi) return false;
    }
    return true;
}

constexpr bool RulesInTheirRange() {
    for (const RuleLine &line : kLines)
        if (line.rule == 0 || line.rule > kLastStrongRule) return false;
    return true;
}

// Lines that share a rule share its name.
constexpr bool OneNamePerRule() {
    for (const RuleLine &a : kLines)
        for (const RuleLine &b : kLines)
            if (a.rule == b.rule && !fiformat::detail::SameText(a.name, b.name)) return false;
    return true;
}

static_assert(AllEntriesSound(kLines), "every entry is whole instructions ending with ID or CHECK, without FF E0/E1");
static_assert(PositionsFirst(), "every extended entry begins with REWIND or SEEK");
static_assert(ChecksNameTheirRule(), "each CHECK names its own rule, and each extended checker is used");
static_assert(AnswersKnownFormats(), "entries answer registered extended IDs (or gzip, MIDI)");
static_assert(RulesInTheirRange(), "strong signatures are rules 1..499");
static_assert(OneNamePerRule(), "lines of one rule carry one name");
static_assert((kLineCount + 63) / 64 == kExtendedEntryWords, "one bit per entry");

// ---------------------------------------------------------------------------
// Assembly

constexpr size_t kTableSize = TableSize(kLines);
constexpr std::array<uint8_t, kTableSize> kTable = Assemble<kTableSize>(kLines);
static_assert(kTableSize <= 0xFFFF, "entry offsets fit 16 bits");
constexpr std::array<uint16_t, kLineCount> kStarts = EntryStarts(kLines);
constexpr std::array<FIEntryHead, kLineCount> kHeads = EntryHeads(kLines);
constexpr FIFirstByteIndexOf<kExtendedEntryWords> kIndex = FirstByteIndex<kExtendedEntryWords>(kHeads);

constexpr std::array<uint16_t, kLineCount> Rules() {
    std::array<uint16_t, kLineCount> rules{};
    for (size_t i = 0; i < kLineCount; ++i) rules[i] = kLines[i].rule;
    return rules;
}
constexpr std::array<uint16_t, kLineCount> kRules = Rules();

}  // namespace

extern const uint8_t *const FIExtendedTable = kTable.data();
extern const size_t FIExtendedEntryCount = kLineCount;
extern const uint16_t *const FIExtendedEntryStarts = kStarts.data();
extern const FIEntryHead *const FIExtendedEntryHeads = kHeads.data();
extern const uint16_t *const FIExtendedEntryRules = kRules.data();
extern const FIFirstByteIndexOf<kExtendedEntryWords> *const FIExtendedFirstByteIndex = &kIndex;

const char *FICoreRuleName(uint16_t rule) {
    for (const RuleLine &line : kLines)
        if (line.rule == rule) return line.name;
    for (const RuleName &r : kRefinementNames)
        if (r.rule == rule) return r.name;
    return nullptr;
}

uint16_t FIRunExtendedChecker(uint16_t rule, FIReader *reader) {
    size_t i = CheckerIndex(rule);
    return i != kCheckerCount ? kCheckers[i].check(reader) : 0;
}

const char *FIExtendedCheckerName(uint16_t rule) {
    size_t i = CheckerIndex(rule);
    return i != kCheckerCount ? kCheckers[i].name : nullptr;
}
