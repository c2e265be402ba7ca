// The bundled host's compound-file reader: storages and streams opened by
// name through the I/O objects, and damaged files that fail cleanly and
// within a bounded amount of reading.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fi/fi_host.h"
#include "host/compound/names.h"
#include "support/cfb_writer.h"
#include "support/counting_source.h"
#include "support/identify.h"

namespace {

using fitest::CfbWriter;
using fitest::ClassIdFrom;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i) v[i] = uint8_t(seed + i * 7 + i / 251);
    return v;
}

std::u16string U16(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// prefix followed by n in decimal.
std::string Numbered(const char *prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct Closer {
    void operator()(IOObject *io) const {
        if (io != nullptr) io->Close(io);
    }
};
using Object = std::unique_ptr<IOObject, Closer>;

// A file object over bytes; the bytes are kept alive beside it.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    Object io;
    explicit MemoryFile(std::vector<uint8_t> b) : bytes(std::move(b)) {
        IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "test.doc"};
        IOObject *raw = nullptr;
        if (IOOpen(&raw, IOSPEC_MEMORY, &spec, 1) == 0) io.reset(raw);
    }
};

Object OpenElement(IOObject *parent, uint32_t type, const std::string &name) {
    IOSubObjectSpec spec{};
    spec.parent = parent;
    std::strncpy(spec.name, name.c_str(), sizeof spec.name - 1);
    IOObject *out = nullptr;
    if (parent->Open(&out, type, &spec, 1) != 0) return nullptr;
    return Object(out);
}

// Everything an element gives, in reads of an awkward size so that reads
// straddle sector and mini-sector boundaries.
std::vector<uint8_t> ReadAll(IOObject *io, uint32_t chunk = 333) {
    std::vector<uint8_t> all, buffer(chunk);
    for (;;) {
        uint32_t got = 0;
        if (io->Read(io, buffer.data(), chunk, &got) != 0 || got == 0) break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + got);
    }
    return all;
}

bool IsStorage(IOObject *io) { return io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0; }

// ---------------------------------------------------------------------------
// Sound files

struct Layout {
    const char *what;
    int version;
    size_t size;
};

TEST(CompoundFile, StreamsReadBackInBothVersionsFromMiniAndRegularSectors) {
    const Layout layouts[] = {
        {"v3 empty stream", 3, 0},        {"v3 one mini sector", 3, 10},   {"v3 many mini sectors", 3, 4095},
        {"v3 exactly the cutoff", 3, 4096}, {"v3 several sectors", 3, 70000}, {"v4 mini", 4, 1000},
        {"v4 at the cutoff", 4, 4096},    {"v4 several sectors", 4, 50001},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.what);
        CfbWriter w(l.version);
        const auto classId = ClassIdFrom("{00020906-0000-0000-C000-000000000046}");
        w.SetRootClassId(classId);
        std::vector<uint8_t> data = Pattern(l.size, 3), other = Pattern(700, 99);
        w.AddStream(u"WordDocument", data);
        w.AddStream(u"Other", other);  // shares the mini stream with a short WordDocument
        MemoryFile f(w.Build());
        ASSERT_TRUE(f.io);
        EXPECT_TRUE(IsStorage(f.io.get()));
        uint8_t got[16] = {};
        ASSERT_EQ(f.io->GetInfo(f.io.get(), IOINFO_CLASSID, got), 0);
        EXPECT_EQ(0, std::memcmp(got, classId.data(), 16));

        Object s = OpenElement(f.io.get(), IOOPEN_STREAM, "WordDocument");
        ASSERT_TRUE(s);
        EXPECT_EQ(ReadAll(s.get()), data);
        Object o = OpenElement(f.io.get(), IOOPEN_STREAM, "Other");
        ASSERT_TRUE(o);
        EXPECT_EQ(ReadAll(o.get(), 64), other);
        EXPECT_FALSE(IsStorage(s.get()));

        // The file object still reads its own bytes: the signature first.
        uint8_t head[8];
        uint32_t n = 0;
        ASSERT_EQ(f.io->Seek(f.io.get(), IOSEEK_SET, 0), 0);
        ASSERT_EQ(f.io->Read(f.io.get(), head, 8, &n), 0);
        EXPECT_EQ(0, std::memcmp(head, f.bytes.data(), 8));
    }
}

