// The driver: host facts, the walk, the fallback options, clean-up.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "fi/fi_host.h"
#include "io/reader.h"
#include "support/cases.h"
#include "support/counting_object.h"
#include "support/identify.h"

using fitest::Text;
using fitest::CountingObject;
using fitest::IdentifyText;
using fitest::ScopedOptions;

namespace {

// Identifies small in-memory objects and files through the driver's handle, file and explain
// calls, checking the answer together with its side effects: the object's final position, closes,
// reads, open descriptors and output buffers. CountingObject plays the host and records what the
// driver does to it. The text fallback depends on a global option set, which ScopedOptions or the
// UT calls install; a test must leave it cleared, because others expect plain text to stay
// unidentified without it.
constexpr uint16_t kTga = 1512;  // decided by the extension alone
const std::string kPlain = "Nothing claims these words; they are plain text.\r\n";

// The count includes the dot entries and the descriptor opendir itself holds, so only the
// difference between two calls means anything. Without /proc it returns 0.
int OpenDescriptors() {
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++n;
        closedir(d);
    }
    return n;
}

TEST(Driver, LeavesTheObjectOpenAtOffsetZero) {
    CountingObject obj(Text("GIF89a and then some bytes"), "picture.gif");
    // Starts away from 0, so that finding 0 afterwards proves the driver moved the object back.
    obj.pos = 7;
    uint16_t id = 0;
    EXPECT_EQ(FIIdHandle(&obj.io, &id), 0);
    EXPECT_EQ(id, 1503);
    EXPECT_EQ(obj.pos, 0u);
    EXPECT_EQ(obj.closes, 0);
}

// Spine deviation 3, settled by construction: the driver's reader lives in
// the identification's own record on the stack, so an identification never
// lacks one. With the allocator refusing every reader block, the file is
// identified as usual and the object is left at 0.
TEST(Driver, IdentifiesWithoutAllocatingAReader) {
    struct NoMemory {
        // The member initializer runs before the constructor body, so the real allocator is saved
        // before it is replaced, and the destructor can put it back.
        void *(*saved)(size_t, size_t) = FIReaderAllocate;
        NoMemory() { FIReaderAllocate = [](size_t, size_t) -> void * { return nullptr; }; }
        ~NoMemory() { FIReaderAllocate = saved; }
    };
    CountingObject obj(Text("GIF89a and then some bytes"), "picture.gif");
    obj.pos = 7;
    uint16_t id = 1234;
    {
        // Lives only for this inner block, so the allocator is restored before the checks and
        // before later tests create readers.
        NoMemory noMemory;
        EXPECT_EQ(FIIdHandle(&obj.io, &id), 0);
    }
    EXPECT_EQ(id, 1503);
    EXPECT_EQ(obj.pos, 0u);
    EXPECT_EQ(obj.closes, 0);
}

TEST(Driver, IdFileClosesWhatItOpened) {
    std::string path = ::testing::TempDir() + "fi_driver_close.txt";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // its descriptor closed before the first count is taken.
    std::ofstream(path) << kPlain;
    int before = OpenDescriptors();
    uint16_t id = 0;
    char name[64] = "";
    EXPECT_EQ(FIIdFileEx(IOSPEC_PATH, path.c_str(), 0, &id, name, sizeof name), 0);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(id, FI_UNIDENTIFIED);  // no option set: no text heuristic
    EXPECT_STRNE(name, "");
    std::remove(path.c_str());
}

TEST(Driver, FailedOpenGivesFFFFAndIdZeroAndNoName) {
    // A failed open must overwrite the ID with 0 yet leave the name buffer alone, hence the two
    // recognizable starting values.
    uint16_t id = 1234;
    char name[16] = "untouched";
    EXPECT_EQ(FIIdFileEx(IOSPEC_PATH, "/nonexistent/fi/file", 0, &id, name, sizeof name), 0xFFFF);
    EXPECT_EQ(id, 0);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(FIIdFile(IOSPEC_PATH, "/nonexistent/fi/file", 0, &id), 0xFFFF);
    EXPECT_EQ(FIIdFileEx(IOSPEC_PATH, "/nonexistent/fi/file", 0, &id, nullptr, 0), 0xFFFF);
}

