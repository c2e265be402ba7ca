// The collection report: one self-contained HTML page (inline CSS and SVG,
// no script, nothing fetched) that shows what a run found. Apart from its
// one "made" line (date and time taken), the page depends on the run's
// records alone, so two reports of one collection compare with diff.
#pragma once

#include <string>
#include <vector>

#include "collection.h"

namespace fid {

struct ReportFacts {
    std::string madeLine;            // "Made by fid 0.1.0 on 2026-12-25 01:00 UTC in 3.2 s."
    std::vector<std::string> roots;  // the paths given, and the list named by --files-from
    std::string catalogue;           // "extended" or "classic"
    bool textFallback = true;
};

// How many formats the charts show by name; the rest is one bar "other".
inline constexpr size_t kChartBars = 25;

std::string RenderReport(const Collection &collection, const ReportFacts &facts);

// 1234567 -> "1,234,567".
std::string Grouped(uint64_t n);
// 1234567 -> "1.2 MB" (powers of 1000, as file managers show sizes).
std::string Size(uint64_t bytes);

}  // namespace fid
