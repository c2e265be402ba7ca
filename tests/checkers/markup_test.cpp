// The markup checkers: HTML and XML by their leading tags, mail by its
// header lines, vCards by their start line (the headerless function-code
// documents, which the table tries among them, are in function_codes_test).
//
// Each case runs twice: through FIIdHandle over a memory object, so that the
// table's order is part of what is checked, and through the checker alone,
// whose exact answer (0 included) the table may hide behind a later entry.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "checkers/checkers.h"
#include "formats/registry.h"
#include "io/reader.h"
#include "support/cases.h"
#include "support/counting_object.h"
#include "support/identify.h"

namespace {

using fitest::ByteList;
using fitest::Bytes;
using fitest::Checker;
using fitest::operator+;
using fitest::Fill;
using fitest::Repeat;
using fitest::RunChecker;
using fitest::Text;

// Short names keep the rows of the case tables readable. In those tables 0 is no ID: it means that
// the checker refuses the bytes.
constexpr uint16_t kHtml = fiformat::kHTMLDocument;
constexpr uint16_t kHtmlWord = fiformat::kHTMLDocumentWithMicrosoftWordMarkup;
constexpr uint16_t kHtmlExcel = fiformat::kHTMLDocumentWithMicrosoftExcelMarkup;
constexpr uint16_t kHtmlPowerPoint = fiformat::kHTMLDocumentWithMicrosoftPowerPointMarkup;
constexpr uint16_t kXml = fiformat::kXMLDocument;
constexpr uint16_t kMail = fiformat::kMailMessage;
constexpr uint16_t kVCard = fiformat::kVCard;
constexpr uint16_t kCodes1 = fiformat::kWordPerfect4XDocumentFunctionCodes;


// The answer of the whole table when the family's checkers say `expected`.
// Where they refuse, some other entry may claim the bytes, but none of the
// family's IDs may come out.
void ExpectIdentified(const Bytes &bytes, uint16_t expected, const std::set<uint16_t> &family) {
    // The bytes pass through the whole table here, so a checker that answers rightly on its own
    // still fails the test when an earlier entry claims the same bytes.
    uint16_t id = fitest::IdentifyBytes(bytes);
    if (expected != 0) {
        EXPECT_EQ(id, expected);
    } else {
        // An ID of 0 is not demanded, since an entry outside the family may know the bytes. The
        // set must therefore hold each ID that the calling test's checkers can give, or a wrong
        // claim would pass unseen.
        EXPECT_EQ(family.count(id), 0u) << "claimed as " << id;
    }
}

// ---------------------------------------------------------------- HTML and XML

const std::string kWordNs = "xmlns:w=\"urn:schemas-microsoft-com:office:word\"";
const std::string kExcelNs = "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"";
const std::string kPowerPointNs = "xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\"";
// Names no application. Rows put it before the deciding namespace, which must then be found
// further inside the tag; with no other namespace the tag stays plain HTML.
const std::string kOfficeNs = "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

std::string Upper(std::string s) {
    // std::toupper needs a value that fits an unsigned char, so a negative char has to be cast
    // first.
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The two answers are kept apart because both checkers may claim the same bytes: the row "comment
// first" expects kHtml from one and kXml from the other.
struct MarkupCase {
    const char *what;
    Bytes bytes;
    uint16_t html;  // FICheckHtml's answer
    uint16_t xml;   // FICheckXml's answer
};

// A tag that decides nothing is passed over and the next one is tried, but text in front of the
// deciding tag ends the search, as in "Hello <html>".
std::vector<MarkupCase> MarkupCases() {
    // 23 bytes with its line feed. Nine of them and the 7 bytes of <title> make 214, inside the
    // budget of 256; eleven make 253, so the same tag would end at 260.
    const std::string meta = "<meta charset=\"utf-8\">\n";  // a tag that decides nothing
    // The deciding tag must fit into the first 256 bytes whole: 250 blanks and the 6 bytes of
    // <html> make exactly 256, 251 blanks make 257 and the answer is 0. The row with the NUL gives
    // std::string the length 9, because a plain literal would end at the NUL.
    return {
        {"upper-case html tag", Text("<HTML>\n<BODY>x</BODY>"), kHtml, 0},
        {"short html tag with attributes", Text("<html lang=\"en\">\n<head>"), kHtml, 0},
        {"htmlplus", Text("<htmlplus>"), kHtml, 0},
        {"head", Text("\r\n\t <head>"), kHtml, 0},
        {"title", Text("<title>T</title>"), kHtml, 0},
        {"pre", Text("<pre>x"), kHtml, 0},
        {"comment first", Text("<!-- made by hand -->\n<?xml version=\"1.0\"?>"), kHtml, kXml},
        {"comment never closed", Text("<!-- the end of the data comes first"), kHtml, 0},
        {"html and a space, never closed", Text("<html lang=en"), kHtml, 0},
        {"html then end of data", Text("<html"), 0, 0},
        {"Word namespace", Text("<html " + kOfficeNs + "\n" + kWordNs + ">"), kHtmlWord, 0},
        {"Word namespace last, after Excel and PowerPoint",
         Text("<html " + kPowerPointNs + " " + kExcelNs + " " + kWordNs + ">"), kHtmlWord, 0},
        {"Excel namespace", Text("<html " + kOfficeNs + " " + kExcelNs + ">"), kHtmlExcel, 0},
        {"PowerPoint namespace only", Text("<html " + kPowerPointNs + ">"), kHtmlPowerPoint, 0},
        {"long html tag without a namespace", Text("<html " + kOfficeNs + " lang=\"en-GB\">"), kHtml, 0},
        {"Word namespace in upper case", Text("<HTML " + Upper(kWordNs) + ">"), kHtmlWord, 0},
        {"line break after the tag name", Text("<html\r\n" + kWordNs + ">"), kHtmlWord, 0},
        {"namespace split by the end of the tag", Text("<html " + kOfficeNs + " xmlns:w=\">"), kHtml, 0},
        {"HTML 4 doctype decides before the html tag", Text("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html " + kWordNs + ">"), kHtml, 0},
        {"HTML5 doctype does not, the next tag does", Text("<!DOCTYPE html>\n<html " + kExcelNs + ">"), kHtmlExcel, 0},
        {"HTML5 doctype alone", Text("<!DOCTYPE html>"), 0, 0},
        {"text after an undecided tag", Text("<p>Hello"), 0, 0},
        {"byte-order mark first", Text("\xEF\xBB\xBF<html>"), 0, 0},
        {"text first", Text("Hello <html>"), 0, 0},
        {"empty", Text(""), 0, 0},
        {"XML declaration then root", Text("<?xml version=\"1.0\"?>\n<root/>"), 0, kXml},
        {"stylesheet instruction qualifies", Text("<?xml-stylesheet href=\"s.xsl\"?>"), 0, kXml},
        {"tag named xml", Text("<xml>"), 0, kXml},
        {"declaration after an undecided tag", Text("<root>\n<?xml version=\"1.0\"?>"), 0, kXml},
        {"declaration never closed within the budget", Text("<?xml" + std::string(300, ' ') + "?>"), 0, 0},
        {"XML declaration then an HTML tag", Text("<?xml version=\"1.0\"?>\n<html>"), kHtml, kXml},
        {"budget: 250 spaces leave room for <html>", Text(std::string(250, ' ') + "<html>"), kHtml, 0},
        {"budget: 251 spaces do not", Text(std::string(251, ' ') + "<html>"), 0, 0},
        {"budget: 255 spaces", Text(std::string(255, ' ') + "<html>"), 0, 0},
        {"budget: 256 spaces", Text(std::string(256, ' ') + "<html>"), 0, 0},
        {"budget spans tags: <title> within it", Repeat(Text(meta), 9) + Text("<title>"), kHtml, 0},
        {"budget spans tags: <title> past it", Repeat(Text(meta), 11) + Text("<title>"), 0, 0},
        {"budget spans tags: declaration past it", Repeat(Text(meta), 11) + Text("<?xml?>"), 0, 0},
        // Markup deviation 5: "exactly X" compares lengths, so a NUL does not end the text.
        {"a NUL inside the tag does not end its text", Text(std::string("<title\0x>", 9)), 0, 0},
    };
}

TEST(Markup, HtmlAndXmlByLeadingTags) {
    const std::set<uint16_t> family = {kHtml, kHtmlWord, kHtmlExcel, kHtmlPowerPoint, kXml};
    for (const MarkupCase &c : MarkupCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunChecker(FICheckHtml, c.bytes), c.html);
        EXPECT_EQ(RunChecker(FICheckXml, c.bytes), c.xml);
        // Where both checkers claim the bytes, the whole table must give the HTML answer, so this
        // line also pins the order of the two entries.
        ExpectIdentified(c.bytes, c.html != 0 ? c.html : c.xml, family);
    }
}

TEST(Markup, LeadingTagCheckersReadNoMoreThanTheBudget) {
    // None of the three inputs settles the answer early: the first never reaches a tag, the second
    // opens one that never closes, the third is 65536 tags that decide nothing. Only the budget
    // can stop the reading.
    const Bytes blanks = Fill(1 << 20, ' ');
    const Bytes openTag = Text("<") + Fill(1 << 20, 'a');
    const Bytes tags = Repeat(Text("<a>"), 1 << 16);
    for (const Bytes *b : {&blanks, &openTag, &tags}) {
        for (Checker check : {FICheckHtml, FICheckXml}) {
            uint32_t end = 0;
            EXPECT_EQ(RunChecker(check, *b, &end), 0);
            EXPECT_LE(end, 256u);
        }
    }
}

// ---------------------------------------------------------------- mail and vCard

struct LineCase {
    const char *what;
    Bytes bytes;
    uint16_t mail;   // FICheckMailHeaders' answer
    uint16_t vcard;  // FICheckVCard's answer
};

// Adds no line end of its own, so it also builds runs of blanks: Lines(2500, " \t") is 5000 bytes.
std::string Lines(size_t n, const std::string &line) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += line;
    return s;
}

