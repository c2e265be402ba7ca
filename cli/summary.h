// --summary: after the run, formats by count, each with a bar.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "outcome.h"

namespace fid {

class Summary {
public:
    void Add(const Outcome &outcome);
    // The table, most frequent first (ties by ID), then the totals.
    void Print(std::FILE *to) const;

private:
    struct Row {
        uint64_t count = 0;
        std::string name;
    };
    std::map<uint16_t, Row> rows_;
    uint64_t failed_ = 0;
};

}  // namespace fid
