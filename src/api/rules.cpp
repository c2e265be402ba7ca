// Names of the extended rules, for explanations. Each refiner names the
// rules in its own range; the extended table's rules are named where the
// table is.
#include <cstring>

#include "checkers/extended.h"
#include "fi/fi.h"
#include "signature/extended_table.h"
#include "text/text_refine.h"

namespace {

const char *RuleName(uint16_t rule) {
    if (const char *name = FICoreRuleName(rule)) return name;
    if (const char *name = FIZipRuleName(rule)) return name;
    if (const char *name = FIStorageRuleName(rule)) return name;
    if (const char *name = FITextRuleName(rule)) return name;
    return nullptr;
}

}  // namespace

extern "C" int32_t FIGetRuleName(uint16_t rule, char *buffer, uint16_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const char *name = rule != 0 ? RuleName(rule) : nullptr;
    if (name == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    size_t len = std::strlen(name);
    if (len >= size) len = size - 1;
    std::memcpy(buffer, name, len);
    buffer[len] = '\0';
    return int32_t(len);
}
