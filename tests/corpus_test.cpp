// Every real file of the corpus, identified through FIIdFile with the text
// fallback on, against the table of expected IDs. Fails naming each mismatch.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "fi/fi_host.h"
#include "support/corpus.h"
#include "support/identify.h"

namespace {

// Through IOSPEC_PATH, and as a walk opens what its folder lists as a
// regular file (IOSPEC_REGULAR_PATH: the size found only when asked for).
TEST(Corpus, EveryFileGetsItsExpectedId) {
    fitest::ScopedOptions options(1);
    std::vector<fitest::CorpusFile> rows = fitest::CorpusFiles();
    if (rows.empty()) GTEST_SKIP() << "no corpus tables";
    int mismatches = 0;
    for (uint32_t specType : {uint32_t(IOSPEC_PATH), uint32_t(IOSPEC_REGULAR_PATH)}) {
        for (const fitest::CorpusFile &e : rows) {
            std::string path = fitest::CorpusDir() + "/" + e.path;
            uint16_t id = 0;
            char name[256] = "";
            uint16_t status = FIIdFileEx(specType, path.c_str(), 0, &id, name, sizeof name);
            if (status != 0 || id != e.id) {
                ++mismatches;
                ADD_FAILURE() << e.path << " (" << e.madeBy << ", spec " << specType << "): expected " << e.id
                              << ", got " << id << " \"" << name << "\"" << (status != 0 ? " (could not be opened)" : "");
            }
        }
    }
    std::cout << rows.size() << " corpus files, " << mismatches << " mismatches\n";
}

}  // namespace
