// The real packages and storages of tests/corpus/extended/containers: the
// classic answer each gets is the one the refiners are called for (ZIP
// 1802 or 1803, or an unidentified storage), and the refiner named by that
// answer gives the ID of the table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checkers/extended.h"
#include "fi/fi_host.h"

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

TEST(ContainersCorpus, EachFileIsNamedByTheRefinerItsClassicAnswerCalls) {
    std::vector<Row> rows = Rows();
    ASSERT_GE(rows.size(), 15u);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        std::string path = Dir() + "/" + row.path;
        IOObject *io = nullptr;
        ASSERT_EQ(IOOpen(&io, IOSPEC_PATH, path.c_str(), 1), 0);
        uint16_t classic = 0;
        FIIdHandle(io, &classic);
        FIReader *reader = FIReaderCreate(io);
        FIRefinement got;
        if (classic == kZip || classic == kEmbeddedZip) got = FIRefineZipPackage(reader);
        else if (classic == FI_UNIDENTIFIED) got = FIRefineStorage(reader);
        else ADD_FAILURE() << "classic answer " << classic << " calls no container refiner";
        FIReaderFree(reader);
        io->Close(io);
        EXPECT_EQ(got.id, row.id);
        EXPECT_NE(got.rule, 0);
    }
}

}  // namespace
