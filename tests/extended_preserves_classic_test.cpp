// Every classic fixture (the classic corpus and the fuzz regressions), held
// to the classic answers recorded in tests/corpus/classic-explanations.tsv:
// exactly, answer and explanation, while FI_IDFLAG_EXTENDED is clear; and
// with the flag set, the same answer unless one of the refinements listed
// below allows the change, named by the rule that made it.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "support/corpus.h"
#include "support/identify.h"
#include "support/refinements.h"

namespace {

using fitest::AllowedBy;
using fitest::Recorded;

// Reads one row per line: the path up to the first tab, so it may contain spaces, then six
// numbers. If the file cannot be opened the result is empty and the loops over it check nothing,
// which is why a separate test checks the number of rows.
std::vector<Recorded> RecordedAnswers() {
    std::ifstream in(std::string(FI_TEST_DATA_DIR) + "/corpus/classic-explanations.tsv");
    std::vector<Recorded> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Recorded r;
        std::getline(fields, r.path, '\t');
        // The numbers come in the order flags, ID, decidedBy, entry, checker, entriesRun. A new
        // column must be added here and in the assignments below together.
        unsigned v[6];
        for (unsigned &x : v) fields >> x;
        r.flags = v[0];
        r.id = uint16_t(v[1]);
        r.decidedBy = uint16_t(v[2]);
        r.entry = uint16_t(v[3]);
        r.checker = uint16_t(v[4]);
        r.entriesRun = uint16_t(v[5]);
        rows.push_back(r);
    }
    return rows;
}

struct Outcome {
    uint16_t id = 0;
    FIExplanation why{};
};

// With withOptions false no option is set at all, which is a different path from setting flags of
// 0. A file that cannot be opened records a failure and returns a zeroed outcome.
Outcome IdentifyPath(const std::string &relative, uint32_t flags, bool withOptions = true) {
    // Held by pointer so that the options can be left out, yet last until the function returns
    // when they are set.
    std::unique_ptr<fitest::ScopedOptions> options;
    if (withOptions) options = std::make_unique<fitest::ScopedOptions>(flags);
    // Recorded paths are relative to the parent of the test data directory.
    const std::string path = std::string(FI_TEST_DATA_DIR) + "/../" + relative;
    IOObject *io = nullptr;
    Outcome out;
    if (IOOpen(&io, IOSPEC_PATH, path.c_str(), 1) != 0) {
        ADD_FAILURE() << "cannot open " << relative;
        return out;
    }
    FIIdHandleExplain(io, &out.id, &out.why);
    io->Close(io);
    return out;
}

TEST(ExtendedPreservesClassic, TheRecordCoversTheClassicFixtures) {
    std::vector<Recorded> rows = RecordedAnswers();
    // Each corpus file needs at least two rows on average; the fuzz regressions may add more.
    ASSERT_GE(rows.size(), 2 * fitest::CorpusFiles().size());
}

TEST(ExtendedPreservesClassic, WithoutTheFlagEveryAnswerAndExplanationIsTheRecordedOne) {
    for (const Recorded &r : RecordedAnswers()) {
        SCOPED_TRACE(r.path + " flags " + std::to_string(r.flags));
        // Rows with flags 0 run twice, with the option set to 0 and with no option.
        for (bool withOptions : {true, false}) {
            if (!withOptions && r.flags != 0) continue;  // no option set reads as flags 0
            Outcome now = IdentifyPath(r.path, r.flags, withOptions);
            EXPECT_EQ(now.id, r.id);
            EXPECT_EQ(now.why.decidedBy, r.decidedBy);
            EXPECT_EQ(now.why.entry, r.entry);
            EXPECT_EQ(now.why.checker, r.checker);
            EXPECT_EQ(now.why.entriesRun, r.entriesRun);
            EXPECT_EQ(now.why.rule, 0);
            EXPECT_EQ(now.why.charset, FI_CHARSET_NONE);
        }
    }
}

TEST(ExtendedPreservesClassic, WithTheFlagAnswersChangeOnlyByAListedRefinement) {
    size_t refined = 0;
    for (const Recorded &r : RecordedAnswers()) {
        SCOPED_TRACE(r.path + " flags " + std::to_string(r.flags));
        // The recorded flags are kept and the extended one added, so the text fallback stays as it
        // was for that row.
        Outcome now = IdentifyPath(r.path, r.flags | FI_IDFLAG_EXTENDED);
        if (now.why.rule == 0) {
            EXPECT_EQ(now.id, r.id) << "no rule, so the classic answer";
            EXPECT_EQ(now.why.decidedBy, r.decidedBy);
            continue;
        }
        // A rule may be named even where the ID is unchanged, so the table is asked in both cases.
        const fitest::Refinement *allowed = AllowedBy(now.why.rule, r, now.id);
        EXPECT_NE(allowed, nullptr) << "rule " << now.why.rule << " changed " << r.id << " to " << now.id
                                    << " where no refinement allows it";
        // Adds 1 only when the ID differs; a new explanation for the same answer is not counted.
        refined += now.id != r.id;
    }
    std::cout << refined << " classic answers refined\n";
}

// The table above is not a blanket: a rule outside its refinement's
// condition is refused.
TEST(ExtendedPreservesClassic, TheRefinementTableRefusesWhatItDoesNotList) {
    // The fields follow the record's order. This one reads: flags 0, answer 1503, decided by entry
    // 133 with no checker, after 133 entries had run.
    Recorded gif{"x", 0, 1503, FI_DECIDED_ENTRY, 133, 0, 133};
    Recorded mz{"x", 0, 1800, FI_DECIDED_ENTRY, 211, 0, 211};
    Recorded zip{"x", 0, 1802, FI_DECIDED_ENTRY, 208, 0, 208};
    Recorded heuristic{"x", 0, 1505, FI_DECIDED_CHECKER, 308, 1505, 308};
    EXPECT_EQ(AllowedBy(1, gif, 6000), nullptr);
    EXPECT_NE(AllowedBy(1, gif, 1503), nullptr) << "same answer, other explanation";
    EXPECT_EQ(AllowedBy(500, gif, 6007), nullptr);
    EXPECT_EQ(AllowedBy(600, gif, 6600), nullptr);
    EXPECT_EQ(AllowedBy(700, zip, 6700), nullptr);
    EXPECT_EQ(AllowedBy(1, mz, 6000), nullptr) << "MZ is a classic signature";
    EXPECT_NE(AllowedBy(500, mz, 6007), nullptr);
    // The same rule 1 that may not displace the GIF or MZ signature may displace this answer,
    // which came from a checker.
    EXPECT_NE(AllowedBy(1, heuristic, 6013), nullptr);
    // Rule 590 withdraws answers that rest on an extension, and the GIF entry decides by its
    // bytes.
    EXPECT_EQ(AllowedBy(590, gif, 1999), nullptr);
}

}  // namespace
