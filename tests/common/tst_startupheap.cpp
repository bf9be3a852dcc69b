#include "startupheap.h"

#include <QFile>
#include <QtTest>

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <unistd.h>

class TestStartupHeap : public QObject
{
    Q_OBJECT

private slots:
    void reserveGrowsTheHeapInHugePages();
    void largeBlocksStillComeFromTheHeapOnceOneWasFreed();
};

namespace {

std::uintptr_t heapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// The flags of the mapping that holds `address`, as /proc/self/smaps lists them.
QByteArray mappingFlags(std::uintptr_t address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        // A mapping's line starts with its range in lower-case hex; its
        // fields' lines with a capitalised name.
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        const bool rangeLine = !line.isEmpty() && (std::isdigit(uchar(line[0])) || (line[0] >= 'a' && line[0] <= 'f'));
        if (rangeLine && dash > 0 && space > dash) {
            bool ok = false;
            const std::uintptr_t from = line.left(dash).toULongLong(&ok, 16);
            const std::uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            inside = ok && from <= address && address < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).trimmed();
        }
    }
    return {};
}

} // namespace

void TestStartupHeap::reserveGrowsTheHeapInHugePages()
{
    if (!startupheap::reservesHeap())
        QSKIP("this build's allocator keeps its heap its own way");
    QVERIFY(startupheap::reserve());
    const std::uintptr_t reservedEnd = heapEnd();
    QVERIFY(mallinfo2().keepcost >= startupheap::ReserveBytes); // free at the heap's top
    // Offered for huge pages, where the kernel has them at all.
    if (QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"))) {
        const QByteArray flags = mappingFlags(reservedEnd - 1);
        QVERIFY2(flags.split(' ').contains("hg"), flags.constData());
    }
    // Kept for the start-up: a large free gives nothing back.
    void *volatile block = std::malloc(100 * 1024); // volatile: kept by the compiler
    std::free(block);
    QCOMPARE(heapEnd(), reservedEnd);
}

// A picture decoded, freed and decoded again reuses heap memory, as glibc
// does by itself: the reserve must not have fixed its threshold for blocks
// mapped on their own (each picture would then fault in fresh pages).
void TestStartupHeap::largeBlocksStillComeFromTheHeapOnceOneWasFreed()
{
    if (!startupheap::reservesHeap())
        QSKIP("this build's allocator keeps its heap its own way");
    const std::size_t pictureBytes = std::size_t(13) << 20; // 1800 x 1800, 32 bits a pixel
    void *volatile first = std::malloc(pictureBytes);
    std::free(first);
    void *volatile second = std::malloc(pictureBytes);
    const auto address = reinterpret_cast<std::uintptr_t>(second);
    const bool inHeap = address < heapEnd() && address + pictureBytes <= heapEnd();
    std::free(second);
    QVERIFY(inHeap);
}

QTEST_MAIN(TestStartupHeap)
#include "tst_startupheap.moc"
