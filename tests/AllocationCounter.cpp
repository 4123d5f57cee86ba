#include "tests/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

// The test binaries replace the C allocator itself, not just operator new: JUCE's HeapBlock and
// most containers reach malloc, calloc, realloc and free directly, and a definition in the
// executable also takes the place of malloc inside every shared library it loads, plug-ins
// included. The replacements forward to glibc's own entry points.
namespace
{
std::atomic<long> heapCallCount{0};
std::atomic<bool> countingEnabled{false};
thread_local bool isCountingThread = false; // plain TLS of the executable: no allocation to reach it

[[maybe_unused]] void countHeapCall() noexcept
{
    if (isCountingThread && countingEnabled.load (std::memory_order_relaxed))
        heapCallCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace testing_support
{
ScopedAllocationCount::ScopedAllocationCount()
{
    heapCallCount.store (0);
    isCountingThread = true;
    countingEnabled.store (true);
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    countingEnabled.store (false);
    isCountingThread = false;
}

long ScopedAllocationCount::count() const
{
    return heapCallCount.load();
}
} // namespace testing_support

#if CORVANE_COUNTS_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;
    void __libc_free (void*) noexcept;

    void* malloc (std::size_t size) noexcept
    {
        countHeapCall();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countHeapCall();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size) noexcept
    {
        countHeapCall();
        return __libc_realloc (memory, size);
    }

    void free (void* memory) noexcept
    {
        // free (nullptr) touches no heap, and the C++ runtime calls it often.
        if (memory != nullptr)
            countHeapCall();
        __libc_free (memory);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        countHeapCall();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        return memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* memory = memalign (alignment, size);
        if (memory == nullptr)
            return ENOMEM;
        *result = memory;
        return 0;
    }
}
#endif
