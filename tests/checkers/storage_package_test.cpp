// FIRefineStorage on storages built in memory: encrypted OOXML by its two
// streams, Windows Installer by its class ID, an Outlook message without
// its class ID by its property stream; and on the real MSI of the corpus.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "checkers/extended.h"
#include "checkers/storage/storage_package.h"
#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/cfb_writer.h"
#include "support/counting_object.h"
#include "support/identify.h"

namespace {

using fitest::CfbWriter;
using Bytes = std::vector<uint8_t>;

// One element to put in a test storage. A row that names only a name and data gets a stream,
// because storage defaults to false; when it is true, Storage() passes on the name alone and data
// is ignored.
struct El {
    std::u16string name;
    Bytes data;
    bool storage = false;
};

// Builds the bytes of a whole storage from a list of elements, added in list order. With a null
// classId the writer's SetRootClassId is never called, so such a storage can be recognised only by
// its elements.
Bytes Storage(const std::vector<El> &elements, const char *classId = nullptr) {
    CfbWriter w;
    if (classId != nullptr) w.SetRootClassId(fitest::ClassIdFrom(classId));
    for (const El &e : elements) {
        if (e.storage) w.AddStorage(e.name);
        else w.AddStream(e.name, e.data);
    }
    return w.Build();
}

// Runs FIRefineStorage directly on the bytes, without the signature table or the driver. The spec
// holds a pointer into bytes, so the vector has to outlive the object. If the open fails, the
// result is a value-initialized FIRefinement.
FIRefinement Refine(const Bytes &bytes) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "storage.bin"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 1) != 0) return {};
    FIReader *reader = FIReaderCreate(io);
    FIRefinement got = FIRefineStorage(reader);
    // The reader was created over io, so it goes first and the object is closed after it.
    FIReaderFree(reader);
    io->Close(io);
    return got;
}

// An EncryptionInfo stream's start: version pair, flags.
Bytes Info(uint16_t major, uint16_t minor) {
    // Both version numbers are stored low byte first: Info(4, 2) gives 04 00 02 00, then the flag
    // bytes 40 00 00 00.
    return {uint8_t(major), uint8_t(major >> 8), uint8_t(minor), uint8_t(minor >> 8), 0x40, 0, 0, 0};
}
const Bytes kPackage(600, 0xA5);  // long enough for a sector chain of its own

constexpr const char *kInstaller = "{000C1084-0000-0000-C000-000000000046}";
// Kept out of kCases, whose rows must all be unidentified by the classic table; a storage with
// this class ID is not.
constexpr const char *kMessageClass = "{00020D0B-0000-0000-C000-000000000046}";

// One row for the refinement test. An id and rule of 0 mean that no rule applies; a null classId
// means the storage is built without one.
struct Case {
    const char *what;
    std::vector<El> elements;
    const char *classId;
    uint16_t id;
    uint16_t rule;
};

// Most rows that expect 0 differ from a matching row in one respect: another version, a missing
// partner, or a stream where a storage belongs and the reverse. The three-byte description {4, 0,
// 4} ends one byte before its version pair is complete. The literal "\x06" "DataSpaces" is split
// because D and a are hex digits and would be read as part of the escape; "\x05SummaryInformation"
// needs no split, as S is not one.
const Case kCases[] = {
    {"agile encryption",
     {{u"EncryptionInfo", Info(4, 4)}, {u"EncryptedPackage", kPackage}, {u"\x06" "DataSpaces", {}, true}},
     nullptr, fiformat::kEncryptedOoxml, fistorage::kRuleEncryptedPackage},
    {"standard encryption 3.2", {{u"EncryptionInfo", Info(3, 2)}, {u"EncryptedPackage", kPackage}}, nullptr,
     fiformat::kEncryptedOoxml, fistorage::kRuleEncryptedPackage},
    {"standard encryption 4.2", {{u"EncryptionInfo", Info(4, 2)}, {u"EncryptedPackage", kPackage}}, nullptr,
     fiformat::kEncryptedOoxml, fistorage::kRuleEncryptedPackage},
    {"extensible encryption 4.3", {{u"EncryptionInfo", Info(4, 3)}, {u"EncryptedPackage", kPackage}}, nullptr,
     fiformat::kEncryptedOoxml, fistorage::kRuleEncryptedPackage},
    {"unknown encryption version", {{u"EncryptionInfo", Info(1, 1)}, {u"EncryptedPackage", kPackage}}, nullptr, 0,
     0},
    {"encryption version past the known ones", {{u"EncryptionInfo", Info(5, 4)}, {u"EncryptedPackage", kPackage}},
     nullptr, 0, 0},
    {"encryption description cut short", {{u"EncryptionInfo", {4, 0, 4}}, {u"EncryptedPackage", kPackage}}, nullptr,
     0, 0},
    {"encryption description without the package", {{u"EncryptionInfo", Info(4, 4)}}, nullptr, 0, 0},
    {"encrypted package without its description", {{u"EncryptedPackage", kPackage}}, nullptr, 0, 0},
    {"encryption description as a storage", {{u"EncryptionInfo", {}, true}, {u"EncryptedPackage", kPackage}},
     nullptr, 0, 0},
    {"installer class ID", {{u"\x05SummaryInformation", Bytes(64, 0)}}, kInstaller, fiformat::kWindowsInstaller,
     fistorage::kRuleInstallerClass},
    {"installer class ID with nothing in it", {}, kInstaller, fiformat::kWindowsInstaller,
     fistorage::kRuleInstallerClass},
    {"message without its class ID",
     {{u"__properties_version1.0", Bytes(32, 0)}, {u"__nameid_version1.0", {}, true},
      {u"__substg1.0_0037001F", {'H', 0, 'i', 0}}},
     nullptr, fiformat::kMicrosoftOutlookMessage, fistorage::kRuleMessageProperties},
    {"message properties without the named-property storage", {{u"__properties_version1.0", Bytes(32, 0)}}, nullptr,
     0, 0},
    {"named-property storage as a stream", {{u"__properties_version1.0", Bytes(32, 0)}, {u"__nameid_version1.0", {1}}},
     nullptr, 0, 0},
    {"storage of none of these", {{u"Contents", Bytes(16, 1)}}, nullptr, 0, 0},
};

