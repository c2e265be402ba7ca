// Storages without a class ID, told apart by the first well-known element
// they hold, and for some names by the first bytes of that element.
#include "checkers/storage/stream_names.h"

#include "checkers/checkers.h"
#include "checkers/storage/element.h"
#include "io/primitives.h"

namespace {

constexpr uint16_t kNoMatch = 0;

constexpr uint16_t kPowerPoint4 = 1538;
constexpr uint16_t kPowerPointDual = 1592;
constexpr uint16_t kPowerPoint = 1543;
constexpr uint16_t kPowerPointOther = 1600;
constexpr uint16_t kWord = 1082;
constexpr uint16_t kWordWithMark = 1146;
constexpr uint16_t kNovell = 1433;
constexpr uint16_t kPerfectOffice = 1555;
constexpr uint16_t kPerfectOfficeQuattro = 1444;
constexpr uint16_t kBook = 1424;
constexpr uint16_t kWorkbook = 1446;
constexpr uint16_t kNativeContent = 1445;

// The first 16-bit value of a "PowerPoint Document" stream that keeps 1543.
constexpr int32_t kPowerPointVersion = 3;
// The first 32-bit value of a "WordDocument" stream, in either byte pairing.
constexpr uint32_t kWordMarkLow = 0x00C1A5EC;
constexpr uint32_t kWordMarkSwapped = 0xC100ECA5;
// The start of a "PerfectOffice_MAIN" stream that makes 1444: 00 00 02 00 07 10.
constexpr uint32_t kPerfectOfficeLead = 0x200;
constexpr int32_t kPerfectOfficeKind = 0x1007;

// Each refinement reads the start of the found stream and answers, or 0
// when the bytes it needs are not there.
uint16_t RefinePowerPoint(FIReader *r) {
    int32_t first = FIReadLE16(r);
    if (first < 0) return kNoMatch;
    return first == kPowerPointVersion ? kPowerPoint : kPowerPointOther;
}

uint16_t RefineWord(FIReader *r) {
    uint32_t mark = 0;
    if (FIReadLE32(r, &mark) != 0) return kNoMatch;
    return mark == kWordMarkLow || mark == kWordMarkSwapped ? kWordWithMark : kWord;
}

uint16_t RefinePerfectOffice(FIReader *r) {
    uint32_t lead = 0;
    if (FIReadBE32(r, &lead) != 0) return kNoMatch;
    int32_t kind = FIReadLE16(r);
    if (kind < 0) return kNoMatch;
    return lead == kPerfectOfficeLead && kind == kPerfectOfficeKind ? kPerfectOfficeQuattro : kPerfectOffice;
}

// Whatever the values are, as long as both are there.
uint16_t RefineNativeContent(FIReader *r) {
    uint32_t first = 0, second = 0;
    if (FIReadLE32(r, &first) != 0 || FIReadLE32(r, &second) != 0) return kNoMatch;
    return kNativeContent;
}

using Refinement = uint16_t (*)(FIReader *);

// The rows whose answer depends on the stream's first bytes; the others
// answer their ID as soon as the element opens.
Refinement RefinementFor(uint32_t formatId) {
    switch (formatId) {
        case kPowerPoint: return &RefinePowerPoint;
        case kWord: return &RefineWord;
        case kPerfectOffice: return &RefinePerfectOffice;
        case kNativeContent: return &RefineNativeContent;
        default: return nullptr;
    }
}

// The answer of the first row whose element opens; 0 when none does. The
// element is closed before this returns, on every path.
uint16_t FirstFoundRow(IOObject *io) {
    for (const FIStorageStreamRow &row : FIStorageStreamTable) {
        fistorage::Element element(io, row.openType, row.streamName);
        if (!element.IsOpen()) continue;
        Refinement refine = RefinementFor(row.formatId);
        if (refine == nullptr) return static_cast<uint16_t>(row.formatId);
        // A stream no reader can be made over reads like one without bytes.
        FIReader *reader = element.Reader();
        return reader != nullptr ? refine(reader) : kNoMatch;
    }
    return kNoMatch;
}

}  // namespace

const FIStorageStreamRow FIStorageStreamTable[kStorageStreamRows] = {
    {"PP40", kPowerPoint4, IOOPEN_STREAM},
    {"PP97_DUALSTORAGE", kPowerPointDual, IOOPEN_STORAGE},
    {"PowerPoint Document", kPowerPoint, IOOPEN_STREAM},
    {"WordDocument", kWord, IOOPEN_STREAM},
    {"NOVELL_MAIN", kNovell, IOOPEN_STREAM},
    {"PerfectOffice_MAIN", kPerfectOffice, IOOPEN_STREAM},
    {"Book", kBook, IOOPEN_STREAM},
    {"BOOK", kBook, IOOPEN_STREAM},
    {"Workbook", kWorkbook, IOOPEN_STREAM},
    {"NativeContent_MAIN", kNativeContent, IOOPEN_STREAM},
};

uint16_t FICheckStorageByStreams(FIReader *reader) {
    if (!fistorage::IsStorage(reader->io)) return kNoMatch;
    uint16_t found = FirstFoundRow(reader->io);
    switch (found) {
        case kWordWithMark: return FICheckSummaryInfoVersion(reader);
        case kWorkbook: return FICheckWorkbookYear(reader);
        default: return found;  // 1600 included: its own check accepts at once
    }
}
