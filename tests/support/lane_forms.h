// Runs a test's body in each form of the byte scans this machine can run:
// the narrow one (sixteen-byte lanes, or plain loops), then the wide one
// (32-byte lanes) where the processor has it.
#pragma once

#include "io/cpu_features.h"

namespace fitest {

template <class Body>
void InEachLaneForm(Body &&body) {
#if FI_SCAN_IN_WIDE_LANES
    struct Restore {
        bool before;
        ~Restore() { fiscan::UseWideLanesForTesting(before); }
    };
    for (bool wide : {false, true}) {
        Restore restore{fiscan::UseWideLanesForTesting(wide)};
        if (wide && !fiscan::UseWideLanes()) return;  // this processor has no wide form
        body(wide ? "wide lanes" : "narrow lanes");
    }
#else
    body("narrow lanes");
#endif
}

}  // namespace fitest
