// Counts heap allocations made by this process, so that benchmarks can
// report allocations per identification.
#pragma once

#include <cstdint>

namespace fibench {
uint64_t Allocations();
}
