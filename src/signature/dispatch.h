// The fixed map from a checker ID (the operand of CHECK) to its checker.
#pragma once

#include <cstdint>

#include "checkers/checkers.h"

namespace fisig {

// Where a checker starts reading, which tells the driver whether the reader
// must first be brought to where the entries before would have left it.
enum class ReaderStart : uint8_t {
    kWhereItStands,  // it reads on from wherever the reader stands
    kPlacesIt,       // it positions the reader before it reads: answer and reader after it
                     // are the same wherever the reader stood
    kLeavesIt,       // it reads the head or the host object itself and never moves the
                     // reader: its answer is the same wherever the reader stood
};

struct CheckerRow {
    uint16_t id;
    uint16_t (*check)(FIReader *);
    const char *name;
    ReaderStart start;
};

#define FI_CHECKER(id, fn) CheckerRow{id, fn, #fn, ReaderStart::kWhereItStands}
#define FI_PLACING(id, fn) CheckerRow{id, fn, #fn, ReaderStart::kPlacesIt}
#define FI_RAW(id, fn) CheckerRow{id, fn, #fn, ReaderStart::kLeavesIt}
inline constexpr CheckerRow kCheckerRows[] = {
    FI_PLACING(1003, FICheckHighBitText),
    FI_PLACING(1007, FICheckTextBlockHeader),
    FI_PLACING(1010, FICheckWordChecksum),
    FI_PLACING(1018, FICheckLengthChain),
    FI_PLACING(1019, FICheckEscapeHeader),
    FI_PLACING(1020, FICheckLayoutTrailer),
    FI_PLACING(1021, FICheckPipeSequence120),
    FI_PLACING(1023, FICheckFunctionCodes),
    FI_PLACING(1025, FICheckPageMarkers),
    FI_PLACING(1034, FICheckCodeCensus),
    FI_PLACING(1041, FICheckTextDirectory),
    FI_PLACING(1077, FICheckPipeSequence118),
    FI_PLACING(1101, FICheckHtml),
    FI_PLACING(1108, FICheckWordProHeader),
    FI_PLACING(1132, FICheckMailHeaders),
    FI_PLACING(1141, FICheckVCard),
    FI_RAW(1146, FICheckSummaryInfoVersion),
    FI_PLACING(1150, FICheckXml),
    FI_PLACING(1201, FICheckDescriptorHeader),
    FI_PLACING(1206, FICheckFieldTypeList),
    FI_PLACING(1210, FICheckRecordBackLink),
    FI_PLACING(1212, FICheckRepeatedKey),
    FI_PLACING(1213, FICheckSlotSentinel),
    FI_CHECKER(1416, FICheckTypedRecords),
    FI_RAW(1445, FICheckNativeContent),
    FI_RAW(1446, FICheckWorkbookYear),
    FI_PLACING(1504, FICheckEpsTiffPreview),
    FI_RAW(1505, FICheckFaxBitStream),
    FI_PLACING(1515, FICheckIconResource),
    FI_PLACING(1518, FICheckMacPaint),
    FI_PLACING(1528, FICheckCgmBinary),
    FI_CHECKER(1535, FICheckJpegMarkers),
    FI_PLACING(1544, FICheckDxfText),
    FI_RAW(1569, FICheckIgesRecords),
    FI_RAW(1570, FICheckTaggedRecords),
    FI_RAW(1571, FICheckXbm),
    FI_RAW(1572, FICheckXpm),
    FI_PLACING(1575, FICheckXwd),
    FI_PLACING(1580, FICheckPostScript),
    FI_PLACING(1588, FICheckNetpbm),
    FI_PLACING(1601, FICheckRecordTriple),
    FI_PLACING(1705, FICheckMovieAtoms),
    FI_PLACING(1803, FICheckEmbeddedZip),
    FI_RAW(1807, FICheckTarHeader),
    FI_RAW(1814, FICheckEmbeddedLha),
    FI_RAW(1999, FICheckStorageByStreams),
};
#undef FI_CHECKER
#undef FI_PLACING
#undef FI_RAW

inline constexpr size_t kCheckerCount = sizeof(kCheckerRows) / sizeof(kCheckerRows[0]);
static_assert(kCheckerCount == 46, "the dispatch knows 46 checkers");

constexpr bool CheckerRowsAscending() {
    for (size_t i = 1; i < kCheckerCount; ++i)
        if (kCheckerRows[i - 1].id >= kCheckerRows[i].id) return false;
    return true;
}
static_assert(CheckerRowsAscending(), "checker rows are sorted by ID, each once");

// A bool rather than a pointer test, so that compile-time checks stay constant
// expressions when the sanitizers instrument pointer comparisons.
constexpr bool HasChecker(uint16_t id) {
    for (const CheckerRow &row : kCheckerRows)
        if (row.id == id) return true;
    return false;
}

// The row of each checker ID, from a table indexed by the ID: a file that
// no signature claims runs some forty stand-alone checkers.
inline constexpr uint16_t kFirstCheckerId = kCheckerRows[0].id;
inline constexpr uint16_t kLastCheckerId = kCheckerRows[kCheckerCount - 1].id;
inline constexpr uint8_t kNoRow = 0xFF;
static_assert(kCheckerCount < kNoRow, "row numbers fit a byte");

struct CheckerIndex {
    uint8_t row[kLastCheckerId - kFirstCheckerId + 1];
};

constexpr CheckerIndex MakeCheckerIndex() {
    CheckerIndex index{};
    for (uint8_t &r : index.row) r = kNoRow;
    for (size_t i = 0; i < kCheckerCount; ++i) index.row[kCheckerRows[i].id - kFirstCheckerId] = uint8_t(i);
    return index;
}
inline constexpr CheckerIndex kCheckerIndex = MakeCheckerIndex();

constexpr const CheckerRow *FindChecker(uint16_t id) {
    if (id < kFirstCheckerId || id > kLastCheckerId) return nullptr;
    uint8_t r = kCheckerIndex.row[id - kFirstCheckerId];
    return r == kNoRow ? nullptr : &kCheckerRows[r];
}

}  // namespace fisig

// The answer of the checker keyed by id; 0 for an ID that has no checker.
uint16_t FIRunChecker(uint16_t id, FIReader *reader);
