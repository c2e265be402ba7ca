// Storages whose class ID the signature table has matched, refined by a few
// values at fixed places of one of their streams.
#include "checkers/checkers.h"
#include "checkers/storage/element.h"
#include "io/primitives.h"

namespace {

constexpr uint16_t kNoMatch = 0;
constexpr uint16_t kNativeContent = 1445;
constexpr uint16_t kWordNine = 1146;   // the summary names a writer of version 9.0, or says nothing
constexpr uint16_t kWordEight = 1126;  // the summary names a writer of version 8.0
constexpr uint16_t kWorkbook = 1446;
constexpr uint16_t kWorkbookOlder = 1438;  // first record dated 1996, or no year to read

constexpr char kNativeContentStream[] = "NativeContent_MAIN";
constexpr char kSummaryStream[] = "\x05SummaryInformation";
constexpr char kWorkbookStream[] = "Workbook";

// "NativeContent_MAIN" begins 01 00 0E 00 and the characters "QPW9".
constexpr uint32_t kNativeContentTag = 0x000E0001;
constexpr uint32_t kNativeContentProduct = 0x39575051;

// The property set fields that lead to the application name.
constexpr uint32_t kPropertySetMark = 0x0000FFFE;   // byte order FE FF, format version 0
constexpr uint32_t kFirstSectionOffsetAt = 44;
constexpr uint32_t kAppNameProperty = 18;
// From the value's start: type and length (8 bytes), then 15 characters of
// the name, to the place where "8.0" or "9.0" of the writer's version stands.
constexpr uint32_t kVersionInAppName = 23;
constexpr uint16_t kVersionEight = 0x38, kFullStop = 0x2E, kDigitZero = 0x30;
constexpr uint32_t kMaxReaderOffset = 0xFFFFFFFFu;

// The year field of a workbook's first record, and the year that marks the older writer.
constexpr uint32_t kWorkbookYearAt = 10;
constexpr int32_t kOlderWriterYear = 1996;

// Looks for a property in the first section of a property set stream;
// when found, *valueAt is where its value starts, from the stream's start.
enum class PropertySearch { kFound, kAbsent, kUnreadable };

PropertySearch FindProperty(FIReader *r, uint32_t propertyId, uint64_t *valueAt) {
    uint32_t section = 0, sectionSize = 0, count = 0;
    FIReaderSeek(r, kFirstSectionOffsetAt, IOSEEK_SET);
    if (FIReadLE32(r, &section) != 0) return PropertySearch::kUnreadable;
    FIReaderSeek(r, section, IOSEEK_SET);
    if (FIReadLE32(r, &sectionSize) != 0 || FIReadLE32(r, &count) != 0) return PropertySearch::kUnreadable;
    // Each pair takes eight bytes, so a count larger than the stream ends
    // at its end.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0, offset = 0;
        if (FIReadLE32(r, &id) != 0 || FIReadLE32(r, &offset) != 0) return PropertySearch::kUnreadable;
        if (id == propertyId) {
            *valueAt = uint64_t(section) + offset;
            return PropertySearch::kFound;
        }
    }
    return PropertySearch::kAbsent;
}

// The version characters of the application name: 8.0 is the older writer.
uint16_t VersionFromAppName(FIReader *r, uint64_t valueAt) {
    uint64_t at = valueAt + kVersionInAppName;
    // A place that a 32-bit offset cannot reach holds no characters.
    if (at > kMaxReaderOffset) return kWordNine;
    FIReaderSeek(r, uint32_t(at), IOSEEK_SET);
    uint16_t major = FIGetByte(r), stop = FIGetByte(r), minor = FIGetByte(r);
    if (stop != kFullStop || minor != kDigitZero) return kWordNine;
    if (major == kVersionEight) return kWordEight;
    return kWordNine;  // nine, and anything else
}

}  // namespace

uint16_t FICheckNativeContent(FIReader *reader) {
    if (!fistorage::IsStorage(reader->io)) return kNoMatch;
    fistorage::Element stream(reader->io, IOOPEN_STREAM, kNativeContentStream);
    if (!stream.IsOpen()) return kNoMatch;
    FIReader *r = stream.Reader();
    if (r == nullptr) return kNoMatch;
    uint32_t tag = 0, product = 0;  // a value that cannot be read stays 0
    FIReadLE32(r, &tag);
    FIReadLE32(r, &product);
    return tag == kNativeContentTag && product == kNativeContentProduct ? kNativeContent : kNoMatch;
}

uint16_t FICheckSummaryInfoVersion(FIReader *reader) {
    if (!fistorage::IsStorage(reader->io)) return kWordNine;
    fistorage::Element stream(reader->io, IOOPEN_STREAM, kSummaryStream);
    if (!stream.IsOpen()) return kWordNine;
    FIReader *r = stream.Reader();
    if (r == nullptr) return kWordEight;  // as a stream whose first value cannot be read
    uint32_t mark = 0;
    FIReaderSeek(r, 0, IOSEEK_SET);
    if (FIReadLE32(r, &mark) != 0) return kWordEight;
    if (mark != kPropertySetMark) return kWordNine;
    uint64_t valueAt = 0;
    switch (FindProperty(r, kAppNameProperty, &valueAt)) {
        case PropertySearch::kUnreadable: return kWordEight;
        case PropertySearch::kAbsent: return kWordNine;
        case PropertySearch::kFound: break;
    }
    return VersionFromAppName(r, valueAt);
}

uint16_t FICheckWorkbookYear(FIReader *reader) {
    if (!fistorage::IsStorage(reader->io)) return kWorkbookOlder;
    fistorage::Element stream(reader->io, IOOPEN_STREAM, kWorkbookStream);
    if (!stream.IsOpen()) return kWorkbookOlder;
    FIReader *r = stream.Reader();
    if (r == nullptr) return kWorkbookOlder;
    FIReaderSeek(r, kWorkbookYearAt, IOSEEK_SET);
    int32_t year = FIReadLE16(r);
    if (year < 0 || year == kOlderWriterYear) return kWorkbookOlder;
    return kWorkbook;
}
