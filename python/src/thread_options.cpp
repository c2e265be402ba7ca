// The host's option store, as this module provides it in place of the
// bundled host's.
//
// The library reads its identification flags from "the global option set"
// (UTGetGlobalOptionSet), once per identification and on the thread that
// identifies. A process-wide set would make two Python threads that ask for
// different flags race each other, so here the global set is looked up per
// thread first: FlagsScope installs a set of the calling thread's own for
// the length of one call. Without a scope the process's set applies, as in
// the bundled host, so UTSetGlobalOptionSet keeps its meaning.
#include "thread_options.h"

#include <atomic>
#include <new>
#include <vector>

#include "fi/fi_host.h"

struct UTOptionSet {
    struct Option {
        uint32_t id;
        uint32_t value;
    };
    std::vector<Option> options;
};

namespace {

std::atomic<UTOptionSet *> processSet{nullptr};
constexpr uint32_t kValueSize = sizeof(uint32_t);

// This thread's set, and whether a FlagsScope has it open. It is made on
// the thread's first call and reused by every later one.
struct ThreadSet {
    UTOptionSet set;
    UTOptionSet *active = nullptr;
};
thread_local ThreadSet threadSet;

}  // namespace

namespace fipy {

FlagsScope::FlagsScope(uint32_t flags) : wasActive_(threadSet.active != nullptr) {
    std::vector<UTOptionSet::Option> &options = threadSet.set.options;
    if (options.empty()) options.push_back({FIOPT_IDFLAGS, flags});  // may throw std::bad_alloc
    previousFlags_ = options.front().value;
    options.front().value = flags;
    threadSet.active = &threadSet.set;
}

FlagsScope::~FlagsScope() {
    threadSet.set.options.front().value = previousFlags_;
    if (!wasActive_) threadSet.active = nullptr;
}

}  // namespace fipy

extern "C" UTOptionSet *UTCreateOptionSet(void) { return new (std::nothrow) UTOptionSet; }

extern "C" void UTFreeOptionSet(UTOptionSet *set) {
    UTOptionSet *expected = set;
    processSet.compare_exchange_strong(expected, nullptr);
    delete set;
}

extern "C" IOERR UTSetOption(UTOptionSet *set, uint32_t optionId, uint32_t value) {
    if (set == nullptr) return -1;
    for (auto &option : set->options) {
        if (option.id == optionId) { option.value = value; return 0; }
    }
    try {
        set->options.push_back({optionId, value});
    } catch (...) {
        return -1;
    }
    return 0;
}

extern "C" void UTSetGlobalOptionSet(UTOptionSet *set) { processSet.store(set); }

extern "C" UTOptionSet *UTGetGlobalOptionSet(void) {
    if (threadSet.active != nullptr) return threadSet.active;
    return processSet.load();
}

extern "C" IOERR UTGetOption(UTOptionSet *set, uint32_t optionId, void *value, uint32_t *size) {
    if (set == nullptr || value == nullptr) return -1;
    if (size != nullptr && *size < kValueSize) return -1;
    for (const auto &option : set->options) {
        if (option.id != optionId) continue;
        *static_cast<uint32_t *>(value) = option.value;
        if (size != nullptr) *size = kValueSize;
        return 0;
    }
    return -1;
}
