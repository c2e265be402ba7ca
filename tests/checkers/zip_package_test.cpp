// The ZIP package rules through FIRefineZipPackage, on archives built in
// memory (member names in every order, damaged mimetype members, a stub
// before the archive, a directory too large for the budget) and on the
// real files of tests/corpus/extended/containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "checkers/archives/zip_directory.h"
#include "checkers/archives/zip_members.h"
#include "checkers/extended.h"
#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/counting_object.h"
#include "support/identify.h"
#include "support/metered_object.h"
#include "support/zip_writer.h"

namespace {

using fitest::ZipWriter;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

// The reader is made for this one refinement and freed before the return, while the object stays
// open and belongs to the caller. So Refine closes its own object, and the budget test can still
// read the counters of its CountingObject afterwards.
FIRefinement RefineOn(IOObject *io) {
    FIReader *reader = FIReaderCreate(io);
    FIRefinement got = FIRefineZipPackage(reader);
    FIReaderFree(reader);
    return got;
}

// Opens the bytes as a memory object and refines it. If the open fails, the result is an empty
// FIRefinement. On the normal path the object is closed only after RefineOn has freed the reader
// that works on it.
FIRefinement Refine(const Bytes &bytes) {
    // Braces refuse an implicit narrowing from size_t, so the cast is written out. It loses
    // nothing as long as the archives stay below 4 GiB, as those built here do.
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "package.zip"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 1) != 0) return {};
    FIRefinement got = RefineOn(io);
    io->Close(io);
    return got;
}

// Members given by name; "mimetype=..." is a stored mimetype member.
ZipWriter Package(const Names &names) {
    ZipWriter w;
    for (const std::string &n : names) {
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        // The prefix "mimetype=" has nine characters: "mimetype=application/epub+zip" becomes a
        // member "mimetype" holding "application/epub+zip". The other names get the content "<x/>"
        // with method 8, deflate.
        if (n.rfind("mimetype=", 0) == 0) w.Add("mimetype", n.substr(9));
        else w.Add(n, "<x/>", 8);
    }
    return w;
}

// Written in Package's notation, so it is a whole member and not just a media type. It must stay
// above kCases: strings at namespace scope are constructed in the order they are defined, and the
// table copies this one while it is built.
const std::string kOdtMime = "mimetype=application/vnd.oasis.opendocument.text";

// One row of kCases. The members are in Package's notation, and an id and rule of 0 mean that no
// rule names the package, so the plain ZIP answer stands.
struct Case {
    const char *what;
    Names members;
    uint16_t id;
    uint16_t rule;
};

