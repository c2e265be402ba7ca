// The text rules on damaged and arbitrary bytes: every prefix of real text
// files (so that every token, tag and sequence is cut somewhere), single
// bytes overwritten with awkward values, and random heads biased towards
// the characters the rules look for. Whatever the bytes, the answer is
// either none or a well-formed refinement; the sanitizer builds check that
// no read strays outside the head.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fi/fi.h"
#include "formats/registry.h"
#include "support/corpus.h"
#include "support/identify.h"
#include "support/refine_text.h"
#include "text/text_rules.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr uint16_t kClassicAnswers[] = {FI_UNIDENTIFIED, FI_TEXT, fitext::kClassicHtml, fitext::kClassicXml};

// A refinement is none at all, or an ID of the registry with a text rule,
// and a charset on everything but an empty file and legacy-encoded markup.
void ExpectWellFormed(const FIRefinement &r, const std::string &what) {
    if (r.id == 0) {
        EXPECT_EQ(r.rule, 0) << what;
        EXPECT_EQ(r.charset, FI_CHARSET_NONE) << what;
        return;
    }
    EXPECT_TRUE(fiformat::Exists(r.id)) << what << ": " << r.id;
    EXPECT_GE(r.rule, fitext::kFirstTextRule) << what;
    EXPECT_LE(r.rule, fitext::kLastTextRule) << what;
    // Markup in a legacy encoding is named without a charset.
    bool markup = r.rule >= fitext::kRuleHtmlKept && r.rule <= fitext::kRuleKmlRoot;
    if (r.id == fiformat::kEmpty) {
        EXPECT_EQ(r.charset, FI_CHARSET_NONE) << what;
    } else if (!markup) {
        EXPECT_NE(r.charset, FI_CHARSET_NONE) << what;
    }
}

std::vector<Bytes> TextSamples() {
    std::vector<Bytes> samples;
    fs::path dir = fs::path(fitest::CorpusDir()) / "extended" / "text";
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".tsv" || entry.path().extension() == ".sh")
            continue;
        std::string relative = fs::relative(entry.path(), fs::path(FI_TEST_DATA_DIR)).string();
        samples.push_back(fitest::ReadTestFile(relative));
    }
    return samples;
}

constexpr size_t kPrefixLimit = 700;

TEST(TextRobustness, EveryPrefixOfRealText) {
    std::vector<Bytes> samples = TextSamples();
    ASSERT_FALSE(samples.empty());
    for (const Bytes &sample : samples) {
        size_t limit = std::min(sample.size(), kPrefixLimit);
        for (size_t n = 0; n <= limit; ++n) {
            Bytes prefix(sample.begin(), sample.begin() + long(n));
            for (uint16_t classic : kClassicAnswers)
                ExpectWellFormed(fitest::RefineTextBytes(prefix, classic, true), "prefix " + std::to_string(n));
        }
    }
}

TEST(TextRobustness, BytesOverwrittenInRealText) {
    constexpr uint8_t kAwkward[] = {0x00, 0x80, 0xC3, 0xED, 0xF4, 0xFF, '<', '>', '"', '[', '{', '-', '\\'};
    constexpr size_t kPositions = 200;
    for (const Bytes &sample : TextSamples()) {
        for (size_t at = 0; at < std::min(sample.size(), kPositions); ++at) {
            for (uint8_t value : kAwkward) {
                Bytes damaged = sample;
                damaged[at] = value;
                ExpectWellFormed(fitest::RefineTextBytes(damaged, FI_TEXT, true), "byte " + std::to_string(at));
            }
        }
    }
}

TEST(TextRobustness, RandomHeads) {
    std::mt19937 random(19);
    const std::string alphabet = "<>?!-[]{}\"':=/ \n\t#abcsvghtmlxn0123456789.eE+,\\";
    constexpr int kHeads = 3000;
    for (int k = 0; k < kHeads; ++k) {
        size_t size = random() % 5000;
        Bytes head(size);
        for (uint8_t &b : head)
            b = random() % 8 == 0 ? uint8_t(random()) : uint8_t(alphabet[random() % alphabet.size()]);
        // Some heads start the way the rules look for.
        static const char *kOpenings[] = {"<?xml ", "<svg ", "{\"", "[", "#!/usr/bin/env ", "-----BEGIN ", "\xEF\xBB\xBF<",
                                          "\xFF\xFE", "\xFE\xFF", "\xFF\xFE"};
        std::string opening = kOpenings[random() % std::size(kOpenings)];
        head.insert(head.begin(), opening.begin(), opening.end());
        for (uint16_t classic : kClassicAnswers)
            ExpectWellFormed(fitest::RefineTextBytes(head, classic, k % 2 == 0), "random head " + std::to_string(k));
    }
}

}  // namespace