TEST(CompoundFile, StreamSeeksAndTellsWithinItsOwnBytes) {
    CfbWriter w(3);
    std::vector<uint8_t> longData = Pattern(9000, 1), shortData = Pattern(300, 2);
    w.AddStream(u"Long", longData);
    w.AddStream(u"Short", shortData);
    MemoryFile f(w.Build());
    for (auto [name, data] : {std::pair{"Long", &longData}, std::pair{"Short", &shortData}}) {
        SCOPED_TRACE(name);
        Object s = OpenElement(f.io.get(), IOOPEN_STREAM, name);
        ASSERT_TRUE(s);
        const int32_t at = int32_t(data->size() - 5);
        ASSERT_EQ(s->Seek(s.get(), IOSEEK_SET, at), 0);
        uint8_t buf[16];
        uint32_t got = 0, pos = 0;
        ASSERT_EQ(s->Read(s.get(), buf, sizeof buf, &got), 0);
        ASSERT_EQ(got, 5u);  // short at the end of the stream
        EXPECT_EQ(0, std::memcmp(buf, data->data() + at, 5));
        ASSERT_EQ(s->Tell(s.get(), &pos), 0);
        EXPECT_EQ(pos, data->size());
        ASSERT_EQ(s->Read(s.get(), buf, sizeof buf, &got), 0);
        EXPECT_EQ(got, 0u);
        // Back to an earlier place, and from the end.
        ASSERT_EQ(s->Seek(s.get(), IOSEEK_SET, 1), 0);
        ASSERT_EQ(s->Read(s.get(), buf, 4, &got), 0);
        EXPECT_EQ(0, std::memcmp(buf, data->data() + 1, 4));
        ASSERT_EQ(s->Seek(s.get(), IOSEEK_END, -2), 0);
        ASSERT_EQ(s->Tell(s.get(), &pos), 0);
        EXPECT_EQ(pos, data->size() - 2);
        EXPECT_NE(s->Seek(s.get(), IOSEEK_SET, -1), 0);
    }
}

TEST(CompoundFile, NamesAreFoundAsTheContainerComparesThem) {
    for (CfbWriter::Tree tree : {CfbWriter::Tree::kBalanced, CfbWriter::Tree::kRightList}) {
        CfbWriter w(3);
        w.SetTree(tree);
        std::vector<std::u16string> names = {u"Book", u"WordDocument", u"\x05SummaryInformation", u"1Table",
                                             u"PowerPoint Document", u"caf\u00e9", u"Ab", u"B", u"x\u0101"};
        for (int i = 0; i < 40; ++i) names.push_back(U16(Numbered("S", i)));
        names.push_back(u"Thirty-one characters, no more.");  // the longest name an entry holds
        for (size_t i = 0; i < names.size(); ++i) w.AddStream(names[i], Pattern(i + 1, uint8_t(i)));
        MemoryFile f(w.Build());
        ASSERT_TRUE(f.io);
        for (size_t i = 0; i < names.size(); ++i) {
            std::string name(names[i].begin(), names[i].end());
            if (names[i] == u"x\u0101") continue;  // not expressible in 8 bits
            Object s = OpenElement(f.io.get(), IOOPEN_STREAM, name);
            ASSERT_TRUE(s) << name;
            EXPECT_EQ(ReadAll(s.get()), Pattern(i + 1, uint8_t(i))) << name;
        }
        struct Case {
            const char *request;
            bool found;
        };
        const Case cases[] = {
            {"BOOK", true},          {"book", true},    {"worddocument", true}, {"CAF\xC9", true},  // É finds é
            {"Boo", false},          {"Books", false},  {"SummaryInformation", false},
            {"", false},             {"Root Entry", false},  // the root is not its own child
            {"\x05summaryinformation", true},
            // Storage deviation 4: a request longer than 31 characters finds
            // nothing, not the name its first 31 characters spell.
            {"Thirty-one characters, no more.", true}, {"Thirty-one characters, no more.!", false},
        };
        for (const Case &c : cases) EXPECT_EQ(OpenElement(f.io.get(), IOOPEN_STREAM, c.request) != nullptr, c.found) << c.request;
    }
}

