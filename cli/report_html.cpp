/*
 * Builds the report page as one string, from top to bottom. RenderReport writes the head and the
 * opening lines, then calls one helper for each section, and each helper appends its markup to the
 * same string. Text that comes from the collection or the facts passes through the HTML escaping
 * functions on its way in, while tags, ids, class names and column titles are literals and go in
 * as they are. Numbers are made readable by Grouped, Size and Percent, so tables and charts show
 * them alike.
 */
#include "report_html.h"

#include <cstdio>

#include "html_text.h"
#include "svg_bars.h"

namespace fid {
namespace {

constexpr double kPercent = 100.0;
// Floating point, so that Size keeps the fraction when it divides.
constexpr double kSizeStep = 1000.0;

constexpr const char *kStyle = R"(
body { font: 15px/1.45 system-ui, sans-serif; color: #1b1b1b; background: #fff; margin: 0; }
main { max-width: 1100px; margin: 0 auto; padding: 1.5rem; }
h1 { font-size: 1.7rem; margin-bottom: .2rem; }
h2 { font-size: 1.25rem; margin-top: 2rem; border-bottom: 1px solid #ccc; }
h3 { font-size: 1.05rem; }
.made { color: #555; margin-top: 0; }
table { border-collapse: collapse; margin: .5rem 0 1rem; }
th, td { border: 1px solid #ccc; padding: .2rem .5rem; text-align: left; vertical-align: top; }
th { background: #f0f0f0; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
td.path { font-family: ui-monospace, monospace; font-size: .85rem; word-break: break-all; }
.chart rect { fill: #2b5f9e; }
.chart text { font: 12px system-ui, sans-serif; fill: #1b1b1b; }
.note { color: #555; }
@media print {
  main { max-width: none; padding: 0; }
  h2 { break-after: avoid; }
  table, figure { break-inside: avoid; }
  .chart rect { fill: #444; }
}
)";

// One decimal: 1 of 3 gives "33.3%". An empty whole gives "0.0%" instead of a division by zero, so
// a run without files still renders its tables.
std::string Percent(uint64_t part, uint64_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 0.0 : kPercent * double(part) / double(whole));
    return text;
}

// Only text is escaped. level and id go into the tag raw, so they must stay plain literals, and an
// id must not be used twice on the page.
void Heading(std::string &out, const char *level, const std::string &id, const std::string &text) {
    out += std::string("<") + level + " id=\"" + id + "\">" + HtmlText(text) + "</" + level + ">\n";
}

// Escapes text, so it cannot carry markup. cls is written raw; "n" aligns numbers to the right and
// "path" lets long paths break anywhere, both defined in kStyle.
void Cell(std::string &out, const std::string &text, const char *cls = nullptr) {
    out += cls != nullptr ? std::string("<td class=\"") + cls + "\">" : std::string("<td>");
    AppendHtmlText(out, text);
    out += "</td>";
}

// The flag marks a numeric column and gives its heading the class "n". Name and flag must follow
// the order in which the rows add their cells, with "n" on the same columns. Names are not
// escaped.
void HeaderRow(std::string &out, std::initializer_list<std::pair<const char *, bool>> columns) {
    out += "<thead><tr>";
    for (const auto &[name, numeric] : columns)
        out += std::string(numeric ? "<th scope=\"col\" class=\"n\">" : "<th scope=\"col\">") + name + "</th>";
    out += "</tr></thead>\n";
}

void Figure(std::string &out, const std::string &id, const std::string &title, const std::vector<Bar> &bars) {
    out += "<figure>\n";
    AppendBarChart(out, id, title, bars);
    out += "<figcaption>" + HtmlText(title) + "</figcaption>\n</figure>\n";
}

// Says how many rows are missing from a table, so that a shortened list is not taken for a full
// one; adds nothing when none were left out.
void LeftOutNote(std::string &out, uint64_t leftOut, const char *what) {
    if (leftOut == 0) return;
    out += "<p class=\"note\">" + Grouped(leftOut) + " more " + what + " not listed (at most " +
           std::to_string(kMaxRows) + " rows are kept).</p>\n";
}

void TotalsSection(std::string &out, const Collection &c) {
    const fid::Totals &t = c.Sum();
    Heading(out, "h2", "totals", "Totals");
    out += "<table>\n";
    HeaderRow(out, {{"What", false}, {"Files", true}, {"Share", true}});
    out += "<tbody>\n";
    // Shares are taken of all files, so the first row reads 100.0%, or 0.0% when there were no
    // files.
    auto row = [&](const char *what, uint64_t n) {
        out += "<tr><th scope=\"row\">" + std::string(what) + "</th>";
        Cell(out, Grouped(n), "n");
        Cell(out, Percent(n, t.files), "n");
        out += "</tr>\n";
    };
    row("Files", t.files);
    row("Named", t.named);
    row("Unidentified", t.unidentified);
    row("Plain text", t.text);
    row("Failed", t.failed);
    out += "</tbody>\n</table>\n";
    out += "<p>Bytes in the identified files: " + Grouped(t.bytes) + " (" + Size(t.bytes) + ").</p>\n";
}

// byBytes picks the bar's value and its text together, and must match the list passed in: false
// goes with FormatsByCount, true with FormatsByBytes. The id in the label keeps formats of the
// same name apart.
std::vector<Bar> FormatBars(const std::vector<FormatRow> &rows, bool byBytes) {
    std::vector<Bar> bars;
    for (const FormatRow &row : rows) {
        uint64_t value = byBytes ? row.bytes : row.count;
        bars.push_back(Bar{row.name + " (" + std::to_string(row.id) + ")", value, byBytes ? Size(value) : Grouped(value)});
    }
    // The same formatter goes along so that a combined bar can be labelled in the unit of the
    // others.
    return TopAndOther(std::move(bars), kChartBars, byBytes ? Size : Grouped);
}

// A chart and a table over the same rows. files and bytes are the collection's totals, the wholes
// for the two share columns. The chart's id is the section's with "-chart" added, so "families"
// and "families-chart" do not clash. Every row gets its own bar, with no "other".
void Groups(std::string &out, const std::string &id, const std::string &title, const char *column,
            const std::vector<GroupRow> &rows, uint64_t files, uint64_t bytes) {
    Heading(out, "h2", id, title);
    std::vector<Bar> bars;
    for (const GroupRow &row : rows) bars.push_back(Bar{row.label, row.count, Grouped(row.count)});
    Figure(out, id + "-chart", title + ", by number of files", bars);
    out += "<table>\n";
    HeaderRow(out, {{column, false}, {"Files", true}, {"Share of files", true}, {"Bytes", true}, {"Share of bytes", true}});
    out += "<tbody>\n";
    for (const GroupRow &row : rows) {
        out += "<tr>";
        Cell(out, row.label);
        Cell(out, Grouped(row.count), "n");
        Cell(out, Percent(row.count, files), "n");
        Cell(out, Size(row.bytes), "n");
        Cell(out, Percent(row.bytes, bytes), "n");
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

// Lists all rows with no limit, unlike the charts, and gives bytes in full digits where Groups
// rounds them with Size.
void EveryFormat(std::string &out, const Collection &c) {
    Heading(out, "h2", "formats", "Every format found");
    out += "<table>\n";
    HeaderRow(out, {{"ID", true}, {"Name", false}, {"Media type", false}, {"Files", true}, {"Bytes", true},
                    {"Example", false}});
    out += "<tbody>\n";
    for (const FormatRow &row : c.FormatsByCount()) {
        out += "<tr>";
        Cell(out, std::to_string(row.id), "n");
        Cell(out, row.name);
        Cell(out, row.mediaType);
        Cell(out, Grouped(row.count), "n");
        Cell(out, Grouped(row.bytes), "n");
        Cell(out, row.example, "path");
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

void Listed(std::string &out, const std::string &id, const std::string &title, const char *column,
            const BoundedGroups &groups, const char *emptyText, const char *leftOutWhat) {
    Heading(out, "h2", id, title);
    std::vector<const ListedRow *> rows = groups.Sorted();
    // Rows that were left out still count as findings, so the "nothing found" text needs both to
    // be empty.
    if (rows.empty() && groups.LeftOut() == 0) {
        out += "<p>" + std::string(emptyText) + "</p>\n";
        return;
    }
    out += "<table>\n";
    HeaderRow(out, {{column, false}, {"Files", true}, {"Examples", false}});
    out += "<tbody>\n";
    for (const ListedRow *row : rows) {
        out += "<tr>";
        Cell(out, row->label);
        Cell(out, Grouped(row->count), "n");
        // Written by hand because Cell would escape the line breaks between the paths. Each path
        // is escaped on its own and the breaks go in raw.
        out += "<td class=\"path\">";
        for (size_t i = 0; i < row->examples.paths.size(); ++i) {
            if (i > 0) out += "<br>";
            AppendHtmlText(out, row->examples.paths[i]);
        }
        // Only some example paths are kept for a row; the rest are given as a number.
        if (row->examples.more > 0) out += "<br>and " + Grouped(row->examples.more) + " more";
        out += "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    LeftOutNote(out, groups.LeftOut(), leftOutWhat);
}

}  // namespace

std::string Grouped(uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come make whole groups of three. For
        // 1234567 that is before the 2, with six left, and before the 5, with three left. The test
        // on i stops 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Size(uint64_t bytes) {
    static const char *const kUnits[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    // Below 1000 the count is exact and needs no decimal: "1 byte", "999 bytes".
    if (bytes < kSizeStep) return Grouped(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = double(bytes);
    size_t unit = 0;
    // 1234567 is divided twice, to 1.234567, and prints as "1.2 MB". The second condition keeps
    // the index inside kUnits; the largest 64-bit count ends at about 18.4 EB.
    while (value >= kSizeStep && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        value /= kSizeStep;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

// The order of the calls is the order of the page. Nothing here reads a clock, so the same
// collection and facts give the same page; the time of the run arrives ready-made in madeLine.
std::string RenderReport(const Collection &c, const ReportFacts &facts) {
    const fid::Totals &t = c.Sum();
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>fid collection report</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n";
    Heading(out, "h1", "top", "Collection report");
    out += "<p class=\"made\">" + HtmlText(facts.madeLine) + "</p>\n";
    out += "<p>" + Grouped(t.files) + (t.files == 1 ? " file" : " files") + " under ";
    // Roots are paths from the user and may hold characters such as < or &, hence the escaping.
    for (size_t i = 0; i < facts.roots.size(); ++i) {
        if (i > 0) out += ", ";
        out += "<code>" + HtmlText(facts.roots[i]) + "</code>";
    }
    out += ", identified with the " + HtmlText(facts.catalogue) + " catalogue, text fallback " +
           (facts.textFallback ? "on" : "off") + ".</p>\n";

    TotalsSection(out, c);
    Heading(out, "h2", "by-count", "Formats by number of files");
    Figure(out, "count-chart", "Formats by number of files (top " + std::to_string(kChartBars) + ")",
           FormatBars(c.FormatsByCount(), false));
    Heading(out, "h2", "by-bytes", "Formats by bytes");
    Figure(out, "bytes-chart", "Formats by bytes (top " + std::to_string(kChartBars) + ")",
           FormatBars(c.FormatsByBytes(), true));
    // The grouped sections all get the same totals, so their shares can be compared with one
    // another.
    Groups(out, "catalogues", "By catalogue", "Catalogue", c.Catalogues(), t.files, t.bytes);
    out += "<p class=\"note\">The classic catalogue holds the formats of older programs; files named by it "
           "are the ones most at risk of having no program left to read them. The extended catalogue holds "
           "current formats.</p>\n";
    Groups(out, "families", "By family", "Family", c.Families(), t.files, t.bytes);
    Groups(out, "bases", "How files were identified", "Decided by", c.Bases(), t.files, t.bytes);
    EveryFormat(out, c);
    Listed(out, "mismatches", "Extension mismatches", "Format", c.Mismatches(),
           "No file has an extension that its format does not use.", "formats with mismatches");
    Listed(out, "unidentified", "Unidentified files by extension", "Extension", c.UnidentifiedByExtension(),
           "Every file was identified.", "extensions");
    Listed(out, "errors", "Errors", "Reason", c.Errors(), "No file failed.", "reasons");
    out += "</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace fid
