// The storage checkers: storages without a class ID told apart by the names
// and first bytes of their elements, and the class-registered refinements,
// on storages built in memory and through the bundled host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "checkers/checkers.h"
#include "fi/fi_host.h"
#include "io/reader.h"
#include "formats/registry.h"
#include "support/cfb_writer.h"
#include "support/counting_object.h"
#include "support/counting_source.h"
#include "support/identify.h"

namespace {

using fiformat::kMicrosoftExcel2000OrLaterWorkbook;
using fiformat::kMicrosoftExcel5095Workbook;
using fiformat::kMicrosoftExcel97Workbook;
using fiformat::kMicrosoftPowerPoint40Presentation;
using fiformat::kMicrosoftPowerPoint9597DualFormatPresentatio;
using fiformat::kMicrosoftPowerPoint95Presentation;
using fiformat::kMicrosoftPowerPointPresentationWithoutClassI;
using fiformat::kMicrosoftWord2000OrLaterDocument;
using fiformat::kMicrosoftWord6095Document;
using fiformat::kMicrosoftWord97Document;
using fiformat::kPerfectOfficeGraphicsStorage;
using fiformat::kQuattroPro9Notebook;
using fiformat::kQuattroProNotebookNovellStorage;
using fiformat::kQuattroProNotebookPerfectOfficeStorage;

using fitest::CfbWriter;
using fitest::ClassIdFrom;
using Bytes = std::vector<uint8_t>;

// Wraps a host object and records what a checker does with elements:
// which names it asks for, in order, and how many it leaves open.
struct Tracker {
    // A name is pushed before the inner open is tried, so names that fail to open are listed too.
    // The order test relies on this to see the whole search.
    std::vector<std::string> asked;
    // opened rises only after a successful open, and closed only for elements, not for the file
    // object itself. Equal counts after a run therefore mean that the checker left no element
    // open.
    int opened = 0, closed = 0;
};

// Stands in for an IOObject and forwards to inner. The tracker is borrowed and must outlive the
// wrapper. The wrapper is heap-allocated by Track and freed by its own Close.
struct Tracked {
    IOObject io;  // first: an IOObject pointer is a Tracked pointer
    IOObject *inner;
    Tracker *tracker;
    bool element;
};

// Valid only for pointers that Track returned, since the cast relies on io being the first member
// of a Tracked.
Tracked *TrackedSelf(IOObject *io) { return reinterpret_cast<Tracked *>(io); }

// Declared ahead because TOpen wraps the elements it opens with Track, while Track stores the
// address of TOpen.
IOObject *Track(IOObject *inner, Tracker *tracker, bool element);

// Closes the wrapped object and then frees the wrapper, so the pointer is dead after this call.
// The inner result is kept in a local because self is gone by the return.
IOERR TClose(IOObject *io) {
    Tracked *self = TrackedSelf(io);
    if (self->element) ++self->tracker->closed;
    IOERR err = self->inner->Close(self->inner);
    delete self;
    return err;
}
// The forwarders pass inner as the object argument, not io: the inner functions expect their own
// object and would misread a Tracked.
IOERR TRead(IOObject *io, void *b, uint32_t s, uint32_t *c) { return TrackedSelf(io)->inner->Read(TrackedSelf(io)->inner, b, s, c); }
IOERR TSeek(IOObject *io, uint16_t m, int32_t o) { return TrackedSelf(io)->inner->Seek(TrackedSelf(io)->inner, m, o); }
IOERR TTell(IOObject *io, uint32_t *p) { return TrackedSelf(io)->inner->Tell(TrackedSelf(io)->inner, p); }
// Forwarded unchanged, so whatever a checker asks about the object is answered by the wrapped one.
IOERR TGetInfo(IOObject *io, uint32_t id, void *out) {
    return TrackedSelf(io)->inner->GetInfo(TrackedSelf(io)->inner, id, out);
}
// Opens an element on the wrapped parent and hands back a wrapped element, so reads and the close
// of that element also pass through the tracker. The spec is taken to be an IOSubObjectSpec
// whatever type says, and its parent must be a Tracked.
IOERR TOpen(IOObject **out, uint32_t type, void *spec, uint32_t flags) {
    IOSubObjectSpec sub;
    // The spec is copied because its parent is replaced below; the caller's own spec keeps naming
    // the wrapper.
    std::memcpy(&sub, spec, sizeof sub);
    Tracked *parent = TrackedSelf(sub.parent);
    parent->tracker->asked.push_back(sub.name);
    // The inner Open must get its own object as parent, not the wrapper around it.
    sub.parent = parent->inner;
    IOObject *element = nullptr;
    IOERR err = parent->inner->Open(&element, type, &sub, flags);
    // A failed open leaves *out untouched and is not counted, so a missing name needs no matching
    // close.
    if (err != 0) return err;
    ++parent->tracker->opened;
    *out = Track(element, parent->tracker, true);
    return 0;
}

// The initializers follow the member order of IOObject. The slot between Read and Seek is null, so
// a call through it is not forwarded. element tells TClose whether the close counts: false for the
// file itself, true for what TOpen returns.
IOObject *Track(IOObject *inner, Tracker *tracker, bool element) {
    auto *t = new Tracked{{&TClose, &TRead, nullptr, &TSeek, &TTell, &TGetInfo, &TOpen}, inner, tracker, element};
    return &t->io;
}

// One element of a storage under test.
struct El {
    // Each char is widened to one UTF-16 unit by BuildStorage, which suits ASCII names and the
    // leading \x05 of the summary stream.
    std::string name;
    Bytes data;
    // When true, BuildStorage adds a storage under this name and ignores data.
    bool storage = false;
};

// Builds a whole compound file in memory, adding the elements in the order given. With the
// defaults the root carries a value-initialized class ID, which the tests use as "no class".
Bytes BuildStorage(const std::vector<El> &elements, const fitest::ClassId &classId = {}, int version = 3) {
    CfbWriter w(version);
    w.SetRootClassId(classId);
    for (const El &e : elements) {
        std::u16string name(e.name.begin(), e.name.end());
        if (e.storage) w.AddStorage(name);
        else w.AddStream(name, e.data);
    }
    return w.Build();
}

// Runs a checker on a reader over the storage, tracking its elements.
struct CheckRun {
    // The checker's answer; 0 is what the tests expect when a checker recognises nothing.
    uint16_t id = 0;
    Tracker tracker;
};

// Opens the bytes through the host, wraps the object and calls one checker directly, so neither
// class IDs nor the rest of the identification choose the checker. The wrappers hold the address
// of run.tracker, so the file object is closed before run is returned.
CheckRun RunChecker(uint16_t (*check)(FIReader *), const Bytes &file) {
    CheckRun run;
    IOMemorySpec spec{file.data(), uint32_t(file.size()), "storage.bin"};
    IOObject *raw = nullptr;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns a CheckRun.
    EXPECT_EQ(IOOpen(&raw, IOSPEC_MEMORY, &spec, 1), 0);
    // element is false here, so closing the file object at the end does not disturb the comparison
    // of opened with closed.
    IOObject *io = Track(raw, &run.tracker, false);
    FIReader *reader = FIReaderCreate(io);
    run.id = check(reader);
    EXPECT_EQ(FIReaderTell(reader), 0u);  // the checker leaves the file's reader alone
    // The reader was created on io, so it is released before io is closed and its wrapper deleted.
    FIReaderFree(reader);
    io->Close(io);
    return run;
}

// Takes ints so that character literals and computed values such as year >> 8 can be listed
// without casts; a list of uint8_t would reject the computed ones as narrowing. Each value keeps
// its low eight bits.
Bytes B(std::initializer_list<int> bytes) {
    Bytes v;
    for (int b : bytes) v.push_back(uint8_t(b));
    return v;
}

// a is taken by value, so appending works on a copy and shared constants such as kWordMark stay
// unchanged.
Bytes Cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Cuts b to its first n bytes. An n above the size would pad with zeros instead, so the callers
// pass less than the full length.
Bytes Prefix(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// A "Workbook" stream whose first record carries year at offset 10.
Bytes Workbook(uint16_t year) {
    // The year is stored low byte first: 1997 is 0x07CD, giving CD 07 at offsets 10 and 11. The
    // stream is 16 bytes long, and a prefix needs at least 12 bytes to hold the whole year; the
    // tests cut it to 10 and 11.
    return B({0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00, 0x00, 0x00, year & 0xFF, year >> 8, 0, 0, 0, 0});
}

// A summary-information property set with one section. Each property is an
// ID and, for string properties, its text; the application name is ID 18.
struct Property {
    // Written as given into the section's table. The tests put 18 first, last or nowhere to show
    // that the property is found by its ID and not by its position.
    uint32_t id;
    std::string text;
};

// Overwrites four bytes in place, lowest byte first, without growing the buffer: b must already
// hold at + 4 bytes.
void Put32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Lays out a 48-byte header, then the section: its size, the property count, one ID and offset
// pair per property, then the values. For the one property "Microsoft Word 8.0" the table takes 16
// bytes, so the value starts at section offset 16 and its text at 24. The version is the 16th
// character, at 16 + 23 = 39 in the section, or byte 87 of the stream.
Bytes PropertySet(const std::vector<Property> &props) {
    constexpr uint32_t kSectionAt = 48;
    // Eight bytes for the size and the count, then eight per property for its ID and its value
    // offset.
    const uint32_t tableSize = 8 + 8 * uint32_t(props.size());
    Bytes b(kSectionAt + tableSize, 0);
    Put32(b, 0, 0x0000FFFE);
    Put32(b, 24, 1);  // one section
    Put32(b, 44, kSectionAt);
    Put32(b, kSectionAt + 4, uint32_t(props.size()));
    for (size_t i = 0; i < props.size(); ++i) {
        // Offsets count from the section's start, not the stream's. This is taken before the value
        // is appended, so b's current end is where the value will begin.
        uint32_t valueAt = uint32_t(b.size()) - kSectionAt;
        Put32(b, kSectionAt + 8 + 8 * i, props[i].id);
        Put32(b, kSectionAt + 12 + 8 * i, valueAt);
        // Four bytes of type, four of length, the text and a terminating zero, which comes from
        // the zero fill.
        Bytes value(8 + props[i].text.size() + 1, 0);
        Put32(value, 0, 0x1E);  // a string
        // The length counts the terminating zero: 19 for the 18 characters of "Microsoft Word
        // 8.0".
        Put32(value, 4, uint32_t(props[i].text.size() + 1));
        std::memcpy(value.data() + 8, props[i].text.c_str(), props[i].text.size());
        // Rounds up to a multiple of four so that the next value starts aligned: 8 + 18 + 1 = 27
        // becomes 28.
        value.resize((value.size() + 3) & ~size_t(3));
        b = Cat(b, value);
    }
    // Written last, because the section's size is known only after every value has been appended.
    // With the one Word name it is 92 - 48 = 44.
    Put32(b, kSectionAt, uint32_t(b.size()) - kSectionAt);
    return b;
}

// One property 18 whose value offset puts its version characters past 4 GB;
// wrapped to 32 bits the place is 64, which holds "8.0".
Bytes WrappedVersionPlace() {
    // The section starts at 48 and is 32 bytes long, so it fills the stream exactly. Bytes 64 to
    // 66 lie inside it, which makes the wrapped place readable. The true 64-bit place, 4294967360,
    // lies far beyond these 80 bytes.
    Bytes b(80, 0);
    Put32(b, 0, 0x0000FFFE);
    Put32(b, 24, 1);
    Put32(b, 44, 48);
    Put32(b, 48, 32);  // section size
    Put32(b, 52, 1);   // one property
    Put32(b, 56, 18);
    Put32(b, 60, 0xFFFFFFF9);
    b[64] = '8', b[65] = '.', b[66] = '0';
    return b;
}

// The escape ends after 05 because S is not a hexadecimal digit. A name starting with a letter
// from A to F would be swallowed into it.
const std::string kSummary = "\x05SummaryInformation";
// Four bytes, exactly the length the Word cases need; the case with three of them gets 0.
const Bytes kWordMark = B({0xEC, 0xA5, 0xC1, 0x00});

// ---------------------------------------------------------------------------
// Stream-name classification

TEST(StorageByStreams, FirstNamePresentDecidesAndItsBytesRefine) {
    // what is printed with a failed expectation, since all cases share the same assertion lines.
    struct Case {
        const char *what;
        std::vector<El> elements;
        uint16_t id;
    };
    // The rows fix three rules. The rank of the name decides, not its place in the list: Book wins
    // over Workbook. The element must be of the expected kind, so a stream called PP97_DUALSTORAGE
    // gives 0. A found stream that is too short ends the search: the three-byte WordDocument gives
    // 0 although a Workbook of 1997 is there too. Workbook is the exception, where ten bytes still
    // give the Excel 97 answer.
    const Case cases[] = {
        {"no known names", {{"Contents", B({1, 2, 3})}}, 0},
        {"empty storage", {}, 0},
        {"PP40 before everything", {{"PP40", {}}, {"PP97_DUALSTORAGE", {}, true}, {"PowerPoint Document", B({3, 0})}}, kMicrosoftPowerPoint40Presentation},
        {"dual storage before the document", {{"PP97_DUALSTORAGE", {}, true}, {"PowerPoint Document", B({3, 0})}}, kMicrosoftPowerPoint9597DualFormatPresentatio},
        {"dual name held by a stream", {{"PP97_DUALSTORAGE", B({1})}}, 0},
        {"PowerPoint 03 00", {{"PowerPoint Document", B({3, 0, 0, 0})}}, kMicrosoftPowerPoint95Presentation},
        {"PowerPoint 00 00", {{"PowerPoint Document", B({0, 0})}}, kMicrosoftPowerPointPresentationWithoutClassI},
        {"PowerPoint of one byte", {{"PowerPoint Document", B({3})}}, 0},
        {"Word mark EC A5 C1 00, no summary", {{"WordDocument", Cat(kWordMark, B({1, 2}))}}, kMicrosoftWord2000OrLaterDocument},
        {"Word mark A5 EC 00 C1", {{"WordDocument", B({0xA5, 0xEC, 0x00, 0xC1})}}, kMicrosoftWord2000OrLaterDocument},
        {"Word EC A5 C2 00", {{"WordDocument", B({0xEC, 0xA5, 0xC2, 0x00})}}, kMicrosoftWord6095Document},
        {"Word mark with an 8.0 writer",
         {{"WordDocument", kWordMark}, {kSummary, PropertySet({{18, "Microsoft Word 8.0"}})}}, kMicrosoftWord97Document},
        {"Word stream of three bytes stops the search", {{"WordDocument", B({0xEC, 0xA5, 0xC1})}, {"Workbook", Workbook(1997)}}, 0},
        {"NOVELL_MAIN", {{"NOVELL_MAIN", {}}}, kQuattroProNotebookNovellStorage},
        {"PerfectOffice 00 00 02 00 07 10", {{"PerfectOffice_MAIN", B({0, 0, 2, 0, 7, 0x10})}}, kQuattroProNotebookPerfectOfficeStorage},
        {"PerfectOffice 00 00 02 00 07 11", {{"PerfectOffice_MAIN", B({0, 0, 2, 0, 7, 0x11})}}, kPerfectOfficeGraphicsStorage},
        {"PerfectOffice of five bytes", {{"PerfectOffice_MAIN", B({0, 0, 2, 0, 7})}}, 0},
        {"Book before Workbook", {{"Book", {}}, {"Workbook", Workbook(1997)}}, kMicrosoftExcel5095Workbook},
        {"BOOK", {{"BOOK", B({9, 8})}}, kMicrosoftExcel5095Workbook},
        {"Workbook of 1997", {{"Workbook", Workbook(1997)}}, kMicrosoftExcel2000OrLaterWorkbook},
        {"Workbook of 1996", {{"Workbook", Workbook(1996)}}, kMicrosoftExcel97Workbook},
        {"Workbook of ten bytes", {{"Workbook", Prefix(Workbook(1997), 10)}}, kMicrosoftExcel97Workbook},
        {"NativeContent of eight bytes", {{"NativeContent_MAIN", B({9, 9, 9, 9, 9, 9, 9, 9})}}, kQuattroPro9Notebook},
        {"NativeContent of seven bytes", {{"NativeContent_MAIN", B({1, 0, 0x0E, 0, 'Q', 'P', 'W'})}}, 0},
    };
    for (const Case &c : cases) {
        CheckRun run = RunChecker(&FICheckStorageByStreams, BuildStorage(c.elements));
        EXPECT_EQ(run.id, c.id) << c.what;
        EXPECT_EQ(run.tracker.opened, run.tracker.closed) << c.what << ": every element is closed";
        // The search list in the next test has ten names, so this leaves room for two further
        // opens by a refinement and catches a checker that keeps asking.
        EXPECT_LE(run.tracker.asked.size(), 12u) << c.what;
    }
}

TEST(StorageByStreams, NamesAreAskedForInTableOrderUntilOneOpens) {
    // The expected search order. Changing the checker's table means changing this list, and the
    // slice taken from it below.
    const std::vector<std::string> order = {"PP40", "PP97_DUALSTORAGE", "PowerPoint Document", "WordDocument",
                                            "NOVELL_MAIN", "PerfectOffice_MAIN", "Book", "BOOK",
                                            "Workbook", "NativeContent_MAIN"};
    // With none of the names present nothing opens, so the checker goes through the whole list and
    // asked must equal it exactly.
    CheckRun none = RunChecker(&FICheckStorageByStreams, BuildStorage({{"Other", B({1})}}));
    EXPECT_EQ(none.tracker.asked, order);

    // The Workbook row closes its stream unread; the second stage opens it again.
    CheckRun book = RunChecker(&FICheckStorageByStreams, BuildStorage({{"Workbook", Workbook(1997)}}));
    // The first nine names end with "Workbook". NativeContent_MAIN, the tenth, must not be asked
    // for once Workbook has opened.
    std::vector<std::string> expected(order.begin(), order.begin() + 9);
    expected.push_back("Workbook");
    EXPECT_EQ(book.tracker.asked, expected);
    // Ten names were asked for, but eight of them were missing; the two opens are both of
    // "Workbook".
    EXPECT_EQ(book.tracker.opened, 2);
    EXPECT_EQ(book.tracker.closed, 2);
}

// ---------------------------------------------------------------------------
// Class-registered refinements

TEST(NativeContent, OnlyTheQuattroStartIsAccepted) {
    // The storages built from these cases carry no class ID, since the checker is called directly.
    struct Case {
        const char *what;
        std::vector<El> elements;
        uint16_t id;
    };
    // All eight bytes must match here: a last byte of '8' instead of '9' gives 0. This is stricter
    // than the search by stream names, where eight bytes of value 9 under the same name are
    // enough.
    const Case cases[] = {
        {"01 00 0E 00 QPW9", {{"NativeContent_MAIN", B({1, 0, 0x0E, 0, 'Q', 'P', 'W', '9', 0})}}, kQuattroPro9Notebook},
        {"QPW8", {{"NativeContent_MAIN", B({1, 0, 0x0E, 0, 'Q', 'P', 'W', '8'})}}, 0},
        {"only the first value", {{"NativeContent_MAIN", B({1, 0, 0x0E, 0})}}, 0},
        {"no such stream", {{"Other", B({1, 0, 0x0E, 0, 'Q', 'P', 'W', '9'})}}, 0},
    };
    for (const Case &c : cases) {
        CheckRun run = RunChecker(&FICheckNativeContent, BuildStorage(c.elements));
        EXPECT_EQ(run.id, c.id) << c.what;
        EXPECT_EQ(run.tracker.opened, run.tracker.closed) << c.what;
    }
}

TEST(SummaryInfoVersion, TheWritersVersionInTheApplicationNameDecides) {
    // The real table has one entry. A count of 1000 would need 8000 bytes of entries, far more
    // than the 76-byte stream holds. The count stands four bytes into the section.
    Bytes countPastEnd = PropertySet({{9, "x"}});
    Put32(countPastEnd, 48 + 4, 1000);
    // Byte 44 holds the section's offset; 5000 lies far past the 92 bytes of this stream.
    Bytes sectionPastEnd = PropertySet({{18, "Microsoft Word 8.0"}});
    Put32(sectionPastEnd, 44, 5000);
    // 48 + 12 is the value offset of the first property. In 64 bits the version's place is
    // 4294967351, outside the stream; cut to 32 bits it would be 55, inside it.
    Bytes farValue = PropertySet({{18, "Microsoft Word 8.0"}});
    Put32(farValue, 48 + 12, 0xFFFFFFF0);  // section + value offset + 23 passes 4 GB
    // 92 bytes become 84. The text starts at byte 72, so twelve characters of the name remain and
    // the version's place at byte 87 is gone.
    Bytes shortName = PropertySet({{18, "Microsoft Word 8.0"}});
    shortName.resize(shortName.size() - 8);  // ends inside the name, before its 16th character
    struct Case {
        const char *what;
        std::vector<El> elements;
        uint16_t id;
    };
    // The two answers split by where reading fails. A stream that is too short for its header, or
    // whose section or property table runs past the end, gives Word 97. No stream, a different
    // mark, no property 18 or a version that cannot be reached gives Word 2000 or later. Of the
    // versions that can be read, 8.0 alone gives Word 97: 7.0, 8.1 and 9.0 do not.
    const Case cases[] = {
        {"no summary stream", {{"WordDocument", kWordMark}}, kMicrosoftWord2000OrLaterDocument},
        {"three bytes", {{kSummary, B({0xFE, 0xFF, 0})}}, kMicrosoftWord97Document},
        {"FF FE 00 00", {{kSummary, Cat(B({0xFF, 0xFE, 0, 0}), Bytes(100, 0))}}, kMicrosoftWord2000OrLaterDocument},
        {"9.0", {{kSummary, PropertySet({{18, "Microsoft Word 9.0"}})}}, kMicrosoftWord2000OrLaterDocument},
        {"8.0", {{kSummary, PropertySet({{18, "Microsoft Word 8.0"}})}}, kMicrosoftWord97Document},
        {"8.0 after other properties", {{kSummary, PropertySet({{2, "Title"}, {9, "x"}, {18, "Microsoft Word 8.0"}})}}, kMicrosoftWord97Document},
        {"7.0", {{kSummary, PropertySet({{18, "Microsoft Word 7.0"}})}}, kMicrosoftWord2000OrLaterDocument},
        {"8.1", {{kSummary, PropertySet({{18, "Microsoft Word 8.1"}})}}, kMicrosoftWord2000OrLaterDocument},
        {"no property 18", {{kSummary, PropertySet({{2, "Title"}, {9, "x"}})}}, kMicrosoftWord2000OrLaterDocument},
        {"no properties", {{kSummary, PropertySet({})}}, kMicrosoftWord2000OrLaterDocument},
        {"count past the end", {{kSummary, countPastEnd}}, kMicrosoftWord97Document},
        {"section past the end", {{kSummary, sectionPastEnd}}, kMicrosoftWord97Document},
        {"value beyond 32-bit offsets", {{kSummary, farValue}}, kMicrosoftWord2000OrLaterDocument},
        {"name cut short", {{kSummary, shortName}}, kMicrosoftWord2000OrLaterDocument},
        {"stream of eight bytes", {{kSummary, B({0xFE, 0xFF, 0, 0, 0, 0, 0, 0})}}, kMicrosoftWord97Document},
    };
    for (const Case &c : cases) {
        // Called directly, so the checker looks at the summary stream even where the storage has
        // no WordDocument.
        CheckRun run = RunChecker(&FICheckSummaryInfoVersion, BuildStorage(c.elements));
        EXPECT_EQ(run.id, c.id) << c.what;
        EXPECT_EQ(run.tracker.opened, run.tracker.closed) << c.what;
    }
}

TEST(WorkbookYear, TheFirstRecordsYearDecides) {
    struct Case {
        const char *what;
        std::vector<El> elements;
        uint16_t id;
    };
    // The boundary lies between 0x07CC (1996) and 0x07CD (1997). Eleven bytes hold the CD but not
    // the 07, so the year is incomplete and the answer stays Excel 97. A Book stream holding the
    // same bytes is not used in place of Workbook.
    const Case cases[] = {
        {"CC 07", {{"Workbook", Workbook(0x07CC)}}, kMicrosoftExcel97Workbook},
        {"CD 07", {{"Workbook", Workbook(0x07CD)}}, kMicrosoftExcel2000OrLaterWorkbook},
        {"eleven bytes", {{"Workbook", Prefix(Workbook(0x07CD), 11)}}, kMicrosoftExcel97Workbook},
        {"no Workbook", {{"Book", Workbook(0x07CD)}}, kMicrosoftExcel97Workbook},
    };
    for (const Case &c : cases) {
        CheckRun run = RunChecker(&FICheckWorkbookYear, BuildStorage(c.elements));
        EXPECT_EQ(run.id, c.id) << c.what;
        EXPECT_EQ(run.tracker.opened, run.tracker.closed) << c.what;
    }
}

// Storage deviation 2, settled by construction: a stream's reader lives in
// the element that opened it, so an opened stream always has one. With the
// allocator refusing every reader block after the first (the one this test
// hands the checker), the streams still decide as they do with memory.
int readersMade = 0;
// Swaps the global allocation hook for the lifetime of one object. The lambda captures nothing, as
// it must to convert to a plain function pointer, so its count lives in readersMade outside the
// struct.
struct OnlyTheFirstReader {
    // Initialized before the constructor body runs, so it holds the previous hook and not the
    // replacement.
    void *(*saved)(size_t, size_t) = FIReaderAllocate;
    OnlyTheFirstReader() {
        // Reset for each instance, so every case again gets exactly one block.
        readersMade = 0;
        FIReaderAllocate = [](size_t n, size_t size) -> void * {
            return readersMade++ == 0 ? std::calloc(n, size) : nullptr;
        };
    }
    // Restoring in the destructor puts the hook back however the scope is left; otherwise later
    // tests would run with no readers.
    ~OnlyTheFirstReader() { FIReaderAllocate = saved; }
};

TEST(StorageCheckers, AStreamsReaderNeedsNoAllocation) {
    struct Case {
        uint16_t (*check)(FIReader *);
        // The answer that would mean the stream could not be read, not the expected one.
        uint16_t id;
    };
    const Case cases[] = {
        {&FICheckStorageByStreams, 0},
        {&FICheckNativeContent, 0},
        {&FICheckSummaryInfoVersion, kMicrosoftWord97Document},
        {&FICheckWorkbookYear, kMicrosoftExcel97Workbook},
    };
    // One storage serves all four checkers. Each element's content leads to an answer different
    // from the id in the table: the 9.0 name gives Word 2000 or later, for instance, where an
    // unreadable summary gives Word 97. Without that difference a failed read would go unnoticed.
    const Bytes file = BuildStorage({{"WordDocument", kWordMark},
                                     {"NativeContent_MAIN", B({1, 0, 0x0E, 0, 'Q', 'P', 'W', '9'})},
                                     {kSummary, PropertySet({{18, "Microsoft Word 9.0"}})},
                                     {"Workbook", Workbook(1997)}});
    for (const Case &c : cases) {
        CheckRun withMemory = RunChecker(c.check, file);
        EXPECT_NE(withMemory.id, c.id);  // the answer when the streams cannot be read
        // Declared outside the inner scope so that the result survives it and the expectations run
        // with the normal allocator back in place.
        CheckRun run;
        {
            OnlyTheFirstReader firstOnly;
            run = RunChecker(c.check, file);
        }
        EXPECT_EQ(run.id, withMemory.id);
        // Shows that the checker did reach its streams; without this, zero opens and zero closes
        // would also count as equal.
        EXPECT_GT(run.tracker.opened, 0);
        EXPECT_EQ(run.tracker.opened, run.tracker.closed);
    }
}

TEST(StorageCheckers, AnObjectThatIsNoStorageGetsTheDefaultWithoutAnOpen) {
    struct Case {
        uint16_t (*check)(FIReader *);
        uint16_t id;
    };
    // For a non-storage the summary checker answers Word 2000 or later, the same as for a missing
    // summary stream, while a damaged stream gives Word 97.
    const Case cases[] = {
        {&FICheckStorageByStreams, 0},
        {&FICheckNativeContent, 0},
        {&FICheckSummaryInfoVersion, kMicrosoftWord2000OrLaterDocument},
        {&FICheckWorkbookYear, kMicrosoftExcel97Workbook},
    };
    for (const Case &c : cases) {
        // The bytes are a valid storage with elements the checkers would recognise, so the default
        // answer shows that they go by the kind of object and not by its content.
        fitest::CountingObject object(BuildStorage({{"WordDocument", kWordMark}, {"Workbook", Workbook(1997)}}));
        // The reader sits directly on the counting object; Track is not needed because the object
        // does its own counting.
        FIReader *reader = FIReaderCreate(&object.io);
        EXPECT_EQ(c.check(reader), c.id);
        FIReaderFree(reader);
        EXPECT_EQ(object.opens, 0);
        EXPECT_EQ(object.HostCalls(), 0);
    }
}

// ---------------------------------------------------------------------------
// Through the whole identification

TEST(StorageIdentification, ClassIdsAndStreamsGiveTheTablesAnswers) {
    // These class IDs lead the identification to the refinements tested directly above.
    const auto quattro = ClassIdFrom("{0002B400-0000-0000-C000-000000000046}");
    const auto word = ClassIdFrom("{00020906-0000-0000-C000-000000000046}");
    const auto excel = ClassIdFrom("{00020820-0000-0000-C000-000000000046}");
    struct Case {
        const char *what;
        std::vector<El> elements;
        // {} leaves the root without a class, so the stream names decide.
        fitest::ClassId classId;
        uint16_t id;
    };
    // Where FICheckNativeContent alone returns 0, as for QPW8 or a missing stream, the Quattro
    // class still yields an answer: the Novell storage format. A checker's 0 therefore does not
    // end up as the final result when the class is known.
    const Case cases[] = {
        {"Quattro class with QPW9", {{"NativeContent_MAIN", B({1, 0, 0x0E, 0, 'Q', 'P', 'W', '9'})}}, quattro, kQuattroPro9Notebook},
        {"Quattro class, other start", {{"NativeContent_MAIN", B({1, 0, 0x0E, 0, 'Q', 'P', 'W', '8'})}}, quattro, kQuattroProNotebookNovellStorage},
        {"Quattro class, no stream", {}, quattro, kQuattroProNotebookNovellStorage},
        {"Word class, no summary", {{"WordDocument", kWordMark}}, word, kMicrosoftWord2000OrLaterDocument},
        {"Word class, 8.0 writer", {{kSummary, PropertySet({{18, "Microsoft Word 8.0"}})}}, word, kMicrosoftWord97Document},
        {"Excel class, 1996", {{"Workbook", Workbook(1996)}}, excel, kMicrosoftExcel97Workbook},
        {"Excel class, 1997", {{"Workbook", Workbook(1997)}}, excel, kMicrosoftExcel2000OrLaterWorkbook},
        {"no class, Word stream", {{"WordDocument", B({0xEC, 0xA5, 0xC2, 0x00})}}, {}, kMicrosoftWord6095Document},
        {"no class, v4", {{"PowerPoint Document", B({3, 0})}}, {}, kMicrosoftPowerPoint95Presentation},
        // Storage deviation 1: section + value offset + 23 in 64 bits. In 32
        // bits 48 + 0xFFFFFFF9 + 23 wraps to 64, where "8.0" stands (1126).
        {"Word class, the version's place wraps past 4 GB onto 8.0", {{kSummary, WrappedVersionPlace()}}, word, kMicrosoftWord2000OrLaterDocument},
    };
    for (const Case &c : cases) {
        // Every case is built in both container versions, because the answer must not depend on
        // the container's sector size.
        for (int version : {3, 4}) {
            EXPECT_EQ(fitest::IdentifyBytes(BuildStorage(c.elements, c.classId, version)), c.id)
                << c.what << " (version " << version << ")";
        }
    }
}

// Identifies the file through a counted source and returns the bytes read. The meter is declared
// before io and is read after the close, so it outlives the object that reports to it.
uint64_t BytesReadIdentifying(Bytes file) {
    fitest::SourceMeter meter;
    IOObject *io = fitest::OpenCounted(std::move(file), &meter, "file.doc");
    uint16_t id = 0;
    FIIdHandle(io, &id);
    io->Close(io);
    // Without this check a file that was given up on early would look cheap and let the comparison
    // of sizes pass for the wrong reason.
    EXPECT_EQ(id, kMicrosoftWord2000OrLaterDocument);
    return meter.bytes;
}

TEST(StorageIdentification, ALargeDocumentCostsAboutWhatASmallOneCosts) {
    // Builds the same document with a Word stream of any length from four bytes up, so that size
    // is the only thing that differs between the two files.
    auto doc = [](size_t wordBytes) {
        CfbWriter w(3);
        w.SetRootClassId(ClassIdFrom("{00020906-0000-0000-C000-000000000046}"));
        Bytes word(wordBytes, 0x20);
        std::memcpy(word.data(), kWordMark.data(), 4);
        w.AddStream(u"WordDocument", word);
        w.AddStream(u"1Table", Bytes(20000, 1));
        // A 9.0 writer, so the answer is the one BytesReadIdentifying expects.
        w.AddStream(u"\x05SummaryInformation", PropertySet({{18, "Microsoft Word 9.0"}}));
        return w.Build();
    };
    // 51,200 bytes against 62,914,560 for the Word stream alone.
    uint64_t small = BytesReadIdentifying(doc(50 * 1024));
    uint64_t large = BytesReadIdentifying(doc(size_t(60) << 20));
    // The large file's header, directory and the FAT sectors on the way differ
    // only by a few sectors; none of its 60 MB is read.
    EXPECT_LE(large, small + 8 * 1024) << "small " << small << ", large " << large;
    std::cout << "identifying read " << small << " bytes of the small file, " << large << " of the large\n";
}

TEST(StorageIdentification, DamagedStoragesAreIdentifiedWithinBoundedReading) {
    CfbWriter w(3);
    // 5004 bytes lie above the 4096-byte limit under which streams share the mini stream, so this
    // one has its own chain of ten 512-byte sectors to damage.
    w.AddStream(u"WordDocument", Cat(kWordMark, Bytes(5000, 1)));
    w.AddStream(u"\x05SummaryInformation", PropertySet({{18, "Microsoft Word 8.0"}}));
    // Together with the root and the two streams above this makes 23 entries. At four entries per
    // 512-byte sector the directory spans six sectors, so it has a chain that can be turned into a
    // loop.
    for (int i = 0; i < 20; ++i) w.AddStream(u"S" + std::u16string(1, char16_t(u'A' + i)), Bytes(10, 2));
    const Bytes sound = w.Build();
    const uint32_t word = w.FirstSector(1);
    // Works on a copy of the sound file each time, so every file has exactly one kind of damage.
    auto damaged = [&](auto change) {
        Bytes b = sound;
        change(b);
        return b;
    };
    const Bytes files[] = {
        damaged([&](Bytes &b) { Put32(b, w.FatEntryOffset(word + 1), word); }),        // a loop in a stream
        damaged([&](Bytes &b) { Put32(b, w.FatEntryOffset(word), 0x0FFFFFFF); }),      // a link past the file
        damaged([&](Bytes &b) { Put32(b, w.EntryOffset(1) + 0x78, 0xFFFFFFFF); }),     // a size past the chain
        damaged([&](Bytes &b) { Put32(b, w.EntryOffset(1) + 0x74, 0xFFFFFFFD); }),     // a first sector that is a marker
        damaged([&](Bytes &b) { Put32(b, w.FatEntryOffset(w.DirectorySector(1)), w.DirectorySector(0)); }),  // directory loop
        damaged([&](Bytes &b) {  // every sibling link leads back to the top of the tree
            // The root's child field, which names the entry at the top of the tree.
            const size_t childAt = w.EntryOffset(CfbWriter::kRoot) + 0x4C;
            uint32_t top = uint32_t(b[childAt]) | uint32_t(b[childAt + 1]) << 8 | uint32_t(b[childAt + 2]) << 16 |
                           uint32_t(b[childAt + 3]) << 24;
            // Entries 1 to 22 are all elements except the root; 0x44 and 0x48 are the two sibling
            // links. A lookup that goes on until it meets an empty link would not end.
            for (int id = 1; id < 23; ++id) Put32(b, w.EntryOffset(id) + 0x44, top), Put32(b, w.EntryOffset(id) + 0x48, top);
        }),
        damaged([&](Bytes &b) { Put32(b, 0x4C, 0x7FFFFFFF); }),                        // the first FAT sector outside the file
        damaged([&](Bytes &b) { b.resize(1000); }),                                    // cut after the first sector
        damaged([&](Bytes &b) { b.resize(400); }),                                     // cut inside the header
    };
    for (const Bytes &f : files) {
        fitest::SourceMeter meter;
        IOObject *io = fitest::OpenCounted(f, &meter);
        uint16_t id = 0;
        // Damage is not reported as an error: the call succeeds and still gives some nonzero id.
        // Which one is left open, as it depends on how much can still be read.
        EXPECT_EQ(FIIdHandle(io, &id), 0);
        io->Close(io);
        EXPECT_NE(id, 0);
        // A chain followed round a loop without a stop would go far past this number, so the limit
        // turns an endless walk into a failure.
        EXPECT_LT(meter.reads, 2000u);
    }
}

}  // namespace