TEST(CompoundFile, NameOrderUpperCasesEachScriptsLetters) {
    struct Case {
        uint16_t unit, upper;
    };
    const Case cases[] = {
        {'a', 'A'},     {'z', 'Z'},     {'A', 'A'},     {'_', '_'},     {0xE9, 0xC9},   {0xF7, 0xF7},
        {0xFF, 0x178},  {0x101, 0x100}, {0x100, 0x100}, {0x13A, 0x139}, {0x139, 0x139}, {0x17E, 0x17D},
        {0x131, 0x131}, {0x3B1, 0x391}, {0x3C2, 0x3A3}, {0x430, 0x410}, {0x451, 0x401}, {0x4E00, 0x4E00},
    };
    for (const Case &c : cases) EXPECT_EQ(fihost::cfb::UpperCaseUnit(c.unit), c.upper) << std::hex << c.unit;
    const uint16_t shortName[] = {'Z', 'Z'}, longName[] = {'A', 'A', 'A'}, lower[] = {'a', 'b', 'c'};
    EXPECT_LT(fihost::cfb::CompareNames(shortName, 2, longName, 3), 0);  // length first
    EXPECT_EQ(fihost::cfb::CompareNames(lower, 3, longName, 3), 1);      // then upper-cased units
    EXPECT_EQ(fihost::cfb::CompareNames(longName, 3, longName, 3), 0);
}

TEST(CompoundFile, SubStoragesAnswerAsStoragesAndOpenTheirOwnChildren) {
    CfbWriter w(4);
    const auto inner = ClassIdFrom("{64818D10-4F9B-11CF-86EA-00AA00B929E8}");
    int storage = w.AddStorage(u"PP97_DUALSTORAGE", CfbWriter::kRoot, inner);
    int nested = w.AddStorage(u"Nested", storage);
    std::vector<uint8_t> deep = Pattern(5000, 4), top = Pattern(20, 5);
    w.AddStream(u"Deep", deep, nested);
    w.AddStream(u"Top", top);
    MemoryFile f(w.Build());

    Object s = OpenElement(f.io.get(), IOOPEN_STORAGE, "PP97_DUALSTORAGE");
    ASSERT_TRUE(s);
    EXPECT_TRUE(IsStorage(s.get()));
    uint8_t classId[16];
    ASSERT_EQ(s->GetInfo(s.get(), IOINFO_CLASSID, classId), 0);
    EXPECT_EQ(0, std::memcmp(classId, inner.data(), 16));
    uint32_t got = 1;
    uint8_t byte;
    EXPECT_EQ(s->Read(s.get(), &byte, 1, &got), 0);
    EXPECT_EQ(got, 0u);  // a storage has no bytes of its own
    char name[256] = {};
    ASSERT_EQ(s->GetInfo(s.get(), IOINFO_NAME, name), 0);
    EXPECT_STREQ(name, "PP97_DUALSTORAGE");

    Object n = OpenElement(s.get(), IOOPEN_STORAGE, "nested");
    ASSERT_TRUE(n);
    Object d = OpenElement(n.get(), IOOPEN_STREAM, "Deep");
    ASSERT_TRUE(d);
    EXPECT_EQ(ReadAll(d.get()), deep);

    // Each element is looked up among its own parent's children only, and by its kind.
    EXPECT_FALSE(OpenElement(f.io.get(), IOOPEN_STREAM, "Deep"));
    EXPECT_FALSE(OpenElement(s.get(), IOOPEN_STREAM, "Top"));
    EXPECT_FALSE(OpenElement(f.io.get(), IOOPEN_STREAM, "PP97_DUALSTORAGE"));
    EXPECT_FALSE(OpenElement(f.io.get(), IOOPEN_STORAGE, "Top"));
    EXPECT_FALSE(OpenElement(f.io.get(), 0x0D, "Top"));
    Object t = OpenElement(f.io.get(), IOOPEN_STREAM, "Top");
    ASSERT_TRUE(t);
    EXPECT_FALSE(OpenElement(t.get(), IOOPEN_STREAM, "Top"));  // a stream has no children
    EXPECT_NE(t->GetInfo(t.get(), IOINFO_CLASSID, classId), 0);

    // Elements outlive the file object that opened them.
    f.io.reset();
    EXPECT_EQ(ReadAll(t.get()), top);
}