std::vector<LineCase> LineCases() {
    const std::string filler = "Received: by host\r\n";
    // The row with the byte-order mark splits its literal before BEGIN because B and E are hex
    // digits and would be read as part of the \xBF escape.
    return {
        {"From and To, then the end of data", Text("From: a\r\nTo: b\r\n"), kMail, 0},
        {"decided before an empty third line", Text("From: a\r\nTo: b\r\n\r\nbody\n"), kMail, 0},
        {"keywords in any case, after other headers",
         Text("Received: x\r\nDate: y\r\nfrom: a\r\nTO: b\r\n"), kMail, 0},
        {"two To lines", Text("To: a\r\nto: b\r\n"), kMail, 0},
        {"DEL is printable", Text("From: \x7F\r\nTo: b\r\n"), kMail, 0},
        {"space before the colon is no hit", Text("To : b\r\nFrom: a\r\n"), 0, 0},
        {"keyword not at the start of the line", Text(" From: a\r\nTo: b\r\nX: c\r\n"), 0, 0},
        {"a line of only T eats its CR", Text("T\r\nFrom: a\r\nTo: b\r\n"), 0, 0},
        {"empty line before the second hit", Text("From: a\r\n\r\nTo: b\r\n"), 0, 0},
        {"LF line ends", Text("From: a\nTo: b\n"), 0, 0},
        {"CR without LF", Text("From: a\rTo: b\r\n"), 0, 0},
        {"TAB in a header line", Text("From: a\tb\r\nTo: c\r\n"), 0, 0},
        {"byte above 0x7F", Text("From: \xC3\xA9\r\nTo: b\r\n"), 0, 0},
        {"end of data on the second hit line", Text("From: a\r\nTo: b"), 0, 0},
        {"a 1000-byte line is cut and the next byte starts a header",
         Text("From: a\r\n" + std::string(1000, 'x') + "To: b\r\n"), kMail, 0},
        {"a 1000-byte line then CR LF", Text("From: a\r\n" + std::string(1000, 'x') + "\r\nTo: b\r\n"), 0, 0},
        {"second hit on the 15th line", Text(Lines(13, filler) + "From: a\r\nTo: b\r\n"), kMail, 0},
        {"second hit on the 16th line", Text(Lines(14, filler) + "From: a\r\nTo: b\r\n"), 0, 0},
        {"fifteen lines, one hit", Text("From: a\r\n" + Lines(14, filler) + "To: b\r\n"), 0, 0},
        {"vCard start line", Text("BEGIN:VCARD\r\nVERSION:3.0\r\n"), 0, kVCard},
        {"blanks around the colon, lower case", Text("begin : vcard\n"), 0, kVCard},
        {"tabs and mixed case", Text("Begin\t:\tvCard"), 0, kVCard},
        {"1000 blanks before the colon", Text("BEGIN" + std::string(1000, ' ') + ":VCARD"), 0, kVCard},
        {"1001 blanks before the colon: any number", Text("BEGIN" + std::string(1001, ' ') + ":VCARD"), 0, kVCard},
        {"5000 blanks and tabs on both sides, past the first window",
         Text("BEGIN" + Lines(2500, " \t") + ":" + Lines(2500, "\t ") + "VCARD"), 0, kVCard},
        {"cut short", Text("BEGIN:VCAR"), 0, 0},
        {"a calendar", Text("BEGIN:VCALENDAR\r\n"), 0, 0},
        {"no colon", Text("BEGIN VCARD\r\n"), 0, 0},
        {"two colons", Text("BEGIN::VCARD\r\n"), 0, 0},
        {"leading blank", Text(" BEGIN:VCARD\r\n"), 0, 0},
        {"byte-order mark", Text("\xEF\xBB\xBF" "BEGIN:VCARD\r\n"), 0, 0},
        {"empty first line", Text("\r\nBEGIN:VCARD\r\n"), 0, 0},
    };
}

