// Identification flags per call, on the calling thread.
//
// The library reads its identification flags from "the global option set"
// (UTGetGlobalOptionSet), once per identification and on the thread that
// identifies. A process-wide set would make two Python threads that ask for
// different flags race each other, so a FlagsScope puts a set of the calling
// thread's own in the global set's place on that thread alone, through the
// bundled host's option store (fihost::SetThreadOptionSet). Without a scope
// the process's set applies, so UTSetGlobalOptionSet keeps its meaning.
#include "thread_options.h"

#include <memory>
#include <new>

#include "fi/fi_host.h"
#include "host/options.h"

namespace {

struct FreeOptionSet {
    void operator()(UTOptionSet *set) const { UTFreeOptionSet(set); }
};

// This thread's set, made on its first call and reused by every later one.
thread_local std::unique_ptr<UTOptionSet, FreeOptionSet> threadSet;

UTOptionSet &ThisThreadsSet() {
    if (!threadSet) {
        threadSet.reset(UTCreateOptionSet());
        if (!threadSet || UTSetOption(threadSet.get(), FIOPT_IDFLAGS, 0) != 0) {
            threadSet.reset();
            throw std::bad_alloc();
        }
    }
    return *threadSet;
}

uint32_t FlagsOf(UTOptionSet &set) {
    uint32_t value = 0;
    uint32_t size = sizeof value;
    UTGetOption(&set, FIOPT_IDFLAGS, &value, &size);
    return value;
}

}  // namespace

namespace fipy {

FlagsScope::FlagsScope(uint32_t flags) {
    UTOptionSet &set = ThisThreadsSet();  // may throw std::bad_alloc
    previousFlags_ = FlagsOf(set);
    UTSetOption(&set, FIOPT_IDFLAGS, flags);  // the option exists: no allocation
    previousSet_ = fihost::SetThreadOptionSet(&set);
}

FlagsScope::~FlagsScope() {
    UTSetOption(threadSet.get(), FIOPT_IDFLAGS, previousFlags_);
    fihost::SetThreadOptionSet(previousSet_);
}

}  // namespace fipy
