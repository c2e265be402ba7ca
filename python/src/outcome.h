// What one identification gives back, before it becomes Python objects.
#pragma once

#include <cstdint>

#include "fi/fi.h"

namespace fipy {

// error: 0 when identified; otherwise an errno value, or one of the two
// reasons below, which have no errno of their own.
inline constexpr int kOutOfMemory = -1;
inline constexpr int kNotRegularFile = -2;    // a FIFO, socket or device: never opened

struct Outcome {
    int error = 0;
    uint16_t id = 0;
    FIExplanation why{};
};

}  // namespace fipy
