#pragma once

#include <cstddef>

// The heap the program's start-up grows into. Building the windows grows the
// heap by some 6 MB a few pages at a time, and the first touch of every new
// 4 KB page is a page fault: over a thousand of them, a large share of the
// start-up where a fault is dear (in a virtual machine one costs ~12 µs).
// With glibc on Linux the heap is grown once, by `ReserveBytes`, and that
// stretch is offered to the kernel for transparent huge pages, so the
// start-up touches a few 2 MB pages instead. Elsewhere, and under a
// sanitizer's allocator, nothing is done.
namespace startupheap {

constexpr std::size_t ReserveBytes = std::size_t(8) << 20;

// Whether this build reserves the heap at all.
bool reservesHeap();
// First thing in main(), before the application object allocates. True when
// the heap grew by the reserve.
bool reserve();

} // namespace startupheap