TEST(CompoundFile, FatSectorsBeyondTheHeaderAreReachedThroughTheDifat) {
    // 109 FAT sectors of 512 bytes map 13952 sectors; a longer stream needs
    // the DIFAT chain for its last sectors, two DIFAT sectors past 30208.
    CfbWriter w(3);
    std::vector<uint8_t> big = Pattern(size_t(31000) * 512, 6);
    w.AddStream(u"Big", big);
    MemoryFile f(w.Build());
    ASSERT_EQ(w.DifatSectorCount(), 2u);
    Object s = OpenElement(f.io.get(), IOOPEN_STREAM, "Big");
    ASSERT_TRUE(s);
    for (size_t at : {size_t(0), size_t(14000) * 512, big.size() - 100}) {
        ASSERT_EQ(s->Seek(s.get(), IOSEEK_SET, int32_t(at)), 0);
        uint8_t buf[100];
        uint32_t got = 0;
        ASSERT_EQ(s->Read(s.get(), buf, sizeof buf, &got), 0);
        ASSERT_EQ(got, 100u) << at;
        EXPECT_EQ(0, std::memcmp(buf, big.data() + at, 100)) << at;
    }
}

TEST(CompoundFile, OpeningReadsOnlyWhatTheLookupAndTheReadNeed) {
    CfbWriter w(3);
    w.AddStream(u"WordDocument", Pattern(size_t(20) << 20, 7));
    for (int i = 0; i < 30; ++i) w.AddStream(u"Stream" + std::u16string(1, char16_t(u'A' + i)), Pattern(100, 8));
    fitest::SourceMeter meter;
    Object io(fitest::OpenCounted(w.Build(), &meter));
    ASSERT_TRUE(IsStorage(io.get()));
    Object s = OpenElement(io.get(), IOOPEN_STREAM, "WordDocument");
    ASSERT_TRUE(s);
    uint8_t buf[8];
    uint32_t got = 0;
    ASSERT_EQ(s->Seek(s.get(), IOSEEK_SET, 3 << 20), 0);  // a few MB in: still only the FAT sectors on the way
    ASSERT_EQ(s->Read(s.get(), buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, 8u);
    // Header, a handful of directory entries, the FAT sectors that the
    // chains pass through, and the bytes themselves: far below the 160 KB of FAT.
    EXPECT_LT(meter.bytes, 64u * 1024);
}

TEST(CompoundFile, StreamsOfOneFileReadOnSeveralThreadsAtOnce) {
    // The streams share the file's table caches; each thread reads its own
    // stream through them, long and short streams alike.
    CfbWriter w(3);
    std::vector<std::vector<uint8_t>> data;
    for (int i = 0; i < 8; ++i) {
        data.push_back(Pattern(i % 2 == 0 ? 40000 + 512 * size_t(i) : 900 + size_t(i), uint8_t(i)));
        w.AddStream(U16(Numbered("T", i)), data.back());
    }
    MemoryFile f(w.Build());
    std::vector<Object> streams;
    for (int i = 0; i < 8; ++i) streams.push_back(OpenElement(f.io.get(), IOOPEN_STREAM, Numbered("T", i)));
    std::vector<std::vector<uint8_t>> got(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[size_t(i)] = ReadAll(streams[size_t(i)].get(), 100); });
    for (std::thread &t : threads) t.join();
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(got[i], data[i]) << i;
}

// ---------------------------------------------------------------------------
// Files that are not usable storages

