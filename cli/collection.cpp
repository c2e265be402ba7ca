/*
 * Tallies outcomes one at a time into running totals, a row per format, three groupings by label
 * and three bounded lists with example paths. Collection::Add is the way in, and it chooses the
 * tallies from the outcome's id, basis and warning, so those must be filled in before the call.
 * The readers sort by descending count or bytes over maps that walk in key order, so the same
 * input gives the same order of rows.
 */
#include "collection.h"

#include <algorithm>
#include <cstring>

#include "explanation.h"
#include "fi/fi.h"

namespace fid {
namespace {

constexpr const char *kFailedLabel = "could not be identified";
constexpr const char *kNoExtension = "(no extension)";

const char *CatalogueLabel(uint16_t id) {
    FIFormatInfo info{};
    if (FIGetFormatInfo(id, &info) == 0) return "unknown";
    return info.catalogue == FI_CATALOGUE_EXTENDED ? "extended" : "classic";
}

const char *FamilyLabel(uint16_t id) {
    FIFormatInfo info{};
    return FIGetFormatInfo(id, &info) != 0 ? info.family : "unknown";
}

// Strictly greater, as a sort comparator must be: equal values compare false both ways, which lets
// the stable sorts keep the map's order for ties.
bool MoreFirst(uint64_t a, uint64_t b) { return a > b; }

std::string LowerCase(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// What decided, in the report's words.
const char *BasisLabel(Basis basis) {
    switch (basis) {
        case Basis::Signature: return "signature";
        case Basis::Checker: return "checker";
        case Basis::Extension: return "extension alone";
        case Basis::Text: return "text heuristic";
        case Basis::Rule: return "extended rule";
        case Basis::Nothing: return "nothing";
        case Basis::Failed: return kFailedLabel;
    }
    return kFailedLabel;
}

}  // namespace

void Examples::Add(const std::string &path) {
    if (paths.size() < kMaxExamples) paths.push_back(path);
    else ++more;
}

void BoundedGroups::Add(const std::string &key, const std::string &label, const std::string &path) {
    auto it = rows_.find(key);
    if (it == rows_.end()) {
        // Only new keys are turned away here; a key that already has a row goes on counting.
        // leftOut_ grows once per refused call, not per distinct key: with 200 rows held, three
        // files of one new key add 3.
        if (rows_.size() >= kMaxRows) {
            ++leftOut_;
            return;
        }
        it = rows_.emplace(key, ListedRow{label, 0, {}}).first;
    }
    ++it->second.count;
    it->second.examples.Add(path);
}

std::vector<const ListedRow *> BoundedGroups::Sorted() const {
    std::vector<const ListedRow *> sorted;
    // The pointers lead into rows_, so they must not outlive this object, and an Add after the
    // call can make their order stale.
    for (const auto &[key, row] : rows_) sorted.push_back(&row);
    // The map walks keys in order, so a stable sort leaves ties by key.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ListedRow *a, const ListedRow *b) { return MoreFirst(a->count, b->count); });
    return sorted;
}

void Collection::Count(std::map<std::string, GroupRow> &groups, const std::string &label, uint64_t bytes) {
    GroupRow &row = groups[label];
    row.label = label;
    ++row.count;
    row.bytes += bytes;
}

void Collection::Add(const Outcome &outcome) {
    ++totals_.files;
    // A failed outcome stops here, with no bytes, format, catalogue or family counted. Hence files
    // is always the sum of failed, unidentified, text and named.
    if (!outcome.identified) {
        ++totals_.failed;
        Count(bases_, kFailedLabel, 0);
        errors_.Add(outcome.error, outcome.error, outcome.path);
        return;
    }
    totals_.bytes += outcome.size;
    if (outcome.id == FI_UNIDENTIFIED) ++totals_.unidentified;
    else if (outcome.id == FI_TEXT) ++totals_.text;
    else ++totals_.named;

    FormatRow &format = formats_[outcome.id];
    // A row fresh from the map has count 0, so the first outcome of an ID supplies the name, media
    // type and example, and later ones only add to the numbers.
    if (format.count++ == 0) {
        format.id = outcome.id;
        format.name = outcome.name;
        format.mediaType = outcome.mediaType;
        format.example = outcome.path;
    }
    format.bytes += outcome.size;

    Count(catalogues_, CatalogueLabel(outcome.id), outcome.size);
    Count(families_, FamilyLabel(outcome.id), outcome.size);
    Count(bases_, BasisLabel(outcome.basis), outcome.size);

    if (outcome.id == FI_UNIDENTIFIED) {
        // Lower-cased so that A.XYZ and b.xyz share the key "xyz" and the label ".xyz"; files
        // without an extension gather under the empty key.
        std::string extension = LowerCase(std::string(ExtensionOf(outcome.path)));
        unidentified_.Add(extension, extension.empty() ? kNoExtension : "." + extension, outcome.path);
    }
    // By text: the same words may stand at different addresses in different objects.
    if (outcome.warning != nullptr && std::strcmp(outcome.warning, kWarningExtensionMismatch) == 0)
        mismatches_.Add(std::to_string(outcome.id), std::string(outcome.name), outcome.path);
}

// measure picks the field to sort by, so that counts and bytes share this code. The rows are
// copies, and sorting them leaves formats_ alone.
std::vector<FormatRow> Collection::FormatsBy(uint64_t FormatRow::*measure) const {
    std::vector<FormatRow> rows;
    for (const auto &[id, row] : formats_) rows.push_back(row);
    // The map walks IDs in order, so a stable sort leaves ties by ID.
    std::stable_sort(rows.begin(), rows.end(),
                     [measure](const FormatRow &a, const FormatRow &b) { return MoreFirst(a.*measure, b.*measure); });
    return rows;
}

std::vector<GroupRow> Collection::Ordered(const std::map<std::string, GroupRow> &groups) {
    std::vector<GroupRow> rows;
    for (const auto &[label, row] : groups) rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GroupRow &a, const GroupRow &b) { return MoreFirst(a.count, b.count); });
    return rows;
}

}  // namespace fid
