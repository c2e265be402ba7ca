// What an extended rule makes of a file: the ID it answers (extended, or the
// classic ID where the format is a classic one), the rule that decided, and
// the character encoding of a text answer. id 0 keeps the classic answer.
#pragma once

#include <cstdint>

struct FIRefinement {
    uint16_t id = 0;
    uint16_t rule = 0;     // FI rule number (FIGetRuleName); 0 when none
    uint16_t charset = 0;  // FI_CHARSET_...; FI_CHARSET_NONE unless text
};
