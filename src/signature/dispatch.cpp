#include "signature/dispatch.h"

#include <cstring>

#include "signature/extended_table.h"

// Classic checkers are keyed by format IDs (1000 and up); the extended
// table's CHECK names its rule (below 600), so the two never meet.
uint16_t FIRunChecker(uint16_t id, FIReader *reader) {
    const fisig::CheckerRow *row = fisig::FindChecker(id);
    if (row != nullptr) return row->check(reader);
    return FIRunExtendedChecker(id, reader);
}

extern "C" int32_t FIGetCheckerName(uint16_t checkerId, char *buffer, uint16_t size) {
    const fisig::CheckerRow *row = fisig::FindChecker(checkerId);
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    if (row == nullptr) return 0;
    size_t len = std::strlen(row->name);
    if (len >= size) len = size - 1u;
    std::memcpy(buffer, row->name, len);
    buffer[len] = '\0';
    return static_cast<int32_t>(len);
}
