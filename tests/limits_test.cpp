// fid reads the start of a file and a few fixed places, never the whole of a
// large one. Every corpus file is identified through a metered host object and
// held to a reading budget; a sparse file of 5 GB is identified without being
// read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include <algorithm>

#include "fi/fi_host.h"
#include "support/corpus.h"
#include "support/identify.h"
#include "support/metered_object.h"

namespace {

constexpr uint64_t kReadBudget = 64 * 1024;

// Formats whose checker's rule is to go on reading to the end of the data:
// a file of these may legitimately read more than the budget.
const std::set<unsigned> kScansToEnd = {
    1023, 1035,  // function-code documents: framed blocks are skipped without counting, to the end at most
    1010,        // checksummed documents: the words are summed over a range the header gives (up to 64 KiB)
    1019,        // escape-header documents: a run of "0" bytes is read to its end
    1528,        // binary metafiles: the element walk's 16-bit position may wrap and walk on to the end
    1141,        // vCards: any number of blanks around the colon of BEGIN:VCARD are skipped, to the end at most
};

// In both catalogues: the extended rules are held to the same budget, over
// the classic corpus and the extended one.
TEST(Limits, EveryCorpusFileReadsWithinItsBudget) {
    std::vector<fitest::CorpusFile> files = fitest::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus tables";
    for (const fitest::CorpusFile &f : fitest::ExtendedCorpusFiles()) files.push_back(f);
    for (uint32_t flags : {FI_IDFLAG_TEXT, FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED}) {
        fitest::ScopedOptions options(flags);
        uint64_t total = 0;
        for (const fitest::CorpusFile &f : files) {
            fitest::MeteredAnswer m = fitest::IdentifyMetered(fitest::CorpusDir() + "/" + f.path);
            total += m.meter.bytesRead;
            if (kScansToEnd.count(m.id) != 0) continue;
            EXPECT_LE(m.meter.bytesRead, kReadBudget)
                << f.path << " (answered " << m.id << ", flags " << flags << ") read " << m.meter.bytesRead
                << " bytes in " << m.meter.reads << " host reads";
        }
        std::cout << files.size() << " files, flags " << flags << ": " << total / files.size()
                  << " bytes read per file on average\n";
    }
}

// An ELF shared object whose header sends the PIE look as far as it may
// go: the most program headers it reads, a dynamic segment of 128 KiB in
// the middle of a 1 MiB file, the most dynamic entries it walks, none of them the one
// it looks for. The extended rules stay within the budget.
TEST(Limits, TheElfLookStaysWithinTheBudgetWhereverTheHeaderPoints) {
    constexpr size_t kSize = 1 << 20;
    constexpr uint32_t kDynamicAt = kSize / 2;
    constexpr size_t kDynamicEntries = 8192;  // 128 KiB of them
    std::vector<uint8_t> elf(kSize, 0);
    auto le = [&](size_t at, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) elf[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(std::begin(ident), std::end(ident), elf.begin());
    le(16, 3, 2);                                 // shared object
    le(32, 64, 8), le(54, 56, 2), le(56, 64, 2);  // 64 program headers at 64
    for (size_t i = 0; i < 63; ++i) le(64 + 56 * i, 1, 4);  // PT_LOAD
    const size_t last = 64 + 56 * 63;
    le(last, 2, 4), le(last + 8, kDynamicAt, 8), le(last + 32, 16 * kDynamicEntries, 8);  // PT_DYNAMIC
    for (size_t i = 0; i < kDynamicEntries; ++i) le(kDynamicAt + 16 * i, 5, 8);  // DT_STRTAB, over and over

    fitest::ScopedOptions options(FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED);
    fitest::MeteredAnswer m = fitest::IdentifyMetered(elf, "libx.so");
    ASSERT_TRUE(m.opened);
    EXPECT_EQ(m.id, 6002);
    EXPECT_LE(m.meter.bytesRead, kReadBudget);
}

// A file larger than 32-bit positions reach: identification must neither read
// it through nor take a wrapped position for its size.
class SparseFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/fi-sparse-XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        path_ = tmpl;
        constexpr off_t kFiveGB = off_t(5) * 1000 * 1000 * 1000;
        ASSERT_EQ(ftruncate(fd, kFiveGB), 0);
        close(fd);
    }
    void TearDown() override {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    std::string path_;
};

TEST_F(SparseFile, IsIdentifiedWithoutReadingIt) {
    fitest::ScopedOptions options(1);
    fitest::MeteredAnswer m = fitest::IdentifyMetered(path_);
    EXPECT_EQ(m.id, FI_UNIDENTIFIED);  // all zero bytes: not text
    EXPECT_LE(m.meter.bytesRead, kReadBudget);
}

TEST_F(SparseFile, TellPastFourGigabytesFails) {
    IOObject *io = nullptr;
    ASSERT_EQ(IOOpen(&io, IOSPEC_PATH, path_.c_str(), 0), 0);
    uint32_t position = 0;
    ASSERT_EQ(io->Seek(io, IOSEEK_END, 0), 0);
    EXPECT_NE(io->Tell(io, &position), 0);
    // Positions below 4 GiB still work.
    ASSERT_EQ(io->Seek(io, IOSEEK_SET, 0x7FFFFFFF), 0);
    ASSERT_EQ(io->Tell(io, &position), 0);
    EXPECT_EQ(position, 0x7FFFFFFFu);
    io->Close(io);
}

}  // namespace