// Package fills [Content_Types].xml with "<x/>", so no content type can decide here and the Office
// rows expect the rules that go by names. Rows expecting 0, 0 sit close to rows that are named:
// "word/" with no part behind it, or a word/ part without the content-type list. A row of n
// different members costs n! archives, 24 for the four-member one, so keep rows short.
const Case kCases[] = {
    {"Word document", {"[Content_Types].xml", "_rels/.rels", "word/document.xml"}, fiformat::kDocxDocument,
     fizip::kRuleOoxmlWord},
    {"Word document, macros", {"[Content_Types].xml", "word/document.xml", "word/vbaProject.bin"},
     fiformat::kDocmDocument, fizip::kRuleOoxmlWordMacros},
    {"Excel workbook", {"[Content_Types].xml", "xl/workbook.xml"}, fiformat::kXlsxWorkbook, fizip::kRuleOoxmlSheet},
    {"Excel workbook, macros", {"[Content_Types].xml", "xl/workbook.xml", "xl/vbaProject.bin"},
     fiformat::kXlsmWorkbook, fizip::kRuleOoxmlSheetMacros},
    {"PowerPoint presentation", {"[Content_Types].xml", "ppt/presentation.xml"}, fiformat::kPptxPresentation,
     fizip::kRuleOoxmlSlides},
    {"PowerPoint presentation, macros", {"[Content_Types].xml", "ppt/presentation.xml", "ppt/vbaProject.bin"},
     fiformat::kPptmPresentation, fizip::kRuleOoxmlSlidesMacros},
    {"names in another case", {"[content_types].XML", "WORD/document.xml"}, fiformat::kDocxDocument,
     fizip::kRuleOoxmlWord},
    {"a VBA project of another kind's folder", {"[Content_Types].xml", "word/document.xml", "xl/vbaProject.bin"}, 0,
     0},
    {"parts of two kinds", {"[Content_Types].xml", "word/document.xml", "xl/workbook.xml"}, 0, 0},
    {"word/ part without content types", {"_rels/.rels", "word/document.xml"}, 0, 0},
    {"content types alone", {"[Content_Types].xml"}, 0, 0},
    {"a folder name that is only the prefix", {"[Content_Types].xml", "word/"}, 0, 0},
    {"OpenDocument text, mimetype first", {kOdtMime, "content.xml", "META-INF/manifest.xml"},
     fiformat::kOdtDocument, fizip::kRuleOpenDocumentMimetype},
    {"OpenDocument text, trash first and mimetype last",
     {"[trash]/old.xml", "content.xml", "META-INF/manifest.xml", kOdtMime}, fiformat::kOdtDocument,
     fizip::kRuleOpenDocumentMimetype},
    {"unknown mimetype", {"mimetype=application/x-something", "content.xml"}, 0, 0},
    {"mimetype with a line end", {"mimetype=application/epub+zip\n", "content.opf"}, 0, 0},
    {"EPUB", {"mimetype=application/epub+zip", "META-INF/container.xml", "OEBPS/content.opf"},
     fiformat::kEpubBook, fizip::kRuleEpubMimetype},
    {"Java archive", {"META-INF/", "META-INF/MANIFEST.MF", "Hello.class"}, fiformat::kJavaArchive,
     fizip::kRuleJavaManifest},
    {"Java archive, manifest name in lower case", {"meta-inf/manifest.mf", "a.class"}, fiformat::kJavaArchive,
     fizip::kRuleJavaManifest},
    {"class files without a manifest", {"Hello.class"}, 0, 0},
    {"Android package", {"AndroidManifest.xml", "classes.dex", "META-INF/MANIFEST.MF"}, fiformat::kAndroidPackage,
     fizip::kRuleAndroidPackage},
    {"Android package without code", {"AndroidManifest.xml", "resources.arsc"}, fiformat::kAndroidPackage,
     fizip::kRuleAndroidPackage},
    {"Android library: a manifest without Dalvik code is a Java archive",
     {"AndroidManifest.xml", "classes.jar", "META-INF/MANIFEST.MF"}, fiformat::kJavaArchive,
     fizip::kRuleJavaManifest},
    {"Dalvik code in a folder", {"AndroidManifest.xml", "lib/classes.dex"}, 0, 0},
    {"plain archive", {"readme.txt", "src/main.c"}, 0, 0},
};

// The order in which a row lists its members does not matter, since the test sorts them and then
// builds one archive for each permutation. "Mimetype first" and "mimetype last" in the row names
// thus describe only one of the orders tried.
TEST(ZipPackage, NamesThePackageByItsMembersInEveryOrder) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Names order = c.members;
        // next_permutation stops after the last order in lexicographic sequence, so only a sorted
        // start visits them all. Starting from {"b", "a"}, the loop would end after one archive.
        std::sort(order.begin(), order.end());
        int orders = 0;
        do {
            FIRefinement got = Refine(Package(order).Build());
            // The first member is printed to tell which order failed. front() needs a row with at
            // least one member.
            EXPECT_EQ(got.id, c.id) << "first member " << order.front();
            EXPECT_EQ(got.rule, c.rule);
            // A package's format says nothing about a character set, so the field must stay 0
            // whether or not a rule matched.
            EXPECT_EQ(got.charset, 0);
            ++orders;
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_GT(orders, 0);
    }
}

