/*
 * Counts outcomes by format id and prints them as a table with bars, the most frequent first,
 * above a closing line of totals. Add is called for each outcome and updates one of four counters
 * and, unless the file failed, the row of its id. Text sorts and formats what has gathered without
 * changing it, and Print writes that text out.
 */
#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace fid {
namespace {

constexpr size_t kBarWidth = 40;
constexpr double kPercent = 100.0;
constexpr size_t kGroupDigits = 3;
constexpr const char *kUnnamed = "unnamed format";

// A bar proportional to count, at least one mark for any share that shows
// as more than 0.0%; none for one that rounds to 0.0%.
std::string Bar(uint64_t count, uint64_t largest, double share) {
    if (largest == 0 || share < 0.05) return {};
    // Rounds up. With a largest count of 100, a count of 50 gets 20 marks and a count of 1 gets 1.
    size_t marks = size_t((count * kBarWidth + largest - 1) / largest);
    return std::string(std::min(std::max<size_t>(marks, 1), kBarWidth), '#');
}

std::string Counted(uint64_t n, const char *one, const char *many) {
    return GroupedCount(n) + " " + (n == 1 ? one : many);
}

// Plain text, whatever charset the extended rules found for it; other
// formats that are text (HTML, XML, ...) have names and count as named.
bool IsPlainText(const Outcome &outcome) { return outcome.id == FI_TEXT; }

}  // namespace

std::string GroupedCount(uint64_t n) {
    std::string digits = std::to_string(n);
    // 12345 becomes "12,345": the comma falls where three digits remain.
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % kGroupDigits == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void Summary::Add(const Outcome &outcome) {
    // Failures get no row but do count in the total, so the shares of the rows can add up to less
    // than 100%.
    if (!outcome.identified) { ++failed_; return; }
    if (outcome.id == FI_UNIDENTIFIED) ++unidentified_;
    else if (IsPlainText(outcome)) ++text_;
    else ++named_;
    Row &row = rows_[outcome.id];
    // The first outcome with an id sets the row's name; later ones only raise the count.
    if (row.count++ == 0) row.name = outcome.name;
}

std::string Summary::Text() const {
    std::vector<std::pair<uint16_t, const Row *>> sorted;
    for (const auto &[id, row] : rows_) sorted.emplace_back(id, &row);
    // Formats with equal counts keep the order in which rows_ gave them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.second->count > b.second->count; });
    // The first row after sorting has the largest count, which gets the full bar width.
    uint64_t largest = sorted.empty() ? 0 : sorted.front().second->count;
    uint64_t total = named_ + unidentified_ + text_ + failed_;
    std::string out;
    for (const auto &[id, row] : sorted) {
        double share = total == 0 ? 0 : kPercent * double(row->count) / double(total);
        char line[512];
        std::snprintf(line, sizeof line, "%10s %5.1f%% %-*s %s (%u)\n", GroupedCount(row->count).c_str(), share,
                      int(kBarWidth), Bar(row->count, largest, share).c_str(),
                      row->name.empty() ? kUnnamed : row->name.c_str(), unsigned(id));
        out += line;
    }
    out += Counted(total, "file", "files") + ": " + GroupedCount(named_) + " named, " + GroupedCount(unidentified_) +
           " unidentified, " + GroupedCount(text_) + " text, " + GroupedCount(failed_) + " failed\n";
    return out;
}

void Summary::Print(std::FILE *to) const {
    std::string text = Text();
    std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace fid
