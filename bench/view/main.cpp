// Paint time and peak memory of the image view (ScrollBox1 with Image1) for
// an 1800 x 1800 JPEG in the 738 x 742 box: the fitted view is the
// baseline; the largest zoom (about 9500 pixels wide) and a full repaint
// while dragging at that zoom are measured against it in the same run.
//
//     build/bench/view/viewbench [repeats]     (offscreen by default)

#include "imageview.h"
#include "viewgeometry.h"

#include "processmemory.h"
#include "skypicture.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the picture's paints, so a run that painted nothing shows it.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// "VmHWM" (peak) or "VmRSS" (now) of /proc/self/status, in kB.
// A sky-like picture with detail everywhere, so the JPEG and the scaling
// do real work.
QImage decodedSkyJpeg()
{
    QImage sky = syntheticSkyPicture();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    sky.save(&buffer, "JPEG", 90);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "jpeg").read();
}

// Mean milliseconds of one full repaint of the box.
double paintMs(ImageBox &box, int repeats, const std::function<void(int)> &beforeEach = {})
{
    // Everything the box shows is dirty, as after a move or an expose.
    const auto paintAll = [&box] {
        box.update();
        box.Image1->update();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        box.repaint();
    };
    paintAll(); // warm-up
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeats; ++i) {
        if (beforeEach)
            beforeEach(i);
        paintAll();
    }
    return timer.nsecsElapsed() / 1e6 / repeats;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    ImageBox box;
    box.resize(738, 742);
    box.show();
    // Paints reach the widget only once its window is exposed.
    QElapsedTimer waiting;
    waiting.start();
    while (!(box.windowHandle() && box.windowHandle()->isExposed()) && waiting.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    box.Image1->setPicture(decodedSkyJpeg());
    const QSize boxSize = box.size();
    PaintCounter counter;
    box.Image1->installEventFilter(&counter);

    // Fitted: FitImage, then the picture's shape.
    QRect view = viewgeometry::shapeToPicture(viewgeometry::fitImage(boxSize), QSize(1800, 1800), boxSize);
    box.Image1->setGeometry(view);
    paintMs(box, 1);
    const bool peakReset = resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    const double fitted = paintMs(box, repeats);
    const long fittedPeak = processStatusKb("VmHWM:");
    resetPeakMemory();

    // Largest zoom: wheel steps until the limit stops them.
    for (auto step = viewgeometry::zoomIn(view, boxSize, QRect()); step.changed;
         step = viewgeometry::zoomIn(view, boxSize, QRect()))
        view = step.view;
    box.Image1->setGeometry(view);
    const double zoomed = paintMs(box, repeats);

    // Dragging at that zoom: the picture moves a few pixels before each repaint.
    const double dragging = paintMs(box, repeats, [&](int i) {
        box.Image1->move(box.Image1->pos() + QPoint(i % 2 ? 7 : -5, i % 2 ? -3 : 4));
    });
    const long zoomedPeak = processStatusKb("VmHWM:");

    std::printf("image view, 1800x1800 JPEG in a %dx%d box, %d repaints each\n", boxSize.width(), boxSize.height(),
                repeats);
    std::printf("  fitted %dx%d:        %8.3f ms per paint (baseline)\n", 738, 738, fitted);
    std::printf("  largest zoom %dx%d: %8.3f ms per paint, ratio %.2f (goal <= 1.5)\n", view.width(), view.height(),
                zoomed, zoomed / fitted);
    std::printf("  dragging at that zoom: %8.3f ms per paint, ratio %.2f\n", dragging, dragging / fitted);
    std::printf("  picture paints: %d\n", counter.paints);
    std::printf("  resident before the paints %.1f MB; peak during the fitted paints +%.1f MB,"
                " during the zoomed and dragged ones +%.1f MB (goal < 20)%s\n",
                before / 1024.0, (fittedPeak - before) / 1024.0, (zoomedPeak - before) / 1024.0,
                peakReset ? "" : " [peak not reset: figures include set-up]");
    return 0;
}
