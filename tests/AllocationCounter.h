#pragma once

// Sanitizers bring their own allocator and must stay the only one that replaces malloc.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CORVANE_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef CORVANE_COUNTS_ALLOCATIONS
#define CORVANE_COUNTS_ALLOCATIONS 1
#endif

namespace testing_support
{
/** Counts the heap calls (malloc, calloc, realloc, the aligned forms, free, and every new and
    delete, which end in them) made while alive on the thread that created it, the audio thread of a
    test, including those made inside plug-in binaries the process has loaded. Other threads (a
    plug-in's own message thread) are not counted. One at a time. */
class ScopedAllocationCount
{
public:
    /** False in sanitizer builds, where the count stays 0: tests that rely on it should skip. */
    static constexpr bool isAvailable() { return CORVANE_COUNTS_ALLOCATIONS != 0; }

    /** Starts counting from zero. */
    ScopedAllocationCount();
    /** Stops counting. */
    ~ScopedAllocationCount();
    /** Number of heap calls made since construction. */
    long count() const;
};
} // namespace testing_support
