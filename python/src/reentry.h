// One identification at a time per thread.
//
// A file object's read() runs Python code in the middle of an
// identification, on the identifying thread; if it called into fid again,
// the inner identification would share the thread's scratch space with the
// outer one. ReentryGuard refuses that with RuntimeError instead.
#pragma once

namespace fipy {

class ReentryGuard {
public:
    ReentryGuard();  // throws std::runtime_error (RuntimeError) when this thread is identifying already
    ~ReentryGuard();
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;
};

}  // namespace fipy