TEST(CompoundFile, UnusableHeadersMakeNoStorage) {
    struct Case {
        const char *what;
        void (*damage)(const CfbWriter &, std::vector<uint8_t> &);
    };
    const Case cases[] = {
        {"truncated header", [](const CfbWriter &, std::vector<uint8_t> &b) { b.resize(300); }},
        {"header only", [](const CfbWriter &, std::vector<uint8_t> &b) { b.resize(512); }},
        {"wrong signature", [](const CfbWriter &, std::vector<uint8_t> &b) { b[7] = 0; }},
        {"big-endian mark", [](const CfbWriter &, std::vector<uint8_t> &b) { b[0x1C] = 0xFF, b[0x1D] = 0xFE; }},
        {"version 3 with 4096-byte sectors", [](const CfbWriter &, std::vector<uint8_t> &b) { b[0x1E] = 12; }},
        {"unknown version", [](const CfbWriter &, std::vector<uint8_t> &b) { b[0x1A] = 5; }},
        // Storage deviation 3: each version has one sector size. These two
        // are whole files of the other version, readable but for the pairing.
        {"version 4 with 512-byte sectors", [](const CfbWriter &, std::vector<uint8_t> &b) { b[0x1A] = 4; }},
        {"version 3 over a version 4 layout", [](const CfbWriter &, std::vector<uint8_t> &b) {
             CfbWriter v4(4);
             v4.SetRootClassId(ClassIdFrom("{00020906-0000-0000-C000-000000000046}"));
             v4.AddStream(u"WordDocument", Pattern(600, 1));
             b = v4.Build();
             b[0x1A] = 3;
         }},
        {"mini sectors not 64 bytes", [](const CfbWriter &, std::vector<uint8_t> &b) { b[0x20] = 7; }},
        {"directory outside the file", [](const CfbWriter &, std::vector<uint8_t> &b) { Put32(b, 0x30, 0x7FFFFFF0); }},
        {"directory at a marker", [](const CfbWriter &, std::vector<uint8_t> &b) { Put32(b, 0x30, 0xFFFFFFFE); }},
        {"first entry not the root", [](const CfbWriter &w, std::vector<uint8_t> &b) { b[w.EntryOffset(0) + 0x42] = 2; }},
    };
    for (const Case &c : cases) {
        CfbWriter w(3);
        w.SetRootClassId(ClassIdFrom("{00020906-0000-0000-C000-000000000046}"));  // Word: 1146
        w.AddStream(u"WordDocument", Pattern(600, 1));
        std::vector<uint8_t> bytes = w.Build();
        c.damage(w, bytes);
        EXPECT_NE(fitest::IdentifyBytes(bytes, "file.doc"), 1146) << c.what << ": answered by its class ID";
        MemoryFile f(bytes);
        ASSERT_TRUE(f.io) << c.what;
        EXPECT_FALSE(IsStorage(f.io.get())) << c.what;
        uint8_t id[16];
        EXPECT_NE(f.io->GetInfo(f.io.get(), IOINFO_CLASSID, id), 0) << c.what;
        EXPECT_FALSE(OpenElement(f.io.get(), IOOPEN_STREAM, "WordDocument")) << c.what;
    }
}

// A damaged element: the open fails, or the stream reads short. Either way
// the reading stays within a few hundred source reads.
struct Damage {
    const char *what;
    size_t expectRead;  // bytes the stream gives, or npos when the open must fail
};
constexpr size_t kOpenFails = size_t(-1);

void ExpectDamage(const Damage &d, std::vector<uint8_t> bytes, const char *name) {
    SCOPED_TRACE(d.what);
    fitest::SourceMeter meter;
    Object io(fitest::OpenCounted(std::move(bytes), &meter));
    ASSERT_TRUE(io);
    ASSERT_TRUE(IsStorage(io.get()));
    Object s = OpenElement(io.get(), IOOPEN_STREAM, name);
    if (d.expectRead == kOpenFails) {
        EXPECT_FALSE(s);
    } else {
        ASSERT_TRUE(s);
        EXPECT_EQ(ReadAll(s.get(), 4096).size(), d.expectRead);
    }
    EXPECT_LT(meter.reads, 2000u);
}

