#include "host/compound/names.h"

namespace fihost::cfb {
namespace {

constexpr uint16_t kCaseDistance = 0x20;           // ASCII, Latin-1, Greek, most of Cyrillic
constexpr uint16_t kCyrillicExtraDistance = 0x50;  // U+0450..U+045F pair with U+0400..U+040F
constexpr uint16_t kLatin1Division = 0xF7;         // the one non-letter among Latin-1's lower case
constexpr uint16_t kLatinSmallYDiaeresis = 0xFF;
constexpr uint16_t kLatinCapitalYDiaeresis = 0x178;
constexpr uint16_t kGreekFinalSigma = 0x3C2;
constexpr uint16_t kGreekCapitalSigma = 0x3A3;

bool InRange(uint16_t unit, uint16_t lo, uint16_t hi) { return unit >= lo && unit <= hi; }

// Latin Extended-A mostly alternates capital and small letters; the
// stretches where the capital is at an odd place are the exceptions.
bool IsSmallInLatinExtendedA(uint16_t unit) {
    if (InRange(unit, 0x139, 0x148) || InRange(unit, 0x179, 0x17E)) return unit % 2 == 0;
    if (unit == 0x131 || unit == 0x138 || unit == 0x149 || unit == 0x17F) return false;  // no simple pair
    return InRange(unit, 0x100, 0x17F) && unit % 2 == 1;
}

}  // namespace

uint16_t UpperCaseUnit(uint16_t unit) {
    if (InRange(unit, 'a', 'z')) return unit - kCaseDistance;
    if (InRange(unit, 0xE0, 0xFE) && unit != kLatin1Division) return unit - kCaseDistance;
    if (unit == kLatinSmallYDiaeresis) return kLatinCapitalYDiaeresis;
    if (IsSmallInLatinExtendedA(unit)) return unit - 1;
    if (unit == kGreekFinalSigma) return kGreekCapitalSigma;
    if (InRange(unit, 0x3B1, 0x3CB)) return unit - kCaseDistance;
    if (InRange(unit, 0x430, 0x44F)) return unit - kCaseDistance;
    if (InRange(unit, 0x450, 0x45F)) return unit - kCyrillicExtraDistance;
    return unit;
}

int CompareNames(const uint16_t *a, size_t aLength, const uint16_t *b, size_t bLength) {
    if (aLength != bLength) return aLength < bLength ? -1 : 1;
    for (size_t i = 0; i < aLength; ++i) {
        uint16_t ua = UpperCaseUnit(a[i]), ub = UpperCaseUnit(b[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    return 0;
}

}  // namespace fihost::cfb
