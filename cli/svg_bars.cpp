/*
 * Draws values as rows of an inline SVG bar chart, appended to a string the caller owns.
 * TopAndOther can first shorten the list; AppendBarChart then finds the largest value and scales
 * each bar against it. Labels and shown values are HTML-escaped on their way in.
 */
#include "svg_bars.h"

#include <algorithm>

#include "html_text.h"

namespace fid {
namespace {

constexpr int kWidth = 760;
constexpr int kLabelWidth = 300;
constexpr int kValueWidth = 110;
// The bars get what the two text columns leave: 760 - 300 - 110 = 350 pixels.
constexpr int kBarArea = kWidth - kLabelWidth - kValueWidth;
constexpr int kRowHeight = 22;
constexpr int kBarHeight = 14;
constexpr int kTextBaseline = 15;
constexpr size_t kMaxLabelCharacters = 44;
constexpr const char *kOtherLabel = "other";

// A label that fits its column: long ones are cut on a character boundary
// and end in an ellipsis; the whole label stays in the bar's tooltip.
std::string FittedLabel(const std::string &label) {
    if (label.size() <= kMaxLabelCharacters) return label;
    // The limit counts bytes, and label[cut] is the first byte dropped. If a two-byte character
    // fills bytes 43 and 44, cut steps back to 43 and the character goes whole.
    size_t cut = kMaxLabelCharacters;
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
    return label.substr(0, cut) + "\xE2\x80\xA6";
}

int BarLength(uint64_t value, uint64_t largest) {
    // Tested first because largest is the divisor. A zero value gets no bar, whereas 1 of 1000
    // comes to 0.35, is truncated to 0 and raised to 1.
    if (largest == 0 || value == 0) return 0;
    // At least one pixel for any value at all, so that a small share shows.
    return std::max(1, int(double(value) / double(largest) * kBarArea));
}

}  // namespace

void AppendBarChart(std::string &out, const std::string &id, const std::string &title, const std::vector<Bar> &bars) {
    uint64_t largest = 0;
    for (const Bar &bar : bars) largest = std::max(largest, bar.value);
    // An empty list still takes one row, so the picture is 22 pixels high, not 0.
    int height = std::max(1, int(bars.size())) * kRowHeight;
    out += "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" + std::to_string(kWidth) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + ' ' +
           std::to_string(height) + "\" aria-labelledby=\"" + id + "-title " + id + "-desc\">\n";
    out += "<title id=\"" + id + "-title\">" + HtmlText(title) + "</title>\n";
    out += "<desc id=\"" + id + "-desc\">";
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0) out += "; ";
        AppendHtmlText(out, bars[i].label);
        out += ": " + HtmlText(bars[i].shown);
    }
    if (bars.empty()) out += "nothing to show";
    out += "</desc>\n";
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar &bar = bars[i];
        int y = int(i) * kRowHeight;
        int length = BarLength(bar.value, largest);
        out += "<g><title>" + HtmlText(bar.label) + ": " + HtmlText(bar.shown) + "</title>";
        out += "<text x=\"" + std::to_string(kLabelWidth - 6) + "\" y=\"" + std::to_string(y + kTextBaseline) +
               "\" text-anchor=\"end\">" + HtmlText(FittedLabel(bar.label)) + "</text>";
        out += "<rect x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(y + (kRowHeight - kBarHeight) / 2) +
               "\" width=\"" + std::to_string(length) + "\" height=\"" + std::to_string(kBarHeight) + "\"/>";
        out += "<text x=\"" + std::to_string(kLabelWidth + length + 6) + "\" y=\"" + std::to_string(y + kTextBaseline) +
               "\">" + HtmlText(bar.shown) + "</text></g>\n";
    }
    out += "</svg>\n";
}

std::vector<Bar> TopAndOther(std::vector<Bar> bars, size_t keep, const std::function<std::string(uint64_t)> &show) {
    // Folding a single bar would save no row: with keep = 10, a list of 11 stays as it is and one
    // of 12 becomes 10 plus "other". The fold goes by position, not by value.
    if (bars.size() <= keep + 1) return bars;
    uint64_t rest = 0;
    for (size_t i = keep; i < bars.size(); ++i) rest += bars[i].value;
    bars.resize(keep);
    bars.push_back(Bar{kOtherLabel, rest, show(rest)});
    return bars;
}

}  // namespace fid