TEST(CompoundFile, DamagedChainsEndWhereTheDamageIs) {
    constexpr size_t kLong = 5 * 512;  // five regular sectors
    constexpr size_t kShort = 5 * 64;  // five mini sectors
    struct Case {
        Damage d;
        bool mini;
        void (*damage)(CfbWriter &, std::vector<uint8_t> &, uint32_t first);
    };
    const Case cases[] = {
        {{"chain loops back", 3 * 512}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t s) { Put32(b, w.FatEntryOffset(s + 2), s); }},
        {{"chain links to itself", 512}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t s) { Put32(b, w.FatEntryOffset(s), s); }},
        {{"chain runs past the file", 2 * 512}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t s) { Put32(b, w.FatEntryOffset(s + 1), 0x00FFFFFF); }},
        {{"chain reaches a free marker", 4 * 512}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t s) { Put32(b, w.FatEntryOffset(s + 3), 0xFFFFFFFF); }},
        {{"first sector outside the file", 0}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t) { Put32(b, w.EntryOffset(1) + 0x74, 0x10000000); }},
        {{"size beyond the chain", kLong}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t) { Put32(b, w.EntryOffset(1) + 0x78, kLong * 100); }},
        {{"size of 4 GB", kLong}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t) { Put32(b, w.EntryOffset(1) + 0x78, 0xFFFFFFFF); }},
        {{"file ends inside the FAT", 512}, false,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t) { b.resize(w.SectorOffset(w.FatSector(0)) + 100); }},
        {{"mini chain loops back", 2 * 64}, true,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t m) { Put32(b, w.MiniFatEntryOffset(m + 1), m); }},
        {{"mini chain leaves the mini stream", 3 * 64}, true,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t m) { Put32(b, w.MiniFatEntryOffset(m + 2), 5000); }},
        {{"mini size beyond the chain", kShort}, true,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t) { Put32(b, w.EntryOffset(1) + 0x78, 4000); }},
        {{"mini stream shorter than the root says", 3 * 64}, true,
         [](CfbWriter &w, std::vector<uint8_t> &b, uint32_t) {
             // The root claims a mini stream of 3 mini sectors.
             Put32(b, w.EntryOffset(0) + 0x78, 3 * 64);
         }},
    };
    for (const Case &c : cases) {
        CfbWriter w(3);
        w.AddStream(u"Target", Pattern(c.mini ? kShort : kLong, 9));
        std::vector<uint8_t> bytes = w.Build();
        c.damage(w, bytes, w.FirstSector(1));
        ExpectDamage(c.d, bytes, "Target");
    }
}

TEST(CompoundFile, DamagedDirectoriesFailTheLookup) {
    // 40 streams: ten directory sectors, a tree four levels deep.
    auto build = [](CfbWriter &w) {
        for (int i = 0; i < 40; ++i) w.AddStream(U16(Numbered("N", 10 + i)), Pattern(10, uint8_t(i)));
    };
    struct Case {
        Damage d;
        const char *name;
        void (*damage)(CfbWriter &, std::vector<uint8_t> &);
    };
    const Case cases[] = {
        {{"intact", 10}, "N10", [](CfbWriter &, std::vector<uint8_t> &) {}},
        {{"directory chain loops", kOpenFails}, "N10",
         [](CfbWriter &w, std::vector<uint8_t> &b) {
             // Entry 1 ("N10") is in the first directory sector, but the tree's
             // root is in a later one, which the loop makes unreachable.
             Put32(b, w.FatEntryOffset(w.DirectorySector(0)), w.DirectorySector(0));
         }},
        {{"tree links back to its top", kOpenFails}, "NZZ",
         [](CfbWriter &w, std::vector<uint8_t> &b) {
             // Every right link leads back to the root's child: a search for a
             // name after all others goes round.
             uint32_t top = 0;
             std::memcpy(&top, &b[w.EntryOffset(0) + 0x4C], 4);
             for (int id = 1; id <= 40; ++id) Put32(b, w.EntryOffset(id) + 0x48, top);
         }},
        {{"child link outside the directory", kOpenFails}, "N10",
         [](CfbWriter &w, std::vector<uint8_t> &b) { Put32(b, w.EntryOffset(0) + 0x4C, 0x00FFFFFF); }},
        {{"odd name length", kOpenFails}, "N10",
         [](CfbWriter &w, std::vector<uint8_t> &b) {
             // Entry 1's name length made odd: it can match nothing, and the
             // search stops at it wherever it is on the path.
             b[w.EntryOffset(1) + 0x40] = 5;
             // Make entry 1 the top of the tree so that every search meets it.
             Put32(b, w.EntryOffset(0) + 0x4C, 1);
         }},
        {{"name length past the field", kOpenFails}, "N10",
         [](CfbWriter &w, std::vector<uint8_t> &b) {
             b[w.EntryOffset(1) + 0x40] = 66;
             Put32(b, w.EntryOffset(0) + 0x4C, 1);
         }},
    };
    for (const Case &c : cases) {
        CfbWriter w(3);
        build(w);
        std::vector<uint8_t> bytes = w.Build();
        c.damage(w, bytes);
        ExpectDamage(c.d, bytes, c.name);
    }
}

