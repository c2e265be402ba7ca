// The real packages and storages of tests/corpus/extended/containers,
// through FIIdHandleExplain: without the extended flag each gets the
// classic answer that calls a container refiner (ZIP 1802 or 1803, or an
// unidentified storage); with it, the ID of the table and a named rule of
// the refiners' ranges.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "support/identify.h"

namespace {

constexpr uint16_t kZip = 1802, kEmbeddedZip = 1803;

struct Row {
    std::string path;
    uint16_t id;
};

std::string Dir() { return std::string(FI_TEST_DATA_DIR) + "/corpus/extended/containers"; }

std::vector<Row> Rows() {
    std::vector<Row> rows;
    std::ifstream in(Dir() + "/expected.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        std::string id;
        if (std::getline(fields, row.path, '\t') && std::getline(fields, id, '\t')) {
            row.id = uint16_t(std::stoul(id));
            rows.push_back(row);
        }
    }
    return rows;
}

struct Outcome {
    uint16_t id = 0;
    FIExplanation why{};
};

Outcome Identify(const std::string &path, uint32_t flags) {
    fitest::ScopedOptions options(flags);
    IOObject *io = nullptr;
    Outcome out;
    EXPECT_EQ(IOOpen(&io, IOSPEC_PATH, path.c_str(), 1), 0);
    if (io == nullptr) return out;
    FIIdHandleExplain(io, &out.id, &out.why);
    io->Close(io);
    return out;
}

constexpr uint16_t kFirstContainerRule = 600, kLastContainerRule = 699;

TEST(ContainersCorpus, ClassicAnswersAreRefinedIntoThePackageFormats) {
    std::vector<Row> rows = Rows();
    ASSERT_GE(rows.size(), 15u);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        std::string path = Dir() + "/" + row.path;
        Outcome classic = Identify(path, 0);
        EXPECT_TRUE(classic.id == kZip || classic.id == kEmbeddedZip || classic.id == FI_UNIDENTIFIED) << classic.id;
        EXPECT_EQ(classic.why.rule, 0);
        Outcome extended = Identify(path, FI_IDFLAG_EXTENDED);
        EXPECT_EQ(extended.id, row.id);
        EXPECT_GE(extended.why.rule, kFirstContainerRule);
        EXPECT_LE(extended.why.rule, kLastContainerRule);
        char name[128] = "";
        EXPECT_GT(FIGetRuleName(extended.why.rule, name, sizeof name), 0);
        // Names and media types come from the registry, through the host.
        char display[64] = "";
        EXPECT_GT(FIGetIDString(extended.id, display, sizeof display), 0);
        EXPECT_STRNE(UTGetMediaType(extended.id), "application/octet-stream");
    }
}

}  // namespace
