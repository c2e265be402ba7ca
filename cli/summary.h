// --summary: after the run, formats by count, each with a bar, and a last
// line that counts the files by kind of answer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "outcome.h"

namespace fid {

// "136,232": thousands grouped by commas, whatever the locale.
std::string GroupedCount(uint64_t n);

class Summary {
public:
    void Add(const Outcome &outcome);
    // The table, most frequent first (ties by ID), then the totals line:
    // "136,232 files: 96,000 named, 36,040 unidentified, 4,192 text, 0 failed".
    void Print(std::FILE *to) const;
    std::string Text() const;

private:
    struct Row {
        uint64_t count = 0;
        std::string name;
    };
    std::map<uint16_t, Row> rows_;
    uint64_t named_ = 0;          // a format other than these below
    uint64_t unidentified_ = 0;   // 1999
    uint64_t text_ = 0;           // plain text (4022)
    uint64_t failed_ = 0;         // not identified at all
};

}  // namespace fid