TEST(Driver, NameBufferIsTerminatedAtItsLastByte) {
    IOMemorySpec spec{"GIF89a", 6, "a.gif"};
    uint16_t id = 0;
    // Filled without a terminator, so the NUL found at name[3] can only have come from the call.
    char name[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(FIIdFileEx(IOSPEC_MEMORY, &spec, 0, &id, name, sizeof name), 0);
    EXPECT_EQ(id, 1503);
    EXPECT_EQ(name[3], '\0');
}

struct ExtensionCase {
    const char *name;
    bool isTga;
};

// No entry claims the bytes 01 02, so the name alone decides. Case is ignored, and x.tgax matches
// because three characters after the last dot suffice, while image.tga. has nothing after its last
// dot. The path dir.tga/image fails here but gives kTga in the next test, where the object reports
// its name whole.
TEST(Driver, ExtensionRules) {
    const ExtensionCase cases[] = {
        {"image.tga", true},      {"IMAGE.TGA", true},   {"image.TgA", true},
        {".tga", true},           {"x.tgax", true},      {"archive.tar.tga", true},
        {"image.tg", false},      {"image.", false},     {"tga", false},
        {"image.tga.", false},    {"dir.tga/image", false}, {"", false},
    };
    for (const ExtensionCase &c : cases) {
        uint16_t id = IdentifyText("\x01\x02", c.name);
        EXPECT_EQ(id == kTga, c.isTga) << '"' << c.name << "\" gave " << id;
    }
}

TEST(Driver, DriverTakesTheLastDotAnywhereInTheName) {
    // A host that reports a path (not just its last component) gets the
    // extension from the last '.' wherever it stands.
    CountingObject obj(Text("\x01\x02"), "dir.tga/image");
    uint16_t id = 0;
    FIIdHandle(&obj.io, &id);
    EXPECT_EQ(id, kTga);
}

TEST(Driver, TextFallbackFollowsTheOption) {
    uint16_t id = 0;
    {
        CountingObject obj(Text(kPlain));
        FIIdHandle(&obj.io, &id);  // no global option set
        EXPECT_EQ(id, FI_UNIDENTIFIED);
    }
    // Only the lowest flag bit turns the fallback on: 3 contains it, 2 does not.
    const struct {
        uint32_t flags;
        uint16_t expected;
    } cases[] = {{1, FI_TEXT}, {3, FI_TEXT}, {0, FI_UNIDENTIFIED}, {2, FI_UNIDENTIFIED}};
    for (const auto &c : cases) {
        ScopedOptions options(c.flags);
        CountingObject obj(Text(kPlain));
        FIIdHandle(&obj.io, &id);
        EXPECT_EQ(id, c.expected) << "flags " << c.flags;
    }
    {
        UTOptionSet *set = UTCreateOptionSet();  // a set without the option
        UTSetGlobalOptionSet(set);
        CountingObject obj(Text(kPlain));
        FIIdHandle(&obj.io, &id);
        EXPECT_EQ(id, FI_UNIDENTIFIED);
        // The global pointer is cleared before the set is freed, so it never refers to released
        // memory.
        UTSetGlobalOptionSet(nullptr);
        UTFreeOptionSet(set);
    }
}

TEST(Driver, ExplainSaysWhatDecided) {
    // Reused from case to case, so each call must overwrite what the last one left: entry has to
    // go from 133 back to 0 when nothing decides.
    FIExplanation why{};
    uint16_t id = 0;
    {
        CountingObject obj(Text("GIF89a"), "a.gif");
        EXPECT_EQ(FIIdHandleExplain(&obj.io, &id, &why), 0);
        EXPECT_EQ(id, 1503);
        EXPECT_EQ(why.decidedBy, FI_DECIDED_ENTRY);
        // Entries are numbered from 1 in table order, so inserting or removing one ahead of this
        // entry shifts the number.
        EXPECT_EQ(why.entry, 133);
        EXPECT_EQ(why.checker, 0);
    }
    {
        CountingObject obj(Text("\x01\x02"), "none");
        FIIdHandleExplain(&obj.io, &id, &why);
        EXPECT_EQ(why.decidedBy, FI_DECIDED_NOTHING);
        EXPECT_EQ(why.entry, 0);
        EXPECT_EQ(why.entriesRun, 328);
    }
    {
        ScopedOptions options(1);
        CountingObject obj(Text(kPlain), "none");
        FIIdHandleExplain(&obj.io, &id, &why);
        EXPECT_EQ(why.decidedBy, FI_DECIDED_TEXT);
    }
    char name[32];
    EXPECT_GT(FIGetCheckerName(1101, name, sizeof name), 0);
    EXPECT_STREQ(name, "FICheckHtml");
    // A number with no checker behind it yields 0 rather than a name.
    EXPECT_EQ(FIGetCheckerName(1102, name, sizeof name), 0);
}

}  // namespace

namespace {

// A storage as the host reports it: its class ID, and content that the
// identification should never need.
struct StorageObject : fitest::CountingObject {
    uint8_t classId[16];
    // Takes a reference to exactly 16 bytes, so an array of another length does not compile. The
    // 4096 filler bytes give a stray read something to return, and such a read would show in the
    // counters. Only GetInfo is replaced; the other callbacks stay those of CountingObject.
    explicit StorageObject(const uint8_t (&id)[16]) : CountingObject(std::vector<uint8_t>(4096, 0xD0)) {
        std::memcpy(classId, id, sizeof classId);
        io.GetInfo = &Info;
    }
    static IOERR Info(IOObject *o, uint32_t infoId, void *out) {
        // Valid only while io lies at the very start of the object, so nothing may be placed ahead
        // of it in CountingObject and neither type may gain a virtual function.
        auto *self = reinterpret_cast<StorageObject *>(o);
        // The return code is the whole answer, 0 meaning yes; out is left alone, since a caller
        // may pass null for this query.
        if (infoId == IOINFO_ISSTORAGE) return 0;
        if (infoId == IOINFO_CLASSID) {
            std::memcpy(out, self->classId, sizeof self->classId);
            return 0;
        }
        if (infoId == IOINFO_NAME) {
            std::strcpy(static_cast<char *>(out), "doc.doc");
            return 0;
        }
        return -1;
    }
};

}  // namespace

// {00020900-0000-0000-C000-000000000046}, in the binary layout, answers 1082
// from its entry near the head of the table.
TEST(Driver, AStorageDecidedByItsClassIdReadsNoByteOfTheFile) {
    // The first field is stored low byte first, so 00020900 becomes 00 09 02 00, while the last
    // eight bytes keep their written order.
    const uint8_t kWordClass[16] = {0x00, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    StorageObject storage(kWordClass);
    uint16_t id = 0;
    FIExplanation why{};
    FIIdHandleExplain(&storage.io, &id, &why);
    EXPECT_EQ(id, 1082);
    EXPECT_EQ(why.decidedBy, FI_DECIDED_ENTRY);
    EXPECT_EQ(storage.reads, 0);
    EXPECT_EQ(storage.bytesRead, 0u);
}
