// The ZIP central-directory reader on archives built in memory and then
// damaged field by field: where it finds the end record, which entries it
// returns, when it stops, and that it never reads past its budget.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checkers/archives/zip_directory.h"
#include "support/zip_writer.h"

namespace {

using fitest::PutLe16;
using fitest::PutLe32;
using fitest::PutLe64;
using fitest::ZipWriter;
using fizip::ZipStatus;
using Bytes = std::vector<uint8_t>;

// What is left of a walk once the directory object is gone. The defaults describe a walk that has
// found nothing yet.
struct Walk {
    ZipStatus status = ZipStatus::kOk;
    std::vector<std::string> names;
    bool complete = false;
    uint32_t bytesRead = 0;
    // Filled only after a successful Open; otherwise it stays 0.
    uint64_t prefix = 0;
};

// Opens the directory, collects names until Next returns false, then records how it ended. Next
// returns false both at the end and on damage, so complete is needed to tell the two apart. bytes
// must stay alive for the whole call, as the source reads from it.
Walk WalkAll(const Bytes &bytes) {
    fizip::SpanBytes source(bytes);
    fizip::ZipDirectory directory(source);
    Walk walk;
    // Open has to come first: it finds the end record that tells Next where the entries are.
    walk.status = directory.Open();
    // One entry is reused for each step, so every name is copied into the list before the next
    // call overwrites it.
    fizip::ZipEntry entry;
    while (walk.status == ZipStatus::kOk && directory.Next(&entry)) walk.names.emplace_back(entry.name);
    walk.complete = directory.Complete();
    walk.bytesRead = directory.BytesRead();
    // The end record is asked for only when Open found a usable one.
    if (walk.status == ZipStatus::kOk) walk.prefix = directory.End().prefixBytes;
    return walk;
}

// Returns a fresh writer each time, so a case can add a comment, a stub or zip64 records without
// touching the others. Members keep the order of Add, so EntryAt(1) is the container and
// EntryAt(2) is a.txt.
ZipWriter ThreeMembers() {
    ZipWriter w;
    w.Add("mimetype", "application/epub+zip").Add("META-INF/container.xml", "<container/>").Add("a.txt", "x");
    return w;
}

// Must match the names and the order in ThreeMembers. Both lists stand above kCases because that
// table copies them while it is initialized.
const std::vector<std::string> kThreeNames = {"mimetype", "META-INF/container.xml", "a.txt"};
const std::vector<std::string> kNone = {};

// make builds the archive when the test runs. names lists what the walk returns before it stops,
// which can be several entries even when complete is false.
struct Case {
    const char *what;
    std::function<Bytes()> make;
    ZipStatus status;
    std::vector<std::string> names;
    bool complete;
};

// Damage to the end records makes Open fail and gives no names. Damage to an entry lets Open
// succeed: the walk returns the entries before it and ends incomplete. The patched places are
// counted from the start of the record concerned, as given by the writer, so they hold whatever
// the members' lengths are.
const Case kCases[] = {
    {"plain archive", [] { return ThreeMembers().Build(); }, ZipStatus::kOk, kThreeNames, true},
    {"archive comment", [] { return ThreeMembers().Comment("made for a test").Build(); }, ZipStatus::kOk,
     kThreeNames, true},
    {"an end record inside the comment that does not reach the end",
     [] { return ThreeMembers().Comment(std::string("PK\x05\x06", 4) + std::string(18, '\0') + "tail").Build(); },
     ZipStatus::kOk, kThreeNames, true},
    {"empty archive", [] { return ZipWriter().Build(); }, ZipStatus::kOk, kNone, true},
    {"fewer bytes than an end record", [] { return Bytes{'P', 'K', 5, 6, 0, 0}; }, ZipStatus::kNoEndRecord, kNone,
     false},
    {"end record cut short",
     [] {
         // Without a comment the end record is 22 bytes and closes the file, so 17 of them remain.
         Bytes b = ThreeMembers().Build();
         b.resize(b.size() - 5);
         return b;
     },
     ZipStatus::kNoEndRecord, kNone, false},
    {"comment length past the end",
     [] {
         ZipWriter w = ThreeMembers().Comment("abc");
         Bytes b = w.Build();
         // The comment has 3 bytes but claims 13, so it would end ten bytes past the file.
         PutLe16(b, w.EndRecordAt() + 20, 13);
         return b;
     },
     ZipStatus::kNoEndRecord, kNone, false},
    {"comment longer than the searched tail",
     [] { return ThreeMembers().Comment(std::string(fizip::kEndSearchSpan, 'c')).Build(); },
     ZipStatus::kNoEndRecord, kNone, false},
    {"directory offset past the end",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         PutLe32(b, w.EndRecordAt() + 16, uint32_t(b.size() + 100));
         return b;
     },
     ZipStatus::kOutOfRange, kNone, false},
    {"directory size past the end record",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // Ending at the end record, a directory this large would have to start one byte before
         // the file.
         PutLe32(b, w.EndRecordAt() + 12, uint32_t(w.EndRecordAt() + 1));
         return b;
     },
     ZipStatus::kOutOfRange, kNone, false},
    {"directory size short by one byte: the last entry runs past it",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // The last byte of a.txt's entry now lies outside the directory, so that entry is dropped
         // and the two before it are kept.
         PutLe32(b, w.EndRecordAt() + 12, uint32_t(w.DirectorySize() - 1));
         return b;
     },
     ZipStatus::kOk, {"mimetype", "META-INF/container.xml"}, false},
    {"entry count huge: the directory's end stops the walk",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // 0xFFFE is the largest count that is not the zip64 marker 0xFFFF. Reaching the
         // directory's end counts as complete although fewer entries were found than claimed.
         PutLe16(b, w.EndRecordAt() + 8, 0xFFFE);
         PutLe16(b, w.EndRecordAt() + 10, 0xFFFE);
         return b;
     },
     ZipStatus::kOk, kThreeNames, true},
    {"entry count smaller than the entries",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // The count also ends the walk: after one entry it is complete, although two more follow
         // in the directory.
         PutLe16(b, w.EndRecordAt() + 8, 1);
         PutLe16(b, w.EndRecordAt() + 10, 1);
         return b;
     },
     ZipStatus::kOk, {"mimetype"}, true},
    {"name length past the directory",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // The last entry's name has 5 bytes; 200 would run past the directory.
         PutLe16(b, w.EntryAt(2) + 28, 200);
         return b;
     },
     ZipStatus::kOk, {"mimetype", "META-INF/container.xml"}, false},
    {"comment length of an entry past the directory",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // The name of this entry is intact, but it is not returned: an entry must fit as a whole,
         // its comment included.
         PutLe16(b, w.EntryAt(1) + 32, 0xFFFF);
         return b;
     },
     ZipStatus::kOk, {"mimetype"}, false},
    {"damaged entry signature",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // The third signature byte of the second entry. The walk does not search for the next
         // signature, so the third entry is not returned either.
         b[w.EntryAt(1) + 2] = 'X';
         return b;
     },
     ZipStatus::kOk, {"mimetype"}, false},
    {"split archive", [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // A nonzero disk number in the end record.
         PutLe16(b, w.EndRecordAt() + 4, 1);
         return b;
     },
     ZipStatus::kMultiDisk, kNone, false},
    {"zip64 end record", [] { return ThreeMembers().Zip64().Build(); }, ZipStatus::kOk, kThreeNames, true},
    {"zip64 end record and entries", [] { return ThreeMembers().Zip64(true).Build(); }, ZipStatus::kOk, kThreeNames,
     true},
    {"zip64 markers without a locator: taken as they stand",
     [] {
         ZipWriter w = ThreeMembers();
         Bytes b = w.Build();
         // 0xFFFFFFFF normally sends the reader to the zip64 record. With no locator it is used as
         // a plain offset, which lies past the end.
         PutLe32(b, w.EndRecordAt() + 16, 0xFFFFFFFF);
         return b;
     },
     ZipStatus::kOutOfRange, kNone, false},
    {"zip64 locator without its record",
     [] {
         ZipWriter w = ThreeMembers().Zip64();
         Bytes b = w.Build();
         // The locator is intact and still points here, but the record's signature no longer
         // matches. The plain end record is not used instead.
         b[w.Zip64RecordAt()] = 'X';
         return b;
     },
     ZipStatus::kZip64Unusable, kNone, false},
    {"zip64 record naming a directory past the end",
     [] {
         ZipWriter w = ThreeMembers().Zip64();
         Bytes b = w.Build();
         // The low 32 bits of 2^40 are zero, so a reader that cut the offset to 32 bits would see
         // 0 and miss the error.
         PutLe64(b, w.Zip64RecordAt() + 48, uint64_t(1) << 40);
         return b;
     },
     ZipStatus::kOutOfRange, kNone, false},
    {"zip64 directory size past the record",
     [] {
         ZipWriter w = ThreeMembers().Zip64();
         Bytes b = w.Build();
         // With the largest 64-bit size, offset + size wraps round to offset - 1, so a range check
         // on that plain sum would accept it.
         PutLe64(b, w.Zip64RecordAt() + 40, ~uint64_t(0));
         return b;
     },
     ZipStatus::kOutOfRange, kNone, false},
    {"zip64 spread over disks",
     [] {
         ZipWriter w = ThreeMembers().Zip64();
         Bytes b = w.Build();
         // The locator's count of disks, here 2 instead of 1.
         PutLe32(b, w.LocatorAt() + 16, 2);
         return b;
     },
     ZipStatus::kMultiDisk, kNone, false},
    {"stub before the archive, not counted by its offsets",
     [] { return ThreeMembers().Prefix(std::string(3000, 's'), false).Build(); }, ZipStatus::kOk, kThreeNames, true},
    {"stub before the archive, counted by its offsets",
     [] { return ThreeMembers().Prefix(std::string(3000, 's'), true).Build(); }, ZipStatus::kOk, kThreeNames, true},
};

