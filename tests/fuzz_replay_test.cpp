// Replays every input the fuzzers have found (fuzz/regressions/<target>/)
// and every corpus file through the fuzz targets' bodies, so a fixed fault
// stays fixed and the targets' invariants hold for real files too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "support/corpus.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> KeptFindings(const char *target) {
    std::vector<fs::path> paths;
    fs::path dir = fs::path(FI_FUZZ_REGRESSIONS_DIR) / target;
    if (!fs::is_directory(dir)) return paths;
    for (const auto &entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') paths.push_back(entry.path());
    return paths;
}

using Target = bool (*)(const uint8_t *, size_t);

void ReplayFindings(const char *target, Target body) {
    for (const fs::path &path : KeptFindings(target)) {
        std::vector<uint8_t> bytes = ReadAll(path);
        EXPECT_TRUE(body(bytes.data(), bytes.size())) << path;
    }
}

TEST(FuzzReplay, IdentifyFindingsStayFixed) { ReplayFindings("identify", FuzzIdentify); }
TEST(FuzzReplay, CompoundFindingsStayFixed) { ReplayFindings("compound", FuzzCompound); }
TEST(FuzzReplay, ZipDirectoryFindingsStayFixed) { ReplayFindings("zip_directory", FuzzZipDirectory); }

TEST(FuzzReplay, CorpusFilesKeepTheTargetsInvariants) {
    for (const fitest::CorpusFile &file : fitest::CorpusFiles()) {
        std::vector<uint8_t> bytes = ReadAll(fs::path(fitest::CorpusDir()) / file.path);
        // The identify target takes its first byte as the name selector.
        bytes.insert(bytes.begin(), uint8_t(0));
        EXPECT_TRUE(FuzzIdentify(bytes.data(), bytes.size())) << file.path;
        EXPECT_TRUE(FuzzCompound(bytes.data() + 1, bytes.size() - 1)) << file.path;
        EXPECT_TRUE(FuzzZipDirectory(bytes.data() + 1, bytes.size() - 1)) << file.path;
    }
}

// The extended catalogue's real files, ZIP packages among them.
TEST(FuzzReplay, ExtendedCorpusFilesKeepTheZipDirectoryInvariants) {
    fs::path dir = fs::path(fitest::CorpusDir()) / "extended";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no extended corpus";
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::vector<uint8_t> bytes = ReadAll(entry.path());
        EXPECT_TRUE(FuzzZipDirectory(bytes.data(), bytes.size())) << entry.path();
    }
}

}  // namespace
