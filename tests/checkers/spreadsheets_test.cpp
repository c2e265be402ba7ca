// The typed-record spreadsheet checker, end to end through the signature
// table: a range record and two settings among the first five records, and
// the earlier worksheet entries that claim their own versions first.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/cases.h"

namespace {

constexpr uint16_t kNone = FI_UNIDENTIFIED;
constexpr uint16_t kSymphony = fiformat::kLotusSymphonyWorksheetWRK;
constexpr uint16_t kWks = fiformat::kLotus123WorksheetWKS;
constexpr uint16_t kWk1 = fiformat::kLotus123WorksheetWK1;
constexpr uint16_t kTypedRecords = fiformat::kSpreadsheetOfTypedRecords;

using fitest::Bytes;
using fitest::ExpectIdentified;

Bytes Record(uint16_t type, uint16_t length, uint8_t fill = 0x11) {
    // Sized once, then filled in: growing a four-byte vector trips a false
    // out-of-bounds warning of GCC 12 at -O2.
    Bytes r(size_t{4} + length, fill);
    r[0] = uint8_t(type);
    r[1] = uint8_t(type >> 8);
    r[2] = uint8_t(length);
    r[3] = uint8_t(length >> 8);
    return r;
}

// The start record (type 0, length 2) with a version no earlier entry knows, then the records.
Bytes Sheet(std::initializer_list<Bytes> records, uint8_t v1 = 0x10, uint8_t v2 = 0x04) {
    Bytes b{0x00, 0x00, 0x02, 0x00, v1, v2};
    for (const Bytes &r : records) b.insert(b.end(), r.begin(), r.end());
    return b;
}

TEST(TypedRecords, NeedsTheRangeAndTwoSettings) {
    Bytes truncated = Sheet({Record(6, 8), Record(2, 1), Record(3, 1), Record(0x24, 1)});
    truncated.insert(truncated.end(), {0x25, 0x00, 0x01});  // the fifth header is cut short
    ExpectIdentified({
        {"range, two settings, two others", Sheet({Record(6, 8), Record(2, 1), Record(3, 1), Record(0x24, 1),
                                                   Record(0x25, 128)}), kTypedRecords},
        {"settings before the range", Sheet({Record(47, 1), Record(0x30, 0), Record(150, 20), Record(6, 8),
                                             Record(0x30, 3)}), kTypedRecords},
        {"long records of types 75 and 150", Sheet({Record(6, 8), Record(75, 128), Record(150, 100),
                                                    Record(1, 0), Record(1, 0)}), kTypedRecords},
        {"range of length 9", Sheet({Record(6, 9), Record(2, 1), Record(3, 1), Record(0x24, 1), Record(0x24, 1)}),
         kNone},
        {"setting of length 2", Sheet({Record(6, 8), Record(2, 2), Record(3, 1), Record(47, 1), Record(0x24, 1)}),
         kNone},
        {"only one setting", Sheet({Record(6, 8), Record(2, 1), Record(0x24, 1), Record(0x24, 1), Record(0x24, 1)}),
         kNone},
        {"one setting twice", Sheet({Record(6, 8), Record(2, 1), Record(2, 1), Record(0x24, 1), Record(0x24, 1)}),
         kNone},
        {"no range record", Sheet({Record(2, 1), Record(3, 1), Record(47, 1), Record(75, 1), Record(150, 1)}),
         kNone},
        {"length 129", Sheet({Record(6, 8), Record(2, 1), Record(3, 1), Record(75, 129), Record(0x24, 1)}),
         kNone},
        {"range as the sixth record is not seen",
         Sheet({Record(2, 1), Record(3, 1), Record(0x24, 1), Record(0x24, 1), Record(0x24, 1), Record(6, 8)}),
         kNone},
        {"fifth header cut short", truncated, kNone},
    });
}

TEST(TypedRecords, EarlierEntriesClaimTheirVersionsFirst) {
    auto records = {Record(6, 8), Record(2, 1), Record(3, 1), Record(0x24, 1), Record(0x24, 1)};
    ExpectIdentified({
        {"version 06 04", Sheet(records, 0x06, 0x04), kWk1},
        {"version 04 04", Sheet(records, 0x04, 0x04), kWks},
        {"version 05 04", Sheet(records, 0x05, 0x04), kSymphony},
    });
}

}  // namespace
