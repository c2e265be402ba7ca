// The fixed map from a checker ID (the operand of CHECK) to its checker.
#pragma once

#include <cstdint>

#include "checkers/checkers.h"

namespace fisig {

struct CheckerRow {
    uint16_t id;
    uint16_t (*check)(FIReader *);
    const char *name;
};

#define FI_CHECKER(id, fn) CheckerRow{id, fn, #fn}
inline constexpr CheckerRow kCheckerRows[] = {
    FI_CHECKER(1003, FICheckHighBitText),
    FI_CHECKER(1007, FICheckTextBlockHeader),
    FI_CHECKER(1010, FICheckWordChecksum),
    FI_CHECKER(1018, FICheckLengthChain),
    FI_CHECKER(1019, FICheckEscapeHeader),
    FI_CHECKER(1020, FICheckLayoutTrailer),
    FI_CHECKER(1021, FICheckPipeSequence120),
    FI_CHECKER(1023, FICheckFunctionCodes),
    FI_CHECKER(1025, FICheckPageMarkers),
    FI_CHECKER(1034, FICheckCodeCensus),
    FI_CHECKER(1041, FICheckTextDirectory),
    FI_CHECKER(1077, FICheckPipeSequence118),
    FI_CHECKER(1101, FICheckHtml),
    FI_CHECKER(1108, FICheckWordProHeader),
    FI_CHECKER(1132, FICheckMailHeaders),
    FI_CHECKER(1141, FICheckVCard),
    FI_CHECKER(1146, FICheckSummaryInfoVersion),
    FI_CHECKER(1150, FICheckXml),
    FI_CHECKER(1201, FICheckDescriptorHeader),
    FI_CHECKER(1206, FICheckFieldTypeList),
    FI_CHECKER(1210, FICheckRecordBackLink),
    FI_CHECKER(1212, FICheckRepeatedKey),
    FI_CHECKER(1213, FICheckSlotSentinel),
    FI_CHECKER(1416, FICheckTypedRecords),
    FI_CHECKER(1445, FICheckNativeContent),
    FI_CHECKER(1446, FICheckWorkbookYear),
    FI_CHECKER(1504, FICheckEpsTiffPreview),
    FI_CHECKER(1505, FICheckFaxBitStream),
    FI_CHECKER(1515, FICheckIconResource),
    FI_CHECKER(1518, FICheckMacPaint),
    FI_CHECKER(1528, FICheckCgmBinary),
    FI_CHECKER(1535, FICheckJpegMarkers),
    FI_CHECKER(1544, FICheckDxfText),
    FI_CHECKER(1569, FICheckIgesRecords),
    FI_CHECKER(1570, FICheckTaggedRecords),
    FI_CHECKER(1571, FICheckXbm),
    FI_CHECKER(1572, FICheckXpm),
    FI_CHECKER(1575, FICheckXwd),
    FI_CHECKER(1580, FICheckPostScript),
    FI_CHECKER(1588, FICheckNetpbm),
    FI_CHECKER(1601, FICheckRecordTriple),
    FI_CHECKER(1705, FICheckMovieAtoms),
    FI_CHECKER(1803, FICheckEmbeddedZip),
    FI_CHECKER(1807, FICheckTarHeader),
    FI_CHECKER(1814, FICheckEmbeddedLha),
    FI_CHECKER(1999, FICheckStorageByStreams),
};
#undef FI_CHECKER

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
