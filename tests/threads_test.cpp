// Identifications on different threads must not disturb each other: the
// reader's scratch space, the option store and the host objects are all
// per call or per thread. The whole corpus is identified on eight threads
// at once, round after round, and every answer is held against the serial one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fi/fi_host.h"
#include "support/corpus.h"
#include "support/identify.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 6;

struct Answer {
    uint16_t status = 0, id = 0;
    bool operator==(const Answer &) const = default;
};

Answer IdentifyPath(const std::string &path) {
    Answer a;
    a.status = FIIdFile(IOSPEC_PATH, path.c_str(), 0, &a.id);
    return a;
}

// The same bytes as a memory object, so both kinds of host object are shared out.
Answer IdentifyMemory(const std::vector<uint8_t> &bytes, const std::string &name) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name.c_str()};
    Answer a;
    a.status = FIIdFile(IOSPEC_MEMORY, &spec, 0, &a.id);
    return a;
}

class Threads : public ::testing::TestWithParam<uint32_t> {};

// Both catalogues, over the classic corpus and the extended one.
TEST_P(Threads, CorpusOnEightThreadsAgreesWithSerialRun) {
    std::vector<fitest::CorpusFile> files = fitest::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus tables";
    for (const fitest::CorpusFile &f : fitest::ExtendedCorpusFiles()) files.push_back(f);
    fitest::ScopedOptions options(GetParam());

    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> contents;
    std::vector<Answer> serial;
    for (const fitest::CorpusFile &f : files) {
        paths.push_back(fitest::CorpusDir() + "/" + f.path);
        contents.push_back(fitest::ReadTestFile("corpus/" + f.path));
        serial.push_back(IdentifyPath(paths.back()));
    }

    std::atomic<int> disagreements{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each thread starts at a different file so that different
                // formats are identified at the same moment.
                for (size_t k = 0; k < paths.size(); ++k) {
                    size_t i = (k + size_t(t) * paths.size() / kThreads) % paths.size();
                    std::string name = paths[i].substr(paths[i].find_last_of('/') + 1);
                    if (!(IdentifyPath(paths[i]) == serial[i])) ++disagreements;
                    if (!(IdentifyMemory(contents[i], name) == serial[i])) ++disagreements;
                }
            }
        });
    }
    for (std::thread &th : threads) th.join();
    EXPECT_EQ(disagreements.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothCatalogues, Threads,
                         ::testing::Values(FI_IDFLAG_TEXT, FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED),
                         [](const ::testing::TestParamInfo<uint32_t> &info) {
                             return (info.param & FI_IDFLAG_EXTENDED) != 0 ? "Extended" : "Classic";
                         });

}  // namespace