// A stored content-type list whose overrides give these content types.
std::string ContentTypes(const Names &types) {
    std::string xml = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    // Parts are numbered /part0.xml, /part1.xml and so on, names that none of the archive's
    // members carry. The expected answers therefore rest on the ContentType values and not on a
    // match between PartName and a member.
    for (size_t i = 0; i < types.size(); ++i)
        xml += "<Override PartName=\"/part" + std::to_string(i) + ".xml\" ContentType=\"" + types[i] + "\"/>";
    return xml + "</Types>";
}

// When the list holds exactly one main content type and it fits the folder of the main part, it
// decides and the rule is kRuleOoxmlContentType. The last four rows break one of these conditions
// each and fall back to the rules by name.
TEST(ZipPackage, TheMainPartsContentTypeMakesTheAnswerExact) {
    const std::string kWordMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    // Despite its name, folder holds the path of the main part, such as "word/document.xml". With
    // vbaProject set, a vbaProject.bin is added to the same folder.
    const struct {
        const char *what;
        std::string list;
        const char *folder;
        bool vbaProject;
        uint16_t id, rule;
    } rows[] = {
        {"Word document", ContentTypes({kWordMain}), "word/document.xml", false, fiformat::kDocxDocument,
         fizip::kRuleOoxmlContentType},
        {"Word template", ContentTypes({"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"}),
         "word/document.xml", false, fiformat::kDotxTemplate, fizip::kRuleOoxmlContentType},
        {"macro-enabled Word document without a VBA project",
         ContentTypes({"application/vnd.ms-word.document.macroEnabled.main+xml"}), "word/document.xml", false,
         fiformat::kDocmDocument, fizip::kRuleOoxmlContentType},
        {"macro-enabled Word template", ContentTypes({"application/vnd.ms-word.template.macroEnabledTemplate.main+xml"}),
         "word/document.xml", true, fiformat::kDotmTemplate, fizip::kRuleOoxmlContentType},
        {"Excel template", ContentTypes({"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"}),
         "xl/workbook.xml", false, fiformat::kXltxTemplate, fizip::kRuleOoxmlContentType},
        {"macro-enabled Excel template", ContentTypes({"application/vnd.ms-excel.template.macroEnabled.main+xml"}),
         "xl/workbook.xml", false, fiformat::kXltmTemplate, fizip::kRuleOoxmlContentType},
        {"PowerPoint template",
         ContentTypes({"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml"}),
         "ppt/presentation.xml", false, fiformat::kPotxTemplate, fizip::kRuleOoxmlContentType},
        {"PowerPoint slide show",
         ContentTypes({"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"}),
         "ppt/presentation.xml", false, fiformat::kPpsxSlideShow, fizip::kRuleOoxmlContentType},
        {"macro-enabled PowerPoint slide show",
         ContentTypes({"application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml"}), "ppt/presentation.xml", false,
         fiformat::kPpsmSlideShow, fizip::kRuleOoxmlContentType},
        {"macro-enabled PowerPoint template", ContentTypes({"application/vnd.ms-powerpoint.template.macroEnabled.main+xml"}),
         "ppt/presentation.xml", false, fiformat::kPotmTemplate, fizip::kRuleOoxmlContentType},
        {"a spreadsheet's content type for a word/ part: the names decide",
         ContentTypes({"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"}),
         "word/document.xml", false, fiformat::kDocxDocument, fizip::kRuleOoxmlWord},
        {"two main content types: the names decide",
         ContentTypes({kWordMain, "application/vnd.ms-word.document.macroEnabled.main+xml"}), "word/document.xml", true,
         fiformat::kDocmDocument, fizip::kRuleOoxmlWordMacros},
        {"the content type outside quotes: the names decide", "<Types><!-- " + kWordMain + " --></Types>",
         "word/document.xml", false, fiformat::kDocxDocument, fizip::kRuleOoxmlWord},
        {"a list that is not there to read: the names decide", "", "word/document.xml", false,
         fiformat::kDocxDocument, fizip::kRuleOoxmlWord},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ZipWriter w;
        // The content-type list is added after these members, so a row passes only if the list is
        // found away from the start of the archive.
        w.Add("_rels/.rels", "<x/>", 8).Add(row.folder, "<x/>", 8);
        // Keeps the path up to and including its first slash: in "word/document.xml" the slash is
        // at 4, so five characters remain and the member is "word/vbaProject.bin".
        if (row.vbaProject) w.Add(std::string(row.folder).substr(0, std::string(row.folder).find('/') + 1) + "vbaProject.bin");
        // An empty list still adds the member. That is the last row: the name is in the directory,
        // but there is no content to take a type from.
        w.Add("[Content_Types].xml", row.list);
        FIRefinement got = Refine(w.Build());
        EXPECT_EQ(got.id, row.id);
        EXPECT_EQ(got.rule, row.rule);
    }
}

