#include "summary.h"

#include <algorithm>
#include <vector>

namespace fid {
namespace {

constexpr size_t kBarWidth = 40;
constexpr double kPercent = 100.0;

// A bar proportional to count, at least one mark for any count at all.
std::string Bar(uint64_t count, uint64_t largest) {
    size_t marks = largest == 0 ? 0 : size_t((count * kBarWidth + largest - 1) / largest);
    return std::string(std::min(marks, kBarWidth), '#');
}

}  // namespace

void Summary::Add(const Outcome &outcome) {
    if (!outcome.identified) { ++failed_; return; }
    Row &row = rows_[outcome.id];
    if (row.count++ == 0) row.name = outcome.name;
}

void Summary::Print(std::FILE *to) const {
    std::vector<std::pair<uint16_t, const Row *>> sorted;
    uint64_t identified = 0;
    for (const auto &[id, row] : rows_) {
        sorted.emplace_back(id, &row);
        identified += row.count;
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.second->count > b.second->count; });
    uint64_t largest = sorted.empty() ? 0 : sorted.front().second->count;
    uint64_t total = identified + failed_;
    for (const auto &[id, row] : sorted) {
        double share = total == 0 ? 0 : kPercent * double(row->count) / double(total);
        std::fprintf(to, "%10llu %5.1f%% %-*s %s (%u)\n", static_cast<unsigned long long>(row->count), share,
                     int(kBarWidth), Bar(row->count, largest).c_str(), row->name.empty() ? "unnamed format" : row->name.c_str(), unsigned(id));
    }
    std::fprintf(to, "%10llu files, %llu identified, %llu could not be\n", static_cast<unsigned long long>(total),
                 static_cast<unsigned long long>(identified), static_cast<unsigned long long>(failed_));
}

}  // namespace fid
