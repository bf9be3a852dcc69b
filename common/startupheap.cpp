#include "startupheap.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define KORVANE_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVANE_SANITIZED_HEAP 1
#endif

#if defined(__linux__) && defined(__GLIBC__) && !defined(KORVANE_SANITIZED_HEAP)
#define KORVANE_RESERVED_HEAP 1
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace startupheap {

#ifdef KORVANE_RESERVED_HEAP

bool reservesHeap()
{
    return true;
}

// glibc maps a block of 128 KB or more on its own, until the program frees
// such a block: its threshold then rises to that block's size, and the heap
// keeps up to twice that free at its top before giving memory back. Freeing
// one mapped block a little larger than the reserve raises it so, as the
// first picture the program frees would; the reserve then comes from the
// heap, which grows by it in one step and keeps it once it is freed. No
// allocator option is set: those would stop glibc from raising the threshold
// further for larger pictures (every picture decoded would then fault in
// fresh pages).
bool reserve()
{
    // Volatile: the compiler may otherwise drop an allocation nothing reads.
    void *volatile raiser = std::malloc(ReserveBytes + (std::size_t(64) << 10));
    std::free(raiser);
    char *const start = static_cast<char *>(sbrk(0));
    void *volatile reserved = std::malloc(ReserveBytes);
    char *const end = static_cast<char *>(sbrk(0));
    const bool grown = reserved && std::size_t(end - start) >= ReserveBytes;
    if (grown) {
        // Nothing in the new stretch but its two ends has been touched yet.
        const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
        madvise(reinterpret_cast<void *>(first), reinterpret_cast<std::uintptr_t>(end) - first, MADV_HUGEPAGE);
    }
    std::free(reserved);
    return grown;
}

#else

bool reservesHeap()
{
    return false;
}

bool reserve()
{
    return false;
}

#endif

} // namespace startupheap