TEST(CompoundFile, AbsurdlyDeepTreesAreCutShort) {
    CfbWriter w(3);
    w.SetTree(CfbWriter::Tree::kRightList);
    for (int i = 0; i < 1100; ++i) w.AddStream(U16(Numbered("S", 10000 + i)), {});
    std::vector<uint8_t> bytes = w.Build();
    fitest::SourceMeter meter;
    Object io(fitest::OpenCounted(bytes, &meter));
    EXPECT_TRUE(OpenElement(io.get(), IOOPEN_STREAM, "S10010"));
    EXPECT_FALSE(OpenElement(io.get(), IOOPEN_STREAM, "S11099"));  // 1100 levels down
    EXPECT_LT(meter.reads, 3000u);
}

TEST(CompoundFile, DifatLoopsEndTheChain) {
    CfbWriter w(3);
    std::vector<uint8_t> big = Pattern(size_t(31000) * 512, 6);
    w.AddStream(u"Big", big);
    std::vector<uint8_t> bytes = w.Build();
    ASSERT_EQ(w.DifatSectorCount(), 2u);
    // The first DIFAT sector's last link names itself.
    Put32(bytes, w.SectorOffset(w.DifatSector(0)) + 127 * 4, w.DifatSector(0));
    fitest::SourceMeter meter;
    Object io(fitest::OpenCounted(bytes, &meter));
    Object s = OpenElement(io.get(), IOOPEN_STREAM, "Big");
    ASSERT_TRUE(s);
    // Sectors mapped by the header's and the first DIFAT sector's FAT sectors still read.
    ASSERT_EQ(s->Seek(s.get(), IOSEEK_SET, 20000 * 512), 0);
    uint8_t buf[512];
    uint32_t got = 0;
    ASSERT_EQ(s->Read(s.get(), buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, 512u);
    // Past them, the stream ends.
    ASSERT_EQ(s->Seek(s.get(), IOSEEK_SET, 30500 * 512), 0);
    ASSERT_EQ(s->Read(s.get(), buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, 0u);
}

TEST(CompoundFile, RandomDamageToTheStructuresNeverEscapesTheFile) {
    // Bytes of the header, tables and directory changed at random: every
    // element either fails to open or reads no more than the file holds,
    // since no chain passes through a sector twice.
    CfbWriter w(3);
    w.AddStream(u"WordDocument", Pattern(6000, 1));
    w.AddStream(u"Short", Pattern(700, 2));
    int storage = w.AddStorage(u"Inner");
    w.AddStream(u"Deep", Pattern(100, 3), storage);
    const std::vector<uint8_t> sound = w.Build();
    const size_t structuresStart = w.SectorOffset(w.FirstSector(1) + 12);  // past WordDocument's sectors
    std::mt19937 random(20261222);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = sound;
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c) {
            bool header = random() % 3 == 0;
            size_t at = header ? random() % 512 : structuresStart + random() % (bytes.size() - structuresStart);
            bytes[at] = uint8_t(random());
        }
        fitest::SourceMeter meter;
        Object io(fitest::OpenCounted(std::move(bytes), &meter));
        ASSERT_TRUE(io);
        if (!IsStorage(io.get())) continue;
        for (const char *name : {"WordDocument", "Short"}) {
            Object s = OpenElement(io.get(), IOOPEN_STREAM, name);
            if (s) {
                EXPECT_LE(ReadAll(s.get(), 4096).size(), sound.size());
            }
        }
        if (Object inner = OpenElement(io.get(), IOOPEN_STORAGE, "Inner")) {
            if (Object deep = OpenElement(inner.get(), IOOPEN_STREAM, "Deep")) ReadAll(deep.get());
        }
        ASSERT_LT(meter.reads, 20000u) << "round " << round;
    }
}

}  // namespace