TEST(StoragePackage, NamesTheStorageByItsClassIdOrItsElements) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Storage(c.elements, c.classId);
        // The rules are for storages that the classic table leaves unidentified.
        EXPECT_EQ(fitest::IdentifyBytes(bytes, "storage.bin"), FI_UNIDENTIFIED);
        FIRefinement got = Refine(bytes);
        EXPECT_EQ(got.id, c.id);
        EXPECT_EQ(got.rule, c.rule);
        EXPECT_EQ(got.charset, 0);
    }
}

// The same two elements get their name from the property rule when there is no class ID. With it,
// the signature table already answers, so refinement is not needed.
TEST(StoragePackage, AMessageWithItsClassIdIsTheClassicTablesOwn) {
    Bytes bytes = Storage({{u"__properties_version1.0", Bytes(32, 0)}, {u"__nameid_version1.0", {}, true}},
                          kMessageClass);
    EXPECT_EQ(fitest::IdentifyBytes(bytes, "message.msg"), fiformat::kMicrosoftOutlookMessage);
}

TEST(StoragePackage, AnythingButAStorageIsLeftAloneWithoutOpeningElements) {
    // The fill repeats the first byte of the compound file signature, D0 CF 11 E0, so the data
    // differs from a storage only from the second byte on.
    fitest::CountingObject io(Bytes(4096, 0xD0), "file.bin");
    FIReader *reader = FIReaderCreate(&io.io);
    EXPECT_EQ(FIRefineStorage(reader).id, 0);
    FIReaderFree(reader);
    EXPECT_EQ(io.opens, 0);
    EXPECT_EQ(FIRefineStorage(nullptr).id, 0);
}

TEST(StoragePackage, TheRealInstallerPackageIsNamed) {
    Bytes msi = fitest::ReadTestFile("corpus/extended/containers/hello.msi");
    EXPECT_EQ(fitest::IdentifyBytes(msi, "hello.msi"), FI_UNIDENTIFIED);
    EXPECT_EQ(Refine(msi).id, fiformat::kWindowsInstaller);
}

TEST(StoragePackage, ThroughTheDriverOnlyTheExtendedModeNamesThem) {
    const std::pair<Bytes, uint16_t> rows[] = {
        {Storage({{u"EncryptionInfo", Info(4, 4)}, {u"EncryptedPackage", kPackage}}), fiformat::kEncryptedOoxml},
        {Storage({}, kInstaller), fiformat::kWindowsInstaller},
        {Storage({{u"__properties_version1.0", Bytes(32, 0)}, {u"__nameid_version1.0", {}, true}}),
         fiformat::kMicrosoftOutlookMessage},
        {Storage({{u"Contents", Bytes(16, 1)}}), FI_UNIDENTIFIED},
    };
    for (const auto &[bytes, id] : rows) {
        SCOPED_TRACE(id);
        // The spec points into the row's own vector, which lives in rows for the whole test, so
        // both passes below can open from it.
        IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "storage.bin"};
        // Each pass sets its own options and opens a fresh object. Without the flag every row
        // stays unidentified; with it the row's id is expected, which for the last row is still
        // FI_UNIDENTIFIED.
        for (uint32_t flags : {0u, unsigned(FI_IDFLAG_EXTENDED)}) {
            fitest::ScopedOptions options(flags);
            IOObject *io = nullptr;
            ASSERT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 1), 0);
            uint16_t got = 0;
            FIIdHandle(io, &got);
            io->Close(io);
            EXPECT_EQ(got, flags == 0 ? uint16_t(FI_UNIDENTIFIED) : id);
        }
    }
}

TEST(StoragePackage, EveryRuleHasAName) {
    for (uint16_t rule :
         {fistorage::kRuleEncryptedPackage, fistorage::kRuleInstallerClass, fistorage::kRuleMessageProperties}) {
        // ASSERT rather than EXPECT, since the next line builds a std::string from the pointer and
        // that must not be null.
        ASSERT_NE(FIStorageRuleName(rule), nullptr) << rule;
        // rfind with position 0 can match only at the start, so a result of 0 means the name
        // begins with this prefix.
        EXPECT_EQ(std::string(FIStorageRuleName(rule)).rfind("Structured storage: ", 0), 0u);
    }
    EXPECT_EQ(FIStorageRuleName(fistorage::kFirstStorageRule - 1), nullptr);
    // kLastStorageRule is an exclusive bound: it has no name itself, just like the number before
    // kFirstStorageRule.
    EXPECT_EQ(FIStorageRuleName(fistorage::kLastStorageRule), nullptr);
}

}  // namespace
