// The refinements that may change a classic answer in extended mode, each
// with the rules that make it and the classic answers it applies to. The
// tests over classic fixtures and over the extended corpus both hold every
// changed answer to this one table.
#pragma once

#include <cstdint>
#include <string>

namespace fitest {

// A classic answer and its explanation.
struct Recorded {
    std::string path;  // relative to the source tree
    uint32_t flags;
    uint16_t id, decidedBy, entry, checker, entriesRun;
};

struct Refinement {
    const char *what;
    uint16_t firstRule, lastRule;
    bool (*applies)(const Recorded &classic, uint16_t extendedId);
};

// The refinement that allows rule to turn the classic answer into
// extendedId; nullptr when none does.
const Refinement *AllowedBy(uint16_t rule, const Recorded &classic, uint16_t extendedId);

}  // namespace fitest