// The rows hold only what follows "application/vnd.oasis.opendocument.", and they all expect the
// same rule, so the format ID alone tells the kinds apart.
TEST(ZipPackage, EveryOpenDocumentMimetypeNamesItsFormat) {
    const struct {
        const char *mimetype;
        uint16_t id;
    } rows[] = {
        {"text", fiformat::kOdtDocument},
        {"text-template", fiformat::kOttTemplate},
        {"text-master", fiformat::kOdmMasterDocument},
        {"spreadsheet", fiformat::kOdsSpreadsheet},
        {"spreadsheet-template", fiformat::kOtsTemplate},
        {"presentation", fiformat::kOdpPresentation},
        {"presentation-template", fiformat::kOtpTemplate},
        {"graphics", fiformat::kOdgDrawing},
        {"graphics-template", fiformat::kOtgTemplate},
        {"formula", fiformat::kOdfFormula},
        {"chart", fiformat::kOdcChart},
        {"base", fiformat::kOdbDatabase},
    };
    for (const auto &row : rows) {
        std::string mimetype = std::string("application/vnd.oasis.opendocument.") + row.mimetype;
        SCOPED_TRACE(mimetype);
        // The mimetype member comes second here, so its text must be found through the directory
        // and not at a fixed place at the start of the archive.
        FIRefinement got = Refine(Package({"content.xml", "mimetype=" + mimetype}).Build());
        EXPECT_EQ(got.id, row.id);
        EXPECT_EQ(got.rule, fizip::kRuleOpenDocumentMimetype);
        // The registry's media type is the mimetype the package carries.
        ASSERT_NE(fiformat::Find(row.id), nullptr);
        // The assertion before this ends the test when an ID is not registered, so Find's result
        // can be read here.
        EXPECT_EQ(std::string(fiformat::Find(row.id)->mediaType), mimetype);
    }
}

TEST(ZipPackage, AMimetypeThatCannotBeReadLeavesTheOtherNamesToDecide) {
    // Deflated: its content is not read, so an OpenDocument file stays ZIP,
    // while a package that also carries a Java manifest is that.
    ZipWriter deflated;
    deflated.Add("mimetype", "application/vnd.oasis.opendocument.text", 8).Add("content.xml");
    EXPECT_EQ(Refine(deflated.Build()).id, 0);
    ZipWriter withManifest;
    withManifest.Add("mimetype", "application/vnd.oasis.opendocument.text", 8).Add("META-INF/MANIFEST.MF");
    // The unread mimetype neither names the package nor blocks the other rules: the manifest
    // decides as if the mimetype were absent.
    EXPECT_EQ(Refine(withManifest.Build()).id, fiformat::kJavaArchive);
    // Stored, but its local header names another member.
    ZipWriter w;
    w.Add("mimetype", "application/vnd.oasis.opendocument.text").Add("content.xml");
    Bytes b = w.Build();
    // A local header has 30 fixed bytes and then the member's name, so this turns "mimetype" into
    // "nimetype" there. The central directory still says "mimetype", and a member whose two names
    // disagree must not be read.
    b[w.LocalAt(0) + 30] = 'n';
    EXPECT_EQ(Refine(b).id, 0);
}

