// A collection profile: what a run found, gathered outcome by outcome from
// the same records that the output formats and --summary are given, for the
// HTML report. Every list it keeps is bounded, so that a run over millions
// of files keeps a small profile: at most kMaxRows rows per grouping and
// kMaxExamples example paths per row; what is left out is counted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "outcome.h"

namespace fid {

inline constexpr size_t kMaxRows = 200;
inline constexpr size_t kMaxExamples = 5;

// Paths that illustrate a row: the first few in input order, and how many
// more there were.
struct Examples {
    std::vector<std::string> paths;
    uint64_t more = 0;
    void Add(const std::string &path);
};

struct FormatRow {
    uint16_t id = 0;
    std::string name;
    std::string mediaType;
    uint64_t count = 0;
    uint64_t bytes = 0;
    std::string example;       // the first path of this format
};

struct GroupRow {              // a catalogue, a family or a basis
    std::string label;
    uint64_t count = 0;
    uint64_t bytes = 0;
};

struct ListedRow {             // mismatches per format, unidentified per extension, errors per reason
    std::string label;
    uint64_t count = 0;
    Examples examples;
};

// A grouping of listed rows by key, bounded: keys past kMaxRows are folded
// into one count of what was left out.
class BoundedGroups {
public:
    void Add(const std::string &key, const std::string &label, const std::string &path);
    // Most frequent first, ties by key.
    std::vector<const ListedRow *> Sorted() const;
    uint64_t LeftOut() const { return leftOut_; }

private:
    std::map<std::string, ListedRow> rows_;
    uint64_t leftOut_ = 0;
};

struct Totals {
    uint64_t files = 0;
    uint64_t bytes = 0;
    uint64_t named = 0;
    uint64_t unidentified = 0;
    uint64_t text = 0;
    uint64_t failed = 0;
};

class Collection {
public:
    void Add(const Outcome &outcome);

    const Totals &Sum() const { return totals_; }
    // Formats by file count, most first (ties by ID).
    std::vector<FormatRow> FormatsByCount() const { return FormatsBy(&FormatRow::count); }
    // Formats by bytes, most first (ties by ID).
    std::vector<FormatRow> FormatsByBytes() const { return FormatsBy(&FormatRow::bytes); }
    std::vector<GroupRow> Catalogues() const { return Ordered(catalogues_); }
    std::vector<GroupRow> Families() const { return Ordered(families_); }
    std::vector<GroupRow> Bases() const { return Ordered(bases_); }
    const BoundedGroups &Mismatches() const { return mismatches_; }
    const BoundedGroups &UnidentifiedByExtension() const { return unidentified_; }
    const BoundedGroups &Errors() const { return errors_; }

private:
    std::vector<FormatRow> FormatsBy(uint64_t FormatRow::*measure) const;
    static std::vector<GroupRow> Ordered(const std::map<std::string, GroupRow> &groups);
    static void Count(std::map<std::string, GroupRow> &groups, const std::string &label, uint64_t bytes);

    Totals totals_;
    std::map<uint16_t, FormatRow> formats_;
    std::map<std::string, GroupRow> catalogues_;
    std::map<std::string, GroupRow> families_;
    std::map<std::string, GroupRow> bases_;
    BoundedGroups mismatches_;
    BoundedGroups unidentified_;
    BoundedGroups errors_;
};

}  // namespace fid
