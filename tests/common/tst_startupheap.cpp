#include "startupheap.h"

#include <QFile>
#include <QWidget>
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
    void heapSettlesOnceTheWindowPaintedAndTheLoopWaits();

private:
    std::uintptr_t m_reservedEnd = 0;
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

// Frees an allocation large enough that glibc then trims the heap's top,
// and tells whether the heap now ends below `end`.
bool largeFreeShrinksHeapBelow(std::uintptr_t end)
{
    void *volatile block = std::malloc(100 * 1024); // volatile: kept by the compiler
    std::free(block);
    return heapEnd() < end;
}

} // namespace

void TestStartupHeap::reserveGrowsTheHeapInHugePages()
{
    if (!startupheap::reservesHeap())
        QSKIP("this build's allocator keeps its heap its own way");
    QVERIFY(startupheap::reserve());
    m_reservedEnd = heapEnd();
    QVERIFY(mallinfo2().keepcost >= startupheap::ReserveBytes); // free at the heap's top
    const QByteArray flags = mappingFlags(m_reservedEnd - 1);
    QVERIFY2(flags.split(' ').contains("hg"), flags.constData());
    // Held while the start-up runs: a large free gives nothing back.
    QVERIFY(!largeFreeShrinksHeapBelow(m_reservedEnd));
}

void TestStartupHeap::heapSettlesOnceTheWindowPaintedAndTheLoopWaits()
{
    if (!startupheap::reservesHeap())
        QSKIP("this build's allocator keeps its heap its own way");
    QVERIFY(m_reservedEnd != 0);
    QWidget window;
    window.resize(200, 100);
    startupheap::settleAfterFirstPaint(&window);
    QCoreApplication::processEvents();
    QVERIFY(!largeFreeShrinksHeapBelow(m_reservedEnd)); // not painted yet
    window.show();
    // Settling waits for the event loop to wait, which only a running loop
    // does (processing events on a timeout never waits).
    QEventLoop loop;
    bool shrank = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        shrank = largeFreeShrinksHeapBelow(m_reservedEnd);
        if (shrank)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(shrank);
}

QTEST_MAIN(TestStartupHeap)
#include "tst_startupheap.moc"