// With 5,000 bytes in front, the first local header lies at 5,000 in the file. The directory
// records 5,000 when the offsets count the stub and 0 when they do not, and both must lead to the
// same member. The OpenDocument case needs this most, since its answer depends on the content of
// the mimetype member.
TEST(ZipPackage, ArchiveBehindAStubIsNamedToo) {
    for (bool counted : {false, true}) {
        SCOPED_TRACE(counted ? "offsets count the stub" : "offsets leave the stub out");
        ZipWriter w = Package({kOdtMime, "content.xml"});
        w.Prefix(std::string(5000, '\x90'), counted);
        EXPECT_EQ(Refine(w.Build()).id, fiformat::kOdtDocument);
        ZipWriter docx = Package({"[Content_Types].xml", "word/document.xml"});
        docx.Prefix("MZ" + std::string(5000, '\0'), counted);
        EXPECT_EQ(Refine(docx.Build()).id, fiformat::kDocxDocument);
    }
}

TEST(ZipPackage, ReadsAtMostTheBudgetWhateverTheDirectoryHolds) {
    // A Java archive whose directory is far larger than the budget, and one
    // whose comment makes the end record hard to find.
    ZipWriter big;
    big.Add("META-INF/MANIFEST.MF");
    // A directory record has 46 fixed bytes plus the name, here at least 34 characters, so 5,000
    // classes make a directory of over 400,000 bytes. The manifest was added first and is met
    // before them.
    for (int i = 0; i < 5000; ++i) big.Add("org/example/generated/Class" + std::to_string(i) + ".class");
    ZipWriter commented = Package({"META-INF/MANIFEST.MF"});
    // End record and comment together take kEndSearchSpan - 10 bytes, so the record starts only
    // ten bytes inside the stretch that is searched for it.
    commented.Comment(std::string(fizip::kEndSearchSpan - fizip::kEndRecordSize - 10, 'c'));
    for (ZipWriter *w : {&big, &commented}) {
        fitest::CountingObject io(w->Build(), "big.jar");
        EXPECT_EQ(RefineOn(&io.io).id, fiformat::kJavaArchive);
        EXPECT_LE(io.bytesRead, fizip::kZipReadBudget);
        // The refinement has to work through the object it is given, without opening the file
        // again.
        EXPECT_EQ(io.opens, 0);
    }
}

// FIIdHandleExplain with the given identification flags.
std::pair<uint16_t, uint16_t> IdentifyWith(const Bytes &bytes, uint32_t flags) {
    // Created before the object is opened, so the flags are set for the open and for the
    // identification alike.
    fitest::ScopedOptions options(flags);
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "package.bin"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 1) != 0) return {};
    uint16_t id = 0;
    FIExplanation why{};
    FIIdHandleExplain(io, &id, &why);
    io->Close(io);
    // The answer's ID and the rule that gave it. A rule of 0 goes with a classic answer that no
    // package rule changed.
    return {id, why.rule};
}