TEST(ZipDirectory, FindsTheEndRecordAndWalksTheEntriesOrStopsSafely) {
    for (const Case &c : kCases) {
        // Names the case in the output of any expectation that fails below.
        SCOPED_TRACE(c.what);
        Walk walk = WalkAll(c.make());
        EXPECT_EQ(walk.status, c.status) << fizip::ZipStatusName(walk.status);
        EXPECT_EQ(walk.names, c.names);
        EXPECT_EQ(walk.complete, c.complete);
        // Holds for every case, including those that claim huge counts and sizes.
        EXPECT_LE(walk.bytesRead, fizip::kZipReadBudget);
    }
}

// A stub moves every record by 3000 bytes. If the offsets were written without it, the reader must
// add 3000; if they already count it, adding it again would miss the directory, so the prefix must
// be 0.
TEST(ZipDirectory, PrefixIsAddedOnlyWhenTheOffsetsLeaveItOut) {
    EXPECT_EQ(WalkAll(ThreeMembers().Prefix(std::string(3000, 's'), false).Build()).prefix, 3000u);
    EXPECT_EQ(WalkAll(ThreeMembers().Prefix(std::string(3000, 's'), true).Build()).prefix, 0u);
}

TEST(ZipDirectory, ManyEntriesStopWithinTheBudget) {
    // Entries of 106 bytes: the budget runs out before the entry cap.
    ZipWriter w;
    // The numbers run from 1000 to 3999, always four digits, so every name has 60 characters and
    // the directory is 3000 * 106 = 318,000 bytes.
    for (int i = 0; i < 3000; ++i) w.Add(std::string(56, 'm') + std::to_string(1000 + i));
    Walk walk = WalkAll(w.Build());
    // Running out of budget is no error: the status stays kOk, and only Complete tells that
    // entries were left out.
    EXPECT_EQ(walk.status, ZipStatus::kOk);
    EXPECT_FALSE(walk.complete);
    constexpr size_t kEntryBytes = 46 + 60;
    EXPECT_GT(walk.names.size() * kEntryBytes, fizip::kZipReadBudget * 9 / 10);  // most of it goes to entries
    // Shows that the budget ended this walk and not the entry cap.
    EXPECT_LT(walk.names.size(), size_t(fizip::kMaxEntries));
    EXPECT_LE(walk.bytesRead, fizip::kZipReadBudget);
}

