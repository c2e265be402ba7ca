// Wraps glibc's allocator entry points; operator new goes through malloc.
#include "alloc_counter.h"

#include <atomic>
#include <cstddef>

// Each replacement adds one to a shared counter, then hands the request to glibc's own function,
// so callers subtract two readings of Allocations() to count a stretch of code.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace {
// Constant-initialized, so a malloc made before any constructor has run is already counted.
std::atomic<uint64_t> allocations{0};
}

extern "C" void *malloc(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

namespace fibench {
uint64_t Allocations() { return allocations.load(std::memory_order_relaxed); }
}  // namespace fibench
