#include "io/cpu_features.h"

#if FI_SCAN_IN_WIDE_LANES
namespace fiscan {
namespace {

// AVX2, with the processor's and the system's support (the latter saves
// the wide registers on a switch of threads).
bool ProcessorHasWideLanes() {
    __builtin_cpu_init();  // this may run before the run time's own initialisers
    return __builtin_cpu_supports("avx2");
}

}  // namespace

bool gWideLanes = ProcessorHasWideLanes();

bool UseWideLanesForTesting(bool wide) {
    bool before = gWideLanes;
    gWideLanes = wide && ProcessorHasWideLanes();
    return before;
}

}  // namespace fiscan
#endif
