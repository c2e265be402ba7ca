// Every real file of the corpus, identified through FIIdFile with the text
// fallback on, against the table of expected IDs. Fails naming each mismatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "support/identify.h"

namespace fs = std::filesystem;

namespace {

struct Expected {
    std::string path;  // relative to tests/corpus
    unsigned id;
    std::string madeBy;
};

// Rows of a table: path, expected ID, the program that made it; '#' starts a comment.
std::vector<Expected> ReadTable(const fs::path &table) {
    std::vector<Expected> rows;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Expected e;
        std::string id;
        if (!std::getline(fields, e.path, '\t') || !std::getline(fields, id, '\t')) continue;
        std::getline(fields, e.madeBy);
        e.id = unsigned(std::stoul(id));
        rows.push_back(e);
    }
    return rows;
}

std::vector<Expected> AllExpected() {
    fs::path corpus = fs::path(FI_TEST_DATA_DIR) / "corpus";
    std::vector<Expected> rows;
    std::vector<fs::path> tables;
    if (fs::exists(corpus / "expected.tsv")) tables.push_back(corpus / "expected.tsv");
    if (fs::exists(corpus)) {
        for (const auto &dir : fs::directory_iterator(corpus))
            if (dir.is_directory() && fs::exists(dir.path() / "expected.tsv")) tables.push_back(dir.path() / "expected.tsv");
    }
    for (const fs::path &t : tables) {
        std::string prefix = t.parent_path() == corpus ? "" : t.parent_path().filename().string() + "/";
        for (Expected e : ReadTable(t)) {
            if (e.path.rfind(prefix, 0) != 0) e.path = prefix + e.path;
            rows.push_back(e);
        }
    }
    return rows;
}

TEST(Corpus, EveryFileGetsItsExpectedId) {
    fitest::ScopedOptions options(1);
    fs::path corpus = fs::path(FI_TEST_DATA_DIR) / "corpus";
    std::vector<Expected> rows = AllExpected();
    int mismatches = 0;
    for (const Expected &e : rows) {
        std::string path = (corpus / e.path).string();
        uint16_t id = 0;
        char name[256] = "";
        uint16_t status = FIIdFileEx(IOSPEC_PATH, path.c_str(), 0, &id, name, sizeof name);
        if (status != 0 || id != e.id) {
            ++mismatches;
            ADD_FAILURE() << e.path << " (" << e.madeBy << "): expected " << e.id << ", got " << id << " \"" << name
                          << "\"" << (status != 0 ? " (could not be opened)" : "");
        }
    }
    if (rows.empty()) GTEST_SKIP() << "no corpus tables";
    std::cout << rows.size() << " corpus files, " << mismatches << " mismatches\n";
}

}  // namespace
