#include "startupheap.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QObject>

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
#include <array>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace startupheap {

#ifdef KORVANE_RESERVED_HEAP

namespace {

// glibc's own values: what the heap grows by beyond a request, and how much
// free memory at its top it keeps before giving some back.
constexpr int UsualTopPad = 128 * 1024;
constexpr int UsualTrimThreshold = 128 * 1024;
// Just below the size glibc serves by mapping memory of its own, so these
// come from the heap's top and make it grow.
constexpr std::size_t GrowthProbeBytes = 120 * 1024;

char *heapEnd()
{
    return static_cast<char *>(sbrk(0));
}

} // namespace

bool reservesHeap()
{
    return true;
}

bool reserve()
{
    if (mallopt(M_TOP_PAD, int(ReserveBytes)) != 1)
        return false;
    // Make the heap grow now: the first allocation the top cannot hold grows
    // it by that allocation and the reserve.
    char *const start = heapEnd();
    // Volatile: the compiler may otherwise drop an allocation nothing reads.
    std::array<void *volatile, 16> held{};
    std::size_t count = 0;
    while (count < held.size() && heapEnd() == start)
        held[count++] = std::malloc(GrowthProbeBytes);
    while (count > 0)
        std::free(held[--count]);
    char *const end = heapEnd();
    if (end <= start)
        return false;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
    if (first < reinterpret_cast<std::uintptr_t>(end))
        madvise(reinterpret_cast<void *>(first), reinterpret_cast<std::uintptr_t>(end) - first, MADV_HUGEPAGE);
    return true;
}

// Setting either option, here or in reserve(), also stops glibc from raising
// its threshold for blocks it maps on their own as the program frees large
// ones: blocks from 128 KB up are then always mapped on their own.
void settle()
{
    mallopt(M_TOP_PAD, UsualTopPad);
    mallopt(M_TRIM_THRESHOLD, UsualTrimThreshold);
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

void settle() {}

#endif

namespace {

// Waits for the window's first paint, then for the event loop's first wait.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(QObject *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
                connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                    settle();
                    deleteLater();
                }, Qt::SingleShotConnection);
            } else {
                settle();
                deleteLater();
            }
        }
        return false;
    }
};

} // namespace

void settleAfterFirstPaint(QObject *window)
{
    new FirstPaintWatch(window);
}

} // namespace startupheap
