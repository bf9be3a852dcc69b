// Redraw time and peak memory of a 10 x 10 mosaic (turned panels, their
// numbers and the rotation knob) against the picture area's single camera
// frame, both redrawn at every step of a drag on an offscreen image the
// size of the picture area (738 x 742). Each redraw lays the frames out
// afresh at the dragged centre, as the window does.
//
// Two figures, each in the same run against its own baseline:
//   overlay    the frame layer alone: cleared, then the frames drawn;
//   view       the whole picture area: the fitted 1800 x 1800 picture
//              drawn as the picture control draws it, then the frames
//              (a mosaic covers most of the area, so a drag repaints it).
//
//     build/bench/mosaic/mosaicbench [redraws]     (offscreen by default)

#include "mosaicgeometry.h"
#include "mosaicpainter.h"
#include "overlaygeometry.h"

#include "processmemory.h"
#include "skypicture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <functional>
#include <vector>

namespace {

const QSize ViewSize(738, 742);
const QRect PictureRect(0, 2, 738, 738); // 1800 x 1800 fitted in the box

// The picture control's paint of the whole box.
void drawPicture(QPainter &painter, const QImage &picture)
{
    painter.fillRect(QRect(QPoint(0, 0), ViewSize), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(PictureRect), picture, QRectF(picture.rect()));
}

// The picture area's frame as its paint box draws it, at its dragged place.
void drawSingleFrame(QPainter &painter, QPoint topLeft, QSize frame)
{
    painter.save();
    painter.translate(topLeft);
    painter.setClipRect(QRect(QPoint(0, 0), frame));
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(1, 1), QPoint(frame.width() - 1, frame.height() - 1)));
    painter.restore();
}

// A drag's pointer path: small moves back and forth.
QPoint dragOffset(int step)
{
    return QPoint((step % 40) - 20, ((step * 7) % 30) - 15);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing
{
    double single = 0; // ms per redraw
    double mosaic = 0;
};

// Rounds of `redraws` redraws each of the single frame and the mosaic, in
// alternating blocks of ten so that a change of the machine's load falls
// on both; each round's mean per redraw, and the medians of the rounds.
Timing measure(int rounds, int redraws, const std::function<void(int)> &single,
               const std::function<void(int)> &mosaic)
{
    std::vector<double> singles;
    std::vector<double> mosaics;
    QElapsedTimer timer;
    single(0);
    mosaic(0); // warm-up: caches, laid-out numbers
    for (int round = 0; round < rounds; ++round) {
        qint64 singleNs = 0;
        qint64 mosaicNs = 0;
        for (int block = 0; block < redraws; block += 10) {
            const int end = std::min(redraws, block + 10);
            timer.start();
            for (int i = block; i < end; ++i)
                single(i);
            singleNs += timer.nsecsElapsed();
            timer.start();
            for (int i = block; i < end; ++i)
                mosaic(i);
            mosaicNs += timer.nsecsElapsed();
        }
        singles.push_back(singleNs / 1e6 / redraws);
        mosaics.push_back(mosaicNs / 1e6 / redraws);
    }
    return {median(singles), median(mosaics)};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int redraws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = 15;

    // A 10 x 10 plan on a one-degree survey picture: panels of 5.4 x 3.6
    // arc-minutes (a small sensor behind a long focal length), 20 % overlap,
    // turned by 30 degrees.
    const overlaygeometry::FrameSides sides{5.4, 3.6};
    const QSize frame = *overlaygeometry::frameSize(sides, 2.0, QSize(1800, 1800), PictureRect.size());
    const mosaicgeometry::MosaicLayout layout{30, 10, 10, 20};
    const QPoint frameTopLeft = overlaygeometry::centredFrame(ViewSize, frame);
    const QPointF mosaicCentre = mosaicgeometry::centredMosaic(ViewSize, frame);

    const QImage picture = syntheticSkyPicture();
    QImage view(ViewSize, QImage::Format_ARGB32_Premultiplied);
    QImage layer(ViewSize, QImage::Format_ARGB32_Premultiplied);
    // Touched now, so the peak below is what drawing adds, not the pages of
    // the two images coming in.
    view.fill(Qt::black);
    layer.fill(Qt::transparent);

    const auto mosaicAt = [&](QPainter &painter, int step) {
        const QPointF centre = mosaicCentre + dragOffset(step);
        const QSizeF panel(frame);
        const std::vector<mosaicgeometry::Panel> panels = mosaicgeometry::panels(layout, panel, centre);
        const QPolygonF edge = mosaicgeometry::outline(layout, panel, centre);
        mosaicpainter::drawMosaic(painter, panels, mosaicgeometry::handlePosition(layout, panel, centre),
                                  (edge[0] + edge[1]) / 2);
    };

    const bool peakReset = resetPeakMemory();
    const long before = processStatusKb("VmRSS:");

    const Timing overlay = measure(
        rounds, redraws,
        [&](int step) {
            layer.fill(Qt::transparent);
            QPainter painter(&layer);
            drawSingleFrame(painter, frameTopLeft + dragOffset(step), frame);
        },
        [&](int step) {
            layer.fill(Qt::transparent);
            QPainter painter(&layer);
            mosaicAt(painter, step);
        });
    const Timing whole = measure(
        rounds, redraws,
        [&](int step) {
            QPainter painter(&view);
            drawPicture(painter, picture);
            drawSingleFrame(painter, frameTopLeft + dragOffset(step), frame);
        },
        [&](int step) {
            QPainter painter(&view);
            drawPicture(painter, picture);
            mosaicAt(painter, step);
        });
    const long peak = processStatusKb("VmHWM:");

    std::printf("mosaic redraw while dragging, %dx%d view, frame %dx%d px, 10x10 panels at 30 deg, 20%% overlap;\n"
                "%d rounds of %d redraws, medians\n",
                ViewSize.width(), ViewSize.height(), frame.width(), frame.height(), rounds, redraws);
    std::printf("  overlay alone: single frame %8.4f ms, mosaic %8.4f ms, ratio %.2f\n", overlay.single,
                overlay.mosaic, overlay.mosaic / overlay.single);
    std::printf("  picture area:  single frame %8.4f ms, mosaic %8.4f ms, ratio %.2f (goal <= 1.5)\n", whole.single,
                whole.mosaic, whole.mosaic / whole.single);
    std::printf("  resident before %.1f MB; peak during the redraws +%.1f MB%s\n", before / 1024.0,
                (peak - before) / 1024.0, peakReset ? "" : " [peak not reset: figures include set-up]");
    return 0;
}