TEST(ZipDirectory, EntryCapStopsTheWalk) {
    // Entries of 46 bytes with empty names: the cap comes before the budget.
    static_assert(fizip::kMaxEntries * 46 < fizip::kZipReadBudget);
    ZipWriter w;
    // Ten entries more than the cap, so a walk that stops there has not reached the directory's
    // end and must not count as complete.
    for (uint32_t i = 0; i < fizip::kMaxEntries + 10; ++i) w.Add("");
    Walk walk = WalkAll(w.Build());
    EXPECT_EQ(walk.names.size(), size_t(fizip::kMaxEntries));
    EXPECT_FALSE(walk.complete);
}

TEST(ZipDirectory, LongNamesAreReturnedWithoutTheirText) {
    ZipWriter w;
    // One name just over the limit and one exactly at it, which must still come back in full.
    w.Add(std::string(fizip::kMaxNameLength + 1, 'n')).Add(std::string(fizip::kMaxNameLength, 'm'));
    Bytes b = w.Build();
    fizip::SpanBytes source(b);
    fizip::ZipDirectory directory(source);
    ASSERT_EQ(directory.Open(), ZipStatus::kOk);
    fizip::ZipEntry entry;
    ASSERT_TRUE(directory.Next(&entry));
    // An empty name with a nonzero nameLength marks a name that was too long, as opposed to a
    // member that has none.
    EXPECT_TRUE(entry.name.empty());
    EXPECT_EQ(entry.nameLength, fizip::kMaxNameLength + 1);
    // The long name must be stepped over by its full length, or this entry would not be found
    // where it starts.
    ASSERT_TRUE(directory.Next(&entry));
    EXPECT_EQ(entry.name, std::string(fizip::kMaxNameLength, 'm'));
    EXPECT_FALSE(directory.Next(&entry));
    EXPECT_TRUE(directory.Complete());
}

