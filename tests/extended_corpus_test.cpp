// Every real file of the extended corpus, identified through FIIdFile with
// the extended catalogue and the text fallback, against its expected ID;
// and where that differs from the file's classic answer, the change must be
// one the refinement table allows, by the rule the explanation names.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "fi/fi_host.h"
#include "support/corpus.h"
#include "support/identify.h"
#include "support/refinements.h"

namespace {

constexpr uint32_t kClassicFlags = FI_IDFLAG_TEXT;
constexpr uint32_t kExtendedFlags = FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED;

struct Outcome {
    uint16_t status = 0, id = 0;
    FIExplanation why{};
};

Outcome IdentifyFile(const std::string &path, uint32_t flags) {
    fitest::ScopedOptions options(flags);
    Outcome out;
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_PATH, path.c_str(), 1) != 0) {
        out.status = 0xFFFF;
        return out;
    }
    out.status = FIIdHandleExplain(io, &out.id, &out.why);
    io->Close(io);
    return out;
}

TEST(ExtendedCorpus, EveryFileGetsItsExpectedIdByAnAllowedRefinement) {
    std::vector<fitest::CorpusFile> rows = fitest::ExtendedCorpusFiles();
    if (rows.empty()) GTEST_SKIP() << "no extended corpus tables";
    size_t mismatches = 0, refined = 0;
    for (const fitest::CorpusFile &e : rows) {
        SCOPED_TRACE(e.path + " (" + e.madeBy + ")");
        const std::string path = fitest::CorpusDir() + "/" + e.path;
        Outcome extended = IdentifyFile(path, kExtendedFlags);
        ASSERT_EQ(extended.status, 0) << "could not be opened";
        if (extended.id != e.id) {
            ++mismatches;
            ADD_FAILURE() << "expected " << e.id << ", got " << extended.id;
        }
        Outcome classic = IdentifyFile(path, kClassicFlags);
        EXPECT_EQ(classic.why.rule, 0);
        if (extended.why.rule == 0) {
            EXPECT_EQ(extended.id, classic.id) << "no rule, so the classic answer";
            continue;
        }
        fitest::Recorded was{e.path, kClassicFlags, classic.id, classic.why.decidedBy, classic.why.entry,
                             classic.why.checker, classic.why.entriesRun};
        EXPECT_NE(fitest::AllowedBy(extended.why.rule, was, extended.id), nullptr)
            << "rule " << extended.why.rule << " turned classic " << classic.id << " into " << extended.id;
        refined += extended.id != classic.id;
    }
    std::cout << rows.size() << " extended corpus files, " << mismatches << " mismatches, " << refined
              << " differ from their classic answer\n";
}

}  // namespace
