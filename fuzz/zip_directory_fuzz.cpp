// libFuzzer entry point: a broken invariant is a crash, so it is reported.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!FuzzZipDirectory(data, size)) __builtin_trap();
    return 0;
}
