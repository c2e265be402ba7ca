// A spreadsheet made of records that each carry a 16-bit type and a 16-bit
// length. The signature entry has matched the start record (type 0, length 2)
// at offsets 0 to 3 and hands the reader over right after it; the checker
// looks at the next five records for the range record and the settings
// records that this spreadsheet writes near its start.
#include "checkers/checkers.h"

namespace {

constexpr uint16_t kIdTypedRecordSheet = 1416;
constexpr int kStartRecordDataLength = 2;
constexpr int kRecordsExamined = 5;
constexpr uint16_t kMaxRecordLength = 128;
constexpr int kMinSettingsSeen = 2;

constexpr uint16_t kTypeRange = 6;
constexpr uint16_t kRangeLength = 8;
constexpr uint16_t kSettingLength = 1;

// The settings records; those with a one-byte value must have exactly that length.
struct SettingRecord {
    uint16_t type;
    bool oneByteValue;
};
constexpr SettingRecord kSettingRecords[] = {
    {2, true},     // calculation mode
    {3, true},     // calculation order
    {47, true},    // iteration count
    {75, false},
    {150, false},
};
constexpr int kSettingCount = sizeof(kSettingRecords) / sizeof(kSettingRecords[0]);

// Low byte plus 256 times the high byte in 16-bit arithmetic: a value that
// runs into end of data comes out far above any acceptable length.
uint16_t ReadWord(FIReader *r) {
    uint16_t low = FIGetByte(r);
    uint16_t high = FIGetByte(r);
    return static_cast<uint16_t>(low + high * 256u);
}

int SettingIndex(uint16_t type) {
    for (int i = 0; i < kSettingCount; ++i)
        if (kSettingRecords[i].type == type) return i;
    return -1;
}

struct Seen {
    bool range = false;
    bool settings[kSettingCount] = {};
};

// Notes what one record shows; false when a record of a known type has the wrong length.
bool NoteRecord(uint16_t type, uint16_t length, Seen *seen) {
    if (type == kTypeRange) {
        seen->range = true;
        return length == kRangeLength;
    }
    int index = SettingIndex(type);
    if (index < 0) return true;
    if (kSettingRecords[index].oneByteValue && length != kSettingLength) return false;
    seen->settings[index] = true;
    return true;
}

int CountSettings(const Seen &seen) {
    int n = 0;
    for (bool s : seen.settings) n += s ? 1 : 0;
    return n;
}

}  // namespace

uint16_t FICheckTypedRecords(FIReader *r) {
    for (int i = 0; i < kStartRecordDataLength; ++i) FIGetByte(r);
    Seen seen;
    for (int i = 0; i < kRecordsExamined; ++i) {
        uint16_t type = ReadWord(r);
        uint16_t length = ReadWord(r);
        if (length > kMaxRecordLength) return 0;
        if (!NoteRecord(type, length, &seen)) return 0;
        if (FIReaderSeek(r, length, IOSEEK_CUR) != 0) return 0;
    }
    if (!seen.range) return 0;
    return CountSettings(seen) >= kMinSettingsSeen ? kIdTypedRecordSheet : 0;
}
