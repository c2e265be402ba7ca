// A horizontal bar chart drawn as inline SVG: one labelled bar per row with
// its value written beside it, and a title and description that screen
// readers announce in place of the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fid {

struct Bar {
    std::string label;   // any bytes; escaped when drawn
    uint64_t value = 0;
    std::string shown;   // the value as written beside the bar ("1,204", "3.2 MB")
};

// Appends <svg> for the bars, largest first as given. id must be unique in
// the page; it names the title and description that label the picture.
void AppendBarChart(std::string &out, const std::string &id, const std::string &title, const std::vector<Bar> &bars);

// Keeps the first `keep` bars and folds the rest into one bar "other".
// The sum of the folded values is written by show.
std::vector<Bar> TopAndOther(std::vector<Bar> bars, size_t keep, const std::function<std::string(uint64_t)> &show);

}  // namespace fid