// --- Stored member data ----------------------------------------------------------

struct MemberCase {
    // damage receives the writer as well as the bytes, because the writer knows where each record
    // was placed.
    const char *what;
    std::function<ZipWriter()> writer;
    std::function<void(ZipWriter &, Bytes &)> damage;
    int length;  // -1: refused
};

// Returns the member's text and reports the outcome in *length. An empty string can mean an empty
// member, a refusal or a directory that did not open, so callers compare the length as well.
std::string ReadFirstMember(ZipWriter w, const std::function<void(ZipWriter &, Bytes &)> &damage, int *length) {
    Bytes b = w.Build();
    damage(w, b);
    fizip::SpanBytes source(b);
    fizip::ZipDirectory directory(source);
    *length = -2;
    // *length is still -2 here and after the next early return. No case expects that value, so
    // failing to reach the member cannot pass for a refusal, which is -1.
    if (directory.Open() != ZipStatus::kOk) return "";
    fizip::ZipEntry entry;
    if (!directory.Next(&entry)) return "";
    // The entry's name is replaced by this local copy, which lives through the read below, so the
    // name compared with the local header does not depend on what the directory does with its
    // buffers meanwhile.
    std::string name(entry.name);
    entry.name = name;
    // Exactly the largest member that may be read; the case one byte longer expects a refusal.
    uint8_t out[fizip::kMaxMemberRead];
    *length = directory.ReadStoredMember(entry, out);
    return *length > 0 ? std::string(reinterpret_cast<char *>(out), size_t(*length)) : "";
}

