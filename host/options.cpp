// The option store: sets of (option ID, 32-bit value), the process's global
// set, and the set that stands in for it on one thread.
#include "host/options.h"

#include <atomic>
#include <new>
#include <vector>

#include "fi/fi_host.h"

struct UTOptionSet {
    struct Option {
        uint32_t id;
        uint32_t value;
    };
    // Holds at most one entry per ID, because UTSetOption overwrites a match before it would
    // append.
    std::vector<Option> options;
};

namespace {
// Only the pointer is atomic; the options inside a set have no lock.
std::atomic<UTOptionSet *> globalSet{nullptr};
// Not owned: whoever installs a set here keeps it alive until it is replaced.
thread_local UTOptionSet *threadSet = nullptr;
constexpr uint32_t kValueSize = sizeof(uint32_t);
}  // namespace

extern "C" UTOptionSet *UTCreateOptionSet(void) { return new (std::nothrow) UTOptionSet; }

extern "C" void UTFreeOptionSet(UTOptionSet *set) {
    UTOptionSet *expected = set;
    // Clears the global pointer only if it still holds this set; the exchange overwrites expected
    // on a mismatch, hence the copy.
    globalSet.compare_exchange_strong(expected, nullptr);  // never leave the global set dangling
    delete set;
}

extern "C" IOERR UTSetOption(UTOptionSet *set, uint32_t optionId, uint32_t value) {
    if (set == nullptr) return -1;
    for (auto &option : set->options) {
        if (option.id == optionId) { option.value = value; return 0; }
    }
    // Growing the vector can throw; the failure becomes -1 and the set stays as it was.
    try {
        set->options.push_back({optionId, value});
    } catch (...) {
        return -1;
    }
    return 0;
}

extern "C" void UTSetGlobalOptionSet(UTOptionSet *set) { globalSet.store(set); }

extern "C" UTOptionSet *UTGetGlobalOptionSet(void) {
    // Replaces the global set whole: an option missing here is not looked up there.
    if (threadSet != nullptr) return threadSet;
    return globalSet.load();
}

// Handing back the previous set lets a caller restore it afterwards, so uses can nest.
UTOptionSet *fihost::SetThreadOptionSet(UTOptionSet *set) {
    UTOptionSet *previous = threadSet;
    threadSet = set;
    return previous;
}

extern "C" IOERR UTGetOption(UTOptionSet *set, uint32_t optionId, void *value, uint32_t *size) {
    if (set == nullptr || value == nullptr) return -1;
    // Capacity is checked before anything is written, so a failed call leaves value and size
    // untouched.
    if (size != nullptr && *size < kValueSize) return -1;
    for (const auto &option : set->options) {
        if (option.id != optionId) continue;
        *static_cast<uint32_t *>(value) = option.value;
        if (size != nullptr) *size = kValueSize;
        return 0;
    }
    return -1;
}
