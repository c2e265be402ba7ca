// The extended text rules through the driver: FIIdHandleExplain with
// FI_IDFLAG_EXTENDED, with and without the text fallback, on made-up heads
// and on the real files of tests/corpus/extended/text. Without the
// extended flag every answer stays the classic one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/corpus.h"
#include "support/identify.h"
#include "text/encoding.h"
#include "text/text_rules.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace fitext;

constexpr uint32_t kText = FI_IDFLAG_TEXT, kExtended = FI_IDFLAG_EXTENDED;

struct Outcome {
    uint16_t id = 0;
    FIExplanation why{};
};

Outcome Identify(const Bytes &bytes, const std::string &name, uint32_t flags) {
    fitest::ScopedOptions options(flags);
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name.c_str()};
    IOObject *io = nullptr;
    EXPECT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 1), 0);
    Outcome out;
    FIIdHandleExplain(io, &out.id, &out.why);
    io->Close(io);
    return out;
}

Bytes B(const std::string &s) { return Bytes(s.begin(), s.end()); }

struct DriverCase {
    const char *what;
    Bytes bytes;
    uint32_t flags;
    uint16_t classicId;  // the same flags without FI_IDFLAG_EXTENDED
    uint16_t id, rule, charset;  // rule: the one that decided; 0 where the classic answer stands
};

const std::vector<DriverCase> kDriverCases = {
    {"empty, with the fallback", {}, kText, FI_TEXT, fiformat::kEmpty, kRuleEmpty, FI_CHARSET_NONE},
    {"empty, without", {}, 0, FI_UNIDENTIFIED, fiformat::kEmpty, kRuleEmpty, FI_CHARSET_NONE},
    {"ASCII text keeps its answer and gains a charset", B("plain words\n"), kText, FI_TEXT, FI_TEXT, 0,
     FI_CHARSET_ASCII},
    {"one accented letter", B("caf\xC3\xA9 au lait\n"), kText, FI_UNIDENTIFIED, FI_TEXT, kRuleUtf8Text,
     FI_CHARSET_UTF8},
    {"one accented letter, no fallback", B("caf\xC3\xA9 au lait\n"), 0, FI_UNIDENTIFIED, FI_UNIDENTIFIED, 0,
     FI_CHARSET_NONE},
    {"form feed", B("page\f\npage\n"), kText, FI_UNIDENTIFIED, FI_TEXT, kRuleUtf8Text, FI_CHARSET_ASCII},
    {"XML with a comment", B("<?xml version=\"1.0\"?>\n<!-- x -->\n<conf/>\n"), kText, 1101, 1150, kRuleXmlRoot,
     FI_CHARSET_ASCII},
    {"SVG without a declaration", B("<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"), 0, FI_UNIDENTIFIED,
     fiformat::kSvgImage, kRuleSvgRoot, FI_CHARSET_ASCII},
    {"shell script, no fallback", B("#!/bin/sh\necho hi\n"), 0, FI_UNIDENTIFIED, fiformat::kPosixShellScript,
     kRuleShebang, FI_CHARSET_ASCII},
    {"JSON", B("{\"k\": [true, null]}\n"), kText, FI_TEXT, fiformat::kJsonData, kRuleJson, FI_CHARSET_ASCII},
    {"PEM key", B("-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEI\n"), kText, FI_TEXT, fiformat::kPemPrivateKey,
     kRulePemArmour, FI_CHARSET_ASCII},
    {"binary stays unidentified", Bytes{0x01, 0x00, 0x02, 0x00, 0xFF}, kText, FI_UNIDENTIFIED, FI_UNIDENTIFIED,
     0, FI_CHARSET_NONE},
};

TEST(TextDriver, ExtendedAnswersAndExplanations) {
    for (const DriverCase &c : kDriverCases) {
        Outcome classic = Identify(c.bytes, "file.bin", c.flags);
        EXPECT_EQ(classic.id, c.classicId) << c.what;
        EXPECT_EQ(classic.why.rule, 0) << c.what;
        EXPECT_EQ(classic.why.charset, FI_CHARSET_NONE) << c.what;
        Outcome extended = Identify(c.bytes, "file.bin", c.flags | kExtended);
        EXPECT_EQ(extended.id, c.id) << c.what;
        EXPECT_EQ(extended.why.rule, c.rule) << c.what;
        EXPECT_EQ(extended.why.charset, c.charset) << c.what;
        // A rule that changes the answer decides; one that keeps it leaves
        // the explanation to what decided in the classic walk.
        EXPECT_EQ(extended.why.decidedBy, c.rule != 0 ? FI_DECIDED_RULE : classic.why.decidedBy) << c.what;
    }
}

// The rows of tests/corpus/extended/text/expected.tsv.
std::vector<fitest::CorpusFile> TextCorpus() {
    std::vector<fitest::CorpusFile> rows;
    std::ifstream in(fitest::CorpusDir() + "/extended/text/expected.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        fitest::CorpusFile row;
        std::string id;
        if (!std::getline(fields, row.path, '\t') || !std::getline(fields, id, '\t')) continue;
        std::getline(fields, row.madeBy);
        row.id = unsigned(std::stoul(id));
        rows.push_back(row);
    }
    return rows;
}

constexpr size_t kHead = 4096;

bool TextRulesMayRefine(uint16_t classicId) {
    return classicId == FI_UNIDENTIFIED || classicId == FI_TEXT || classicId == kClassicHtml ||
           classicId == kClassicXml;
}

TEST(TextDriver, RealFilesGetTheirExtendedAnswer) {
    std::vector<fitest::CorpusFile> rows = TextCorpus();
    ASSERT_GE(rows.size(), 40u);
    for (const fitest::CorpusFile &row : rows) {
        Bytes bytes = fitest::ReadTestFile("corpus/extended/text/" + row.path);
        std::string name = row.path.substr(row.path.rfind('/') + 1);
        Outcome classic = Identify(bytes, name, kText);
        Outcome extended = Identify(bytes, name, kText | kExtended);
        EXPECT_EQ(extended.id, row.id) << row.path << " (" << row.madeBy << "), classic " << classic.id;
        // Each file is one that the text rules are allowed to look at again.
        EXPECT_TRUE(TextRulesMayRefine(classic.id)) << row.path << ": classic " << classic.id;
        // The charset is the head's encoding (none for legacy-encoded markup).
        size_t head = std::min<size_t>(bytes.size(), kHead);
        uint16_t charset = row.id == fiformat::kEmpty ? FI_CHARSET_NONE
                           : fitext::ClassifyEncoding(std::span<const uint8_t>(bytes.data(), head),
                                                      bytes.size() > kHead).charset;
        EXPECT_EQ(extended.why.charset, charset) << row.path;
        if (row.id != fiformat::kEmpty && row.madeBy.find("legacy") == std::string::npos) {
            EXPECT_NE(charset, FI_CHARSET_NONE) << row.path;
        }
    }
}

}  // namespace
