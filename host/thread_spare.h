// What the host gets and gives back for every file it opens (the file
// object, the source's control block and blocks) costs more at the heap
// than the identification spends on most of what it asks for. A thread keeps
// the memory of the last one of each kind it gave back for the next one it
// gets; memory given back while the thread holds one already, or after the
// thread began to end, goes to the heap. Memory is only memory here: what
// one thread gets may be given back on another, each keeping its own spare.
// Under AddressSanitizer a spare cannot be touched until it is taken again,
// so that what uses an object after it was closed is still caught.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace fihost {

template <typename T>
class ThreadSpare {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the heap's memory must hold a T as it is");

public:
    // Memory for one T: the thread's spare when it holds one, else the
    // heap's; null when there is no memory.
    static void *Take() noexcept {
        void *memory = spare_;
        if (memory == nullptr) return ::operator new(sizeof(T), std::nothrow);
        spare_ = nullptr;
        ASAN_UNPOISON_MEMORY_REGION(memory, sizeof(T));
        return memory;
    }

    static void GiveBack(void *memory) noexcept {
        if (spare_ == nullptr && KeepsSpares()) {
            ASAN_POISON_MEMORY_REGION(memory, sizeof(T));
            spare_ = memory;
            return;
        }
        ::operator delete(memory);
    }

private:
    // Until the thread ends: its spare goes to the heap then, and nothing
    // is kept after.
    struct Release {
        ~Release() {
            if (spare_ != nullptr) ASAN_UNPOISON_MEMORY_REGION(spare_, sizeof(T));
            ::operator delete(spare_);
            spare_ = nullptr;
            ended_ = true;
        }
    };

    static bool KeepsSpares() noexcept {
        if (ended_) return false;
        // The first use on a thread registers the release at its end.
        static thread_local Release release;
        (void)release;
        return true;
    }

    // Plain values, readable until the thread is gone, even while other
    // objects of the thread are being destroyed.
    static inline thread_local void *spare_ = nullptr;
    static inline thread_local bool ended_ = false;
};

// An allocator of one object at a time from the thread's spare, for
// std::allocate_shared: the object and its count in one piece of memory
// that is kept for the next one.
template <typename T>
struct SpareAllocator {
    using value_type = T;

    SpareAllocator() noexcept = default;
    template <typename U>
    SpareAllocator(const SpareAllocator<U> &) noexcept {}

    T *allocate(size_t n) {
        if (n != 1) return std::allocator<T>().allocate(n);
        void *memory = ThreadSpare<T>::Take();
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T *>(memory);
    }

    void deallocate(T *p, size_t n) noexcept {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        ThreadSpare<T>::GiveBack(p);
    }

    template <typename U>
    bool operator==(const SpareAllocator<U> &) const noexcept { return true; }
};

}  // namespace fihost
