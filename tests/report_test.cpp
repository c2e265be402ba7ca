// The collection report's parts that a run over the corpus does not reach:
// the bounds on its lists, text that is not safe in HTML, the way numbers
// are written, and the "other" bar of a chart.
#include <gtest/gtest.h>

#include <string>

#include "collection.h"
#include "html_text.h"
#include "report_html.h"
#include "svg_bars.h"

namespace {

// Builds the outcome of a file that was read without error. Name and basis follow from the ID
// alone, so a test picks the unidentified case by passing FI_UNIDENTIFIED.
fid::Outcome Found(const std::string &path, uint16_t id, uint64_t size) {
    fid::Outcome o;
    o.path = path;
    o.identified = true;
    o.id = id;
    o.name = id == FI_UNIDENTIFIED ? "Unidentified" : "Some format";
    o.size = size;
    o.basis = id == FI_UNIDENTIFIED ? fid::Basis::Nothing : fid::Basis::Signature;
    return o;
}

TEST(ReportCollection, ListsStayBoundedAndCountWhatTheyLeaveOut) {
    fid::Collection c;
    // Thirty more extensions than there are rows. All seven copies of an extension are added
    // before the next one starts, so each extension that gets a row has its full count of 7.
    const size_t extensions = fid::kMaxRows + 30;
    for (size_t i = 0; i < extensions; ++i)
        for (int copy = 0; copy < 7; ++copy)
            c.Add(Found("dir/f" + std::to_string(copy) + ".e" + std::to_string(i), FI_UNIDENTIFIED, 10));
    const fid::BoundedGroups &groups = c.UnidentifiedByExtension();
    EXPECT_EQ(groups.Sorted().size(), fid::kMaxRows);
    // Counts files rather than extensions: 30 extensions without a row, 7 files each, make 210.
    EXPECT_EQ(groups.LeftOut(), 30u * 7u);
    for (const fid::ListedRow *row : groups.Sorted()) {
        EXPECT_EQ(row->count, 7u);
        EXPECT_EQ(row->examples.paths.size(), fid::kMaxExamples);
        // Holds only while kMaxExamples is at most 7; a larger limit needs more copies in the loop
        // above.
        EXPECT_EQ(row->examples.more, 7u - fid::kMaxExamples);
    }
    // The totals cover every file added, including those that the bounded list left out.
    EXPECT_EQ(c.Sum().files, extensions * 7);
    EXPECT_EQ(c.Sum().unidentified, extensions * 7);
    EXPECT_EQ(c.Sum().bytes, extensions * 7 * 10);
}

TEST(ReportCollection, RowsGoMostFirstAndTiesByKey) {
    fid::Collection c;
    c.Add(Found("a.x", 1503, 5));
    // Format 1574 gets two files of 500 and 1 bytes, so it leads by count and by bytes (501), and
    // its example is the first path added.
    c.Add(Found("b.x", 1574, 500));
    c.Add(Found("c.x", 1574, 1));
    c.Add(Found("d.x", 1535, 5));
    std::vector<fid::FormatRow> byCount = c.FormatsByCount();
    ASSERT_EQ(byCount.size(), 3u);
    EXPECT_EQ(byCount[0].id, 1574);
    EXPECT_EQ(byCount[1].id, 1503);  // tie with 1535: the lower ID first
    EXPECT_EQ(byCount[2].id, 1535);
    EXPECT_EQ(byCount[0].example, "b.x");
    EXPECT_EQ(c.FormatsByBytes()[0].bytes, 501u);
    // A failed file carries an error and no format; it raises the failed count and is listed under
    // Errors with its path as the example.
    fid::Outcome failed;
    failed.path = "gone";
    failed.error = "No such file or directory";
    c.Add(failed);
    EXPECT_EQ(c.Sum().failed, 1u);
    ASSERT_EQ(c.Errors().Sorted().size(), 1u);
    EXPECT_EQ(c.Errors().Sorted()[0]->examples.paths[0], "gone");
}

TEST(ReportHtml, AnyBytesAreSafeInThePage) {
    struct Case {
        std::string bytes, html;
    };
    // Control bytes come out as a backslash and three octal digits, so newline (10) becomes \012
    // and escape (27) becomes \033. Valid UTF-8 passes through, while a stray FF and a C3 with
    // nothing after it each become U+FFFD, the bytes EF BF BD. The last case gives its length, 5,
    // because a plain literal would stop at the NUL.
    const Case cases[] = {
        {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"line\nbreak\x1b[0m", "line\\012break\\033[0m"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xFF\xC3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("nul\0x", 5), "nul\\000x"},
    };
    for (const Case &c : cases) EXPECT_EQ(fid::HtmlText(c.bytes), c.html);
}

TEST(ReportHtml, NumbersAreWrittenForPeople) {
    EXPECT_EQ(fid::Grouped(0), "0");
    EXPECT_EQ(fid::Grouped(999), "999");
    EXPECT_EQ(fid::Grouped(1000), "1,000");
    EXPECT_EQ(fid::Grouped(136232), "136,232");
    EXPECT_EQ(fid::Grouped(1234567890), "1,234,567,890");
    EXPECT_EQ(fid::Size(1), "1 byte");
    // Units step by 1000, not 1024: 999 is still written in whole bytes, and 1000 becomes 1.0 kB.
    EXPECT_EQ(fid::Size(999), "999 bytes");
    EXPECT_EQ(fid::Size(1000), "1.0 kB");
    EXPECT_EQ(fid::Size(3200000), "3.2 MB");
}

TEST(ReportChart, BarsPastTheTopBecomeOneOther) {
    std::vector<fid::Bar> bars;
    for (int i = 0; i < 30; ++i) {
        fid::Bar bar{"f", uint64_t(100 - i), ""};
        bar.label += std::to_string(i);  // (appended: GCC 12 misjudges a literal + to_string)
        bars.push_back(bar);
    }
    // The values run from 100 down to 71. The first 25 bars, f0 to f24, stay, and the five left,
    // 75 to 71, add up to 365 in one extra bar, hence 26.
    std::vector<fid::Bar> kept = fid::TopAndOther(bars, 25, fid::Grouped);
    ASSERT_EQ(kept.size(), 26u);
    EXPECT_EQ(kept.back().label, "other");
    EXPECT_EQ(kept.back().value, 75u + 74 + 73 + 72 + 71);
    EXPECT_EQ(kept.back().shown, "365");
    // One left over is shown by name rather than as "other".
    bars.resize(26);
    EXPECT_EQ(fid::TopAndOther(bars, 25, fid::Grouped).back().label, "f25");
    std::string svg;
    fid::AppendBarChart(svg, "t", "Title <x>", kept);
    // The title's id is built from the "t" passed in, and the angle brackets in the title text
    // must arrive escaped.
    EXPECT_NE(svg.find("<title id=\"t-title\">Title &lt;x&gt;</title>"), std::string::npos);
    EXPECT_NE(svg.find("f0: "), std::string::npos);  // the description names every bar
}

}  // namespace
