// How the container orders the names of the elements of one storage: the
// shorter name first, names of equal length by their upper-cased code units.
// Lookups by name follow the same order, so "book" finds "Book".
#pragma once

#include <cstddef>
#include <cstdint>

namespace fihost::cfb {

// The upper-case form of one UTF-16 code unit, for the scripts whose case
// pairs lie in the Basic Multilingual Plane at fixed distances.
uint16_t UpperCaseUnit(uint16_t unit);

// Negative, zero or positive as a orders before, with or after b.
int CompareNames(const uint16_t *a, size_t aLength, const uint16_t *b, size_t bLength);

}  // namespace fihost::cfb