// Each archive is identified twice, without flags and with FI_IDFLAG_EXTENDED, to show that
// refinement replaces a classic ZIP answer only when it is asked for.
TEST(ZipPackage, ThroughTheDriverBothClassicZipAnswersAreRefined) {
    // The classic IDs of an archive that starts the file and of one found behind other data.
    constexpr uint16_t kZip = 1802, kEmbeddedZip = 1803;
    Bytes plain = Package({kOdtMime, "content.xml"}).Build();
    // Behind a stub longer than the self-extractors' fixed offsets, with
    // offsets that count it: the classic table finds it through its directory.
    ZipWriter behind = Package({"[Content_Types].xml", "word/document.xml"});
    behind.Prefix("MZ" + std::string(40000, '\0'), true);
    Bytes embedded = behind.Build();
    EXPECT_EQ(IdentifyWith(plain, 0), std::make_pair(kZip, uint16_t(0)));
    EXPECT_EQ(IdentifyWith(plain, FI_IDFLAG_EXTENDED),
              std::make_pair(uint16_t(fiformat::kOdtDocument), uint16_t(fizip::kRuleOpenDocumentMimetype)));
    EXPECT_EQ(IdentifyWith(embedded, 0), std::make_pair(kEmbeddedZip, uint16_t(0)));
    EXPECT_EQ(IdentifyWith(embedded, FI_IDFLAG_EXTENDED),
              std::make_pair(uint16_t(fiformat::kDocxDocument), uint16_t(fizip::kRuleOoxmlWord)));
    // A plain archive keeps its classic answer in both modes.
    Bytes other = Package({"readme.txt"}).Build();
    EXPECT_EQ(IdentifyWith(other, FI_IDFLAG_EXTENDED), std::make_pair(kZip, uint16_t(0)));
}

TEST(ZipPackage, AWholeExtendedIdentificationStaysWithin64KiB) {
    // This limit covers all that one identification reads, not just the ZIP refinement, which has
    // the smaller test above for itself.
    constexpr uint64_t kIdentificationBudget = 64 * 1024;
    ZipWriter big;
    big.Add("META-INF/MANIFEST.MF", std::string(20000, 'm'));
    for (int i = 0; i < 5000; ++i) big.Add("org/example/generated/Class" + std::to_string(i) + ".class", "x");
    // The large directory and the long comment, tried one at a time in the budget test, are
    // combined here. The manifest's 20,000 bytes of content add to the file but not to what the
    // answer needs.
    big.Comment(std::string(fizip::kEndSearchSpan - fizip::kEndRecordSize - 10, 'c'));
    Bytes bytes = big.Build();
    // The text check is switched on as well, so that whatever it reads counts towards the limit.
    fitest::ScopedOptions options(FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED);
    fitest::MeteredAnswer m = fitest::IdentifyMetered(bytes, "big.jar");
    ASSERT_TRUE(m.opened);
    EXPECT_EQ(m.id, fiformat::kJavaArchive);
    EXPECT_LE(m.meter.bytesRead, kIdentificationBudget) << m.meter.bytesRead;
}

TEST(ZipPackage, EveryRuleHasAName) {
    // The list is kept by hand: a new rule must be added here to have its name checked.
    for (uint16_t rule : {fizip::kRuleOoxmlWord, fizip::kRuleOoxmlWordMacros, fizip::kRuleOoxmlSheet,
                          fizip::kRuleOoxmlSheetMacros, fizip::kRuleOoxmlSlides, fizip::kRuleOoxmlSlidesMacros,
                          fizip::kRuleOpenDocumentMimetype, fizip::kRuleEpubMimetype, fizip::kRuleAndroidPackage,
                          fizip::kRuleJavaManifest, fizip::kRuleOoxmlContentType}) {
        // An assertion and not an expectation, because the next line builds a std::string from the
        // pointer, which must not be null.
        ASSERT_NE(FIZipRuleName(rule), nullptr) << rule;
        EXPECT_EQ(std::string(FIZipRuleName(rule)).rfind("ZIP package: ", 0), 0u);
    }
    // Valid rules run from kFirstZipRule up to but not including kLastZipRule, so the numbers just
    // outside this range have no name.
    EXPECT_EQ(FIZipRuleName(fizip::kFirstZipRule - 1), nullptr);
    EXPECT_EQ(FIZipRuleName(fizip::kLastZipRule), nullptr);
}

}  // namespace
