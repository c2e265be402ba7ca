// FIRefineText as the driver calls it: which classic answers it looks at
// again, what it makes of empty files, plain text with and without the
// text fallback, marks, markup, JSON, scripts and armour, the charset it
// reports, and how much of the file it reads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fi/fi.h"
#include "formats/registry.h"
#include "io/head_cache.h"
#include "io/reader.h"
#include "support/identification.h"
#include "support/counting_object.h"
#include "support/refine_text.h"
#include "text/text_refine.h"
#include "text/text_rules.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fitest::RefineTextBytes;
using namespace fitext;

Bytes B(const std::string &s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Utf16LE(const std::string &ascii) {
    Bytes out = {0xFF, 0xFE};
    for (char c : ascii) {
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    return out;
}

constexpr uint16_t kUnidentified = FI_UNIDENTIFIED, kText = FI_TEXT;
constexpr uint16_t kHtml = 1101, kHtmlWord = 1147, kXml = 1150, kGif = 1503;
const Bytes kBom8 = {0xEF, 0xBB, 0xBF};

struct RefineCase {
    const char *what;
    Bytes bytes;
    uint16_t classicId;
    bool textFallback;
    FIRefinement expected;  // id 0: the classic answer stands
};

const std::vector<RefineCase> kRefineCases = {
    // Only the listed classic answers are looked at.
    {"a GIF answer is left alone", B("plain words\n"), kGif, true, {}},
    {"a ZIP answer is left alone", B("plain words\n"), 1802, true, {}},
    // Empty files.
    {"empty, text fallback", {}, kText, true, {fiformat::kEmpty, kRuleEmpty, FI_CHARSET_NONE}},
    {"empty, no fallback", {}, kUnidentified, false, {fiformat::kEmpty, kRuleEmpty, FI_CHARSET_NONE}},
    // Plain text.
    {"ASCII text", B("Hello\r\n"), kText, true, {kText, kRuleUtf8Text, FI_CHARSET_ASCII}},
    {"UTF-8 letter (classic: unidentified)", B("na\xC3\xAFve\n"), kUnidentified, true,
     {kText, kRuleUtf8Text, FI_CHARSET_UTF8}},
    {"form feed (classic: unidentified)", B("one\fTWO\n"), kUnidentified, true,
     {kText, kRuleUtf8Text, FI_CHARSET_ASCII}},
    {"UTF-8 letter without the fallback stays unidentified", B("na\xC3\xAFve\n"), kUnidentified, false, {}},
    {"UTF-16LE text", Utf16LE("hello\n"), kUnidentified, true, {kText, kRuleWideText, FI_CHARSET_UTF16LE}},
    {"UTF-8 mark and text", kBom8 + B("hello\n"), kUnidentified, true, {kText, kRuleUtf8Text, FI_CHARSET_UTF8}},
    // Not text: the classic answer stands.
    {"binary with NUL", B(std::string("\x01\x02\0\0data", 8)), kUnidentified, true, {}},
    {"Latin-1 text judged text by the classic fallback", B("caf\xE9\n"), kText, true, {}},
    {"Latin-1 HTML", B("<html><body>caf\xE9</body></html>"), kHtml, true, {}},
    // Markup in a legacy encoding: the root still tells, no charset is given.
    {"ISO-8859-1 RSS behind a comment (classic: HTML)",
     B("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<!-- c -->\n<rss version=\"2.0\"><title>caf\xE9"), kHtml,
     true, {fiformat::kRssFeed, kRuleRssRoot, FI_CHARSET_NONE}},
    {"windows-1252 XHTML page",
     B("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\">\n"
       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><p>\x93quoted\x94"),
     kHtml, true, {fiformat::kXhtmlDocument, kRuleXhtmlRoot, FI_CHARSET_NONE}},
    {"legacy XML with a NUL is left alone", B(std::string("<?xml version=\"1.0\"?><svg>\xE9\0", 28)), kXml,
     true, {}},
    {"Latin-1 text opening with a tag is left alone", B("<b>caf\xE9</b>\n"), kText, true, {}},
    // Markup, also behind a mark and in UTF-16.
    {"HTML stays HTML, with its charset", B("<!DOCTYPE html>\n<html lang=\"en\">"), kHtml, true,
     {kHtml, kRuleHtmlKept, FI_CHARSET_ASCII}},
    {"Office HTML keeps its answer", B("<html xmlns:w=\"urn:schemas-microsoft-com:office:word\"><svg>"),
     kHtmlWord, true, {kHtmlWord, kRuleHtmlKept, FI_CHARSET_ASCII}},
    {"XML with a comment (classic: HTML)", B("<?xml version=\"1.0\"?>\n<!-- c -->\n<conf/>"), kHtml, true,
     {kXml, kRuleXmlRoot, FI_CHARSET_ASCII}},
    {"XML whose root the head does not reach", B("<?xml version=\"1.0\"?>\n<!-- long"), kXml, true,
     {kXml, kRuleXmlRoot, FI_CHARSET_ASCII}},
    {"SVG behind a UTF-8 mark (classic: unidentified)",
     kBom8 + B("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), kUnidentified, false,
     {fiformat::kSvgImage, kRuleSvgRoot, FI_CHARSET_UTF8}},
    {"UTF-16 Atom feed", Utf16LE("<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"),
     kUnidentified, true, {fiformat::kAtomFeed, kRuleAtomRoot, FI_CHARSET_UTF16LE}},
    // JSON, scripts, armour: named with or without the fallback.
    {"JSON", B("{\"a\": [1, 2]}\n"), kText, true, {fiformat::kJsonData, kRuleJson, FI_CHARSET_ASCII}},
    {"JSON without the fallback", B("[\"\xC3\xA9\"]"), kUnidentified, false,
     {fiformat::kJsonData, kRuleJson, FI_CHARSET_UTF8}},
    {"not JSON: plain text", B("[section]\nkey=1\n"), kText, true, {kText, kRuleUtf8Text, FI_CHARSET_ASCII}},
    {"shell script", B("#!/bin/sh\nexit 0\n"), kText, true,
     {fiformat::kPosixShellScript, kRuleShebang, FI_CHARSET_ASCII}},
    {"Python script without the fallback", B("#!/usr/bin/env python3\nprint('\xC3\xA9')\n"), kUnidentified,
     false, {fiformat::kPythonScript, kRuleShebang, FI_CHARSET_UTF8}},
    {"unknown interpreter is text", B("#!/usr/bin/zsh\n"), kText, true, {kText, kRuleUtf8Text, FI_CHARSET_ASCII}},
    {"PEM certificate", B("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"), kText, true,
     {fiformat::kPemCertificate, kRulePemArmour, FI_CHARSET_ASCII}},
    {"OpenPGP signature", B("-----BEGIN PGP SIGNATURE-----\n\niQIz\n"), kText, true,
     {fiformat::kOpenPgpSignature, kRuleOpenPgpArmour, FI_CHARSET_ASCII}},
};

TEST(TextRefine, RulesOverTheHead) {
    for (const RefineCase &c : kRefineCases) {
        FIRefinement r = RefineTextBytes(c.bytes, c.classicId, c.textFallback);
        EXPECT_EQ(r.id, c.expected.id) << c.what;
        EXPECT_EQ(r.rule, c.expected.rule) << c.what;
        EXPECT_EQ(r.charset, c.expected.charset) << c.what;
    }
}

// 4096 bytes are judged: a sequence that the head's end cuts is well formed
// so far, one that the file's end cuts is not, and whatever lies past the
// head is not looked at.
TEST(TextRefine, HeadEndAndFileEnd) {
    Bytes straddling = Bytes(4095, 'a') + B("\xE2\x82\xAC tail\n");
    EXPECT_EQ(RefineTextBytes(straddling, kUnidentified, true).charset, FI_CHARSET_UTF8);
    Bytes endsInLead = Bytes(4094, 'a') + B("\xE2\x82");
    EXPECT_EQ(RefineTextBytes(endsInLead, kUnidentified, true).id, 0);
    Bytes binaryPastHead = Bytes(4096, 'a') + Bytes(100, 0);
    EXPECT_EQ(RefineTextBytes(binaryPastHead, kText, true).id, kText);

    // A UTF-16 root near the end of the head is still seen.
    Bytes wide = Utf16LE("<!--" + std::string(2000, 'x') + "-->" + "<svg>" + std::string(1000, ' '));
    EXPECT_EQ(RefineTextBytes(wide, kUnidentified, true).id, fiformat::kSvgImage);

    std::string json = "[";
    while (json.size() < 10000) json += "{\"key\": [1, 2.5, \"x\"]},";
    EXPECT_EQ(RefineTextBytes(B(json), kText, true).id, fiformat::kJsonData);
    EXPECT_EQ(RefineTextBytes(B(json.substr(0, 100)), kText, true).id, kText);  // whole file, left open
}

TEST(TextRefine, ReadsOnlyTheHead) {
    fitest::CountingObject obj(Bytes(1 << 20, 'a'));
    FIReader *reader = FIReaderCreate(&obj.io);
    FIRefinement r = FIRefineText(reader, kText, true);
    FIReaderFree(reader);
    EXPECT_EQ(r.id, kText);
    EXPECT_LE(obj.bytesRead, 4096u + 1);  // the head, and one byte to learn whether the file ends there
}

// Inside an identification, whether a file of a full head ends there is
// told by its size where the host gives one: the host is not asked for a
// byte past the head. A head cut there and one that is the whole file are
// told apart either way (an open JSON array is JSON only when cut), and
// where the host cannot seek to its end, a read past the head tells.
TEST(TextRefine, FileEndPastAFullHeadFromItsSize) {
    std::string json = "[";
    while (json.size() < 4096) json += "1,";
    json.resize(4096);
    struct Case {
        const char *what;
        Bytes bytes;
        bool failEndSeeks;
        uint16_t expected;
        uint64_t bytesRead;
    };
    const Case cases[] = {
        {"cut at the head, sized", B(json) + B("1]"), false, fiformat::kJsonData, 4096},
        {"ends with the head, sized", B(json), false, kText, 4096},
        {"cut at the head, no size", B(json) + B("1]"), true, fiformat::kJsonData, 4097},
        {"ends with the head, no size", B(json), true, kText, 4096},
    };
    for (const Case &c : cases) {
        fitest::CountingObject obj(c.bytes);
        obj.failEndSeeks = c.failEndSeeks;
        fitest::InIdentification identification(&obj.io);
        FIReader *reader = identification.reader();
        FIGetByte(reader);
        FIRefinement r = FIRefineText(reader, kText, true);
        EXPECT_EQ(r.id, c.expected) << c.what;
        EXPECT_EQ(obj.bytesRead, c.bytesRead) << c.what;
        EXPECT_EQ(FIReaderTell(reader), 1u) << c.what;  // the reader stands where it stood
    }
}

// Inside an identification the head is already held: the rules read it
// from there and give the same answers.
TEST(TextRefine, SameAnswersFromTheDriversHead) {
    for (const RefineCase &c : kRefineCases) {
        fitest::CountingObject obj(c.bytes);
        fitest::InIdentification identification(&obj.io);
        FIReader *reader = identification.reader();
        FIGetByte(reader);
        FIRefinement r = FIRefineText(reader, c.classicId, c.textFallback);
        EXPECT_EQ(r.id, c.expected.id) << c.what;
        EXPECT_EQ(r.charset, c.expected.charset) << c.what;
    }
}

TEST(TextRefine, NoReaderNoAnswer) { EXPECT_EQ(FIRefineText(nullptr, kText, true).id, 0); }

TEST(TextRefine, EveryRuleHasADistinctName) {
    const uint16_t rules[] = {kRuleEmpty,    kRuleUtf8Text,  kRuleWideText,  kRuleHtmlKept, kRuleXmlRoot,
                              kRuleSvgRoot,  kRuleRssRoot,   kRuleAtomRoot,  kRuleXhtmlRoot, kRuleKmlRoot,
                              kRuleJson,     kRuleShebang,   kRulePemArmour, kRuleOpenPgpArmour};
    std::set<std::string> names;
    for (uint16_t rule : rules) {
        EXPECT_GE(rule, kFirstTextRule);
        EXPECT_LE(rule, kLastTextRule);
        char buffer[64];
        int32_t n = FIGetRuleName(rule, buffer, sizeof buffer);
        EXPECT_GT(n, 0) << rule;
        names.insert(buffer);
    }
    EXPECT_EQ(names.size(), std::size(rules));
    EXPECT_EQ(FITextRuleName(kLastTextRule), nullptr);
    EXPECT_EQ(FITextRuleName(599), nullptr);
}

}  // namespace
