#include "signature/dispatch.h"

#include <cstring>

uint16_t FIRunChecker(uint16_t id, FIReader *reader) {
    const fisig::CheckerRow *row = fisig::FindChecker(id);
    return row != nullptr ? row->check(reader) : 0;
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
