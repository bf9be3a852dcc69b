#pragma once

#include <cstddef>

class QObject;

// The heap the program's start-up grows into. Building the windows grows the
// heap by some 6 MB a few pages at a time, and the first touch of every new
// 4 KB page is a page fault: over a thousand of them, a large share of the
// start-up where a fault is dear (in a virtual machine one costs ~12 µs).
// With glibc on Linux the heap is grown once, by `ReserveBytes`, and that
// stretch is offered to the kernel for transparent huge pages, so the
// start-up touches a few 2 MB pages instead. Once the main window has painted
// the heap grows and gives memory back in small steps again. Elsewhere, and
// under a sanitizer's allocator, every call does nothing.
namespace startupheap {

constexpr std::size_t ReserveBytes = std::size_t(8) << 20;

// Whether this build reserves the heap at all.
bool reservesHeap();
// First thing in main(), before the application object allocates. True when
// the heap grew by the reserve.
bool reserve();
// The heap's usual growth and trimming again.
void settle();
// settle() once `window` has painted and the event loop then waits for
// input: the start-up is over. Needs the application object.
void settleAfterFirstPaint(QObject *window);

} // namespace startupheap