TEST(Markup, MailHeadersAndVCards) {
    const std::set<uint16_t> family = {kMail, kVCard};
    for (const LineCase &c : LineCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunChecker(FICheckMailHeaders, c.bytes), c.mail);
        EXPECT_EQ(RunChecker(FICheckVCard, c.bytes), c.vcard);
        // No row expects an answer from both checkers, so this picks the one that is not 0, if
        // there is one.
        ExpectIdentified(c.bytes, c.vcard != 0 ? c.vcard : c.mail, family);
    }
}

TEST(Markup, LineCheckersStopAtTheirLimits) {
    uint32_t end = 0;
    EXPECT_EQ(RunChecker(FICheckMailHeaders, Fill(1 << 20, 'x'), &end), 0);
    // 15 * 1002 = 15030 bytes, a small part of the 1 MiB input: the cut at 1000 bytes must apply
    // to a line that never ends, and the limit of fifteen lines must hold for cut lines too.
    EXPECT_LE(end, 15u * 1002u);  // fifteen cut lines
    // A run of blanks is skipped however long it is: read once, to the end of
    // the file at most (the read-budget test lists 1141 for this).
    const Bytes blanks = Text("BEGIN") + Fill(1 << 20, '\t');
    // No colon ever follows, so the refusal can come only once the run is over. The bound
    // therefore grows with the file, unlike the fixed limits of the other checkers.
    EXPECT_EQ(RunChecker(FICheckVCard, blanks, &end), 0);
    EXPECT_LE(end, blanks.size() + 1);
}