// 20 bytes, the length expected wherever the read succeeds on this content.
const std::string kEpub = "application/epub+zip";
// For cases that test the archive as the writer built it.
auto kNoDamage = [](ZipWriter &, Bytes &) {};

// Each refusal has one cause. The size case sets the packed size to 3 while the other stays 20.
// Changing 'm' to 'M' in the local header shows that names are compared with case. In the last
// case 46 + 8 + 2 skips the entry's fixed part, the name "mimetype" and the extra field's ID, and
// reaches the field's length, which becomes 8.
const MemberCase kMemberCases[] = {
    {"stored", [] { return ZipWriter().Add("mimetype", kEpub); }, kNoDamage, int(kEpub.size())},
    {"stored, zip64 entry", [] { return std::move(ZipWriter().Add("mimetype", kEpub).Zip64(true)); }, kNoDamage,
     int(kEpub.size())},
    {"stored behind an uncounted stub",
     [] { return std::move(ZipWriter().Add("mimetype", kEpub).Prefix("stub", false)); }, kNoDamage,
     int(kEpub.size())},
    {"empty member", [] { return ZipWriter().Add("mimetype", ""); }, kNoDamage, 0},
    {"deflated", [] { return ZipWriter().Add("mimetype", kEpub, 8); }, kNoDamage, -1},
    {"encrypted", [] { return ZipWriter().Add({"mimetype", kEpub, 0, 1}); }, kNoDamage, -1},
    {"longer than a mimetype", [] { return ZipWriter().Add("mimetype", std::string(fizip::kMaxMemberRead + 1, 'a')); },
     kNoDamage, -1},
    {"sizes that differ", [] { return ZipWriter().Add("mimetype", kEpub); },
     [](ZipWriter &w, Bytes &b) { PutLe32(b, w.EntryAt(0) + 20, 3); }, -1},
    {"local header of another name", [] { return ZipWriter().Add("mimetype", kEpub); },
     [](ZipWriter &w, Bytes &b) { b[w.LocalAt(0) + 30] = 'M'; }, -1},
    {"local header signature damaged", [] { return ZipWriter().Add("mimetype", kEpub); },
     [](ZipWriter &w, Bytes &b) { b[w.LocalAt(0)] = 'X'; }, -1},
    {"local header offset past the end", [] { return ZipWriter().Add("mimetype", kEpub); },
     [](ZipWriter &w, Bytes &b) { PutLe32(b, w.EntryAt(0) + 42, 0x7FFFFF00); }, -1},
    {"local extra length carrying the data past the end", [] { return ZipWriter().Add("mimetype", kEpub); },
     [](ZipWriter &w, Bytes &b) { PutLe16(b, w.LocalAt(0) + 28, 0xFFFF); }, -1},
    {"zip64 entry whose extra field is too short", [] { return std::move(ZipWriter().Add("mimetype", kEpub).Zip64(true)); },
     [](ZipWriter &w, Bytes &b) { PutLe16(b, w.EntryAt(0) + 46 + 8 + 2, 8); }, -1},
};

TEST(ZipDirectory, ReadsAStoredMemberOnlyWhenItsLocalHeaderAgrees) {
    for (const MemberCase &c : kMemberCases) {
        SCOPED_TRACE(c.what);
        int length = 0;
        std::string content = ReadFirstMember(c.writer(), c.damage, &length);
        EXPECT_EQ(length, c.length);
        // The text is compared only where a full read of 20 bytes is expected; for the empty and
        // the refused members the length says everything.
        if (c.length == int(kEpub.size())) {
            EXPECT_EQ(content, kEpub);
        }
    }
}

}  // namespace