TEST(Markup, CheckersRewindAndAnswerAlikeWhenCalledTwice) {
    struct Case {
        Checker check;
        Bytes bytes;
        uint16_t id;
    };
    const Case cases[] = {
        {FICheckHtml, Text("<html>"), kHtml},
        {FICheckXml, Text("<?xml version=\"1.0\"?>"), kXml},
        {FICheckMailHeaders, Text("From: a\r\nTo: b\r\n"), kMail},
        {FICheckVCard, Text("BEGIN:VCARD\r\n"), kVCard},
        {FICheckFunctionCodes, Repeat(ByteList({0xC7, 'a', 'b', 'c', 'd', 0xC7}), 6), kCodes1},
    };
    for (const Case &c : cases) {
        // The 4000 bytes of filler make sure that offset 3000 lies inside the data even for the
        // shortest case.
        fitest::CountingObject obj(c.bytes + Fill(4000, 'a'));
        FIReader *r = FIReaderCreate(&obj.io);
        // Only filler lies from here on, so a checker that read on without going back to the start
        // could not give the expected ID.
        ASSERT_EQ(FIReaderSeek(r, 3000, IOSEEK_SET), 0);  // wherever an earlier entry left it
        EXPECT_EQ(c.check(r), c.id);
        // The second call starts where the first one left the reader, and must not depend on that.
        EXPECT_EQ(c.check(r), c.id);
        FIReaderFree(r);
    }
}

}  // namespace
