#include "mosaicgeometry.h"

#include "sexagesimal.h"

#include <algorithm>
#include <cmath>

namespace mosaicgeometry {

namespace {
constexpr double Pi = 3.141592653589793;

struct SinCos
{
    double sin;
    double cos;
};

// Sine and cosine with the quarter turns exact: at 0, 90, 180 and 270
// degrees the frame's corners stay on whole pixels, and a mosaic turned by
// 90 is its unturned self with the axes exchanged, not a crumb off.
SinCos sinCos(double angleDeg)
{
    double a = std::fmod(angleDeg, 360);
    if (a < 0)
        a += 360;
    const int quarter = int(a / 90) % 4;
    const double rest = (a - quarter * 90.0) * Pi / 180;
    const double s = rest == 0 ? 0 : std::sin(rest);
    const double c = rest == 0 ? 1 : std::cos(rest);
    switch (quarter) {
    case 1:
        return {c, -s};
    case 2:
        return {-s, -c};
    case 3:
        return {-c, s};
    default:
        return {s, c};
    }
}

// One panel's step between neighbours: the side less its overlap.
QSizeF step(const MosaicLayout &layout, QSizeF panelSize)
{
    const double keep = 1 - layout.overlapPercent / 100;
    return QSizeF(panelSize.width() * keep, panelSize.height() * keep);
}
} // namespace

MosaicLayout MosaicLayout::normalised() const
{
    MosaicLayout result;
    result.angleDeg = sexagesimal::normalisedAngle(angleDeg);
    result.across = std::clamp(across, MinPanels, MaxPanels);
    result.down = std::clamp(down, MinPanels, MaxPanels);
    result.overlapPercent = std::isfinite(overlapPercent)
                                ? std::clamp(overlapPercent, MinOverlapPercent, MaxOverlapPercent)
                                : MinOverlapPercent;
    return result;
}

QPointF turned(QPointF frameVector, double angleDeg)
{
    // Counter-clockwise as seen, with y downward: the frame's up (0, -1)
    // goes to (-sin a, -cos a).
    const SinCos t = sinCos(angleDeg);
    return QPointF(frameVector.x() * t.cos + frameVector.y() * t.sin,
                   -frameVector.x() * t.sin + frameVector.y() * t.cos);
}

std::vector<Panel> panels(const MosaicLayout &layout, QSizeF panelSize, QPointF centre)
{
    std::vector<Panel> result;
    result.reserve(size_t(std::max(layout.across, 0) * std::max(layout.down, 0)));
    const QSizeF stride = step(layout, panelSize);
    const double halfW = panelSize.width() / 2;
    const double halfH = panelSize.height() / 2;
    const QPointF corner[4] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    // Inside a panel its neighbours' sides run at ±(1/2 - overlap) of its
    // side from its centre: the number goes to the middle of the widest
    // stretch between them and its own sides, the middle one up to a third
    // of overlap, else the one towards its top-left.
    const double overlap = layout.overlapPercent / 100;
    const bool crowded = overlap > 1.0 / 3;
    const QPointF numberShift(crowded && layout.across > 1 ? -halfW * (1 - overlap) : 0,
                              crowded && layout.down > 1 ? -halfH * (1 - overlap) : 0);
    for (int row = 0; row < layout.down; ++row) {
        for (int column = 0; column < layout.across; ++column) {
            // Offsets from the mosaic's middle, symmetric about it: the
            // middle column of an odd count sits on the centre.
            const QPointF offset((column - (layout.across - 1) / 2.0) * stride.width(),
                                 (row - (layout.down - 1) / 2.0) * stride.height());
            Panel panel;
            panel.number = row * layout.across + column + 1;
            panel.column = column;
            panel.row = row;
            panel.centre = centre + turned(offset, layout.angleDeg);
            panel.numberAt = centre + turned(offset + numberShift, layout.angleDeg);
            for (const QPointF &c : corner)
                panel.corners << centre + turned(offset + c, layout.angleDeg);
            result.push_back(std::move(panel));
        }
    }
    return result;
}

QSizeF mosaicSize(const MosaicLayout &layout, QSizeF panelSize)
{
    const QSizeF stride = step(layout, panelSize);
    return QSizeF(panelSize.width() + (layout.across - 1) * stride.width(),
                  panelSize.height() + (layout.down - 1) * stride.height());
}

QPolygonF outline(const MosaicLayout &layout, QSizeF panelSize, QPointF centre)
{
    const QSizeF size = mosaicSize(layout, panelSize);
    const double halfW = size.width() / 2;
    const double halfH = size.height() / 2;
    QPolygonF result;
    for (const QPointF &c : {QPointF(-halfW, -halfH), QPointF(halfW, -halfH), QPointF(halfW, halfH),
                             QPointF(-halfW, halfH)})
        result << centre + turned(c, layout.angleDeg);
    return result;
}

overlaygeometry::FrameSides mosaicField(const MosaicLayout &layout, const overlaygeometry::FrameSides &panel)
{
    const QSizeF size = mosaicSize(layout, QSizeF(panel.across, panel.upDown));
    return {size.width(), size.height()};
}

QString mosaicSizeText(const MosaicLayout &layout, const overlaygeometry::FrameSides &panel, const QLocale &locale)
{
    return overlaygeometry::frameSizeText(mosaicField(layout, panel), locale);
}

double cameraAngleDeg(const MosaicLayout &layout, bool rotated)
{
    return sexagesimal::normalisedAngle(layout.angleDeg + (rotated ? 90 : 0));
}

QPointF centredMosaic(QSize box, QSize frame)
{
    return frameCentre(overlaygeometry::centredFrame(box, frame), frame);
}

QPointF frameCentre(QPoint topLeft, QSize frame)
{
    return QPointF(topLeft.x() + frame.width() / 2.0, topLeft.y() + frame.height() / 2.0);
}

QPointF handlePosition(const MosaicLayout &layout, QSizeF panelSize, QPointF centre, double gap)
{
    const QSizeF size = mosaicSize(layout, panelSize);
    return centre + turned(QPointF(0, -(size.height() / 2 + gap)), layout.angleDeg);
}

bool hitsHandle(QPointF handle, QPointF pointer, double radius)
{
    const QPointF d = pointer - handle;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

double pointerAngleDeg(QPointF centre, QPointF pointer)
{
    const QPointF d = pointer - centre;
    if (d.isNull())
        return 0;
    // (-sin a, -cos a) is the direction at angle a.
    double a = std::atan2(-d.x(), -d.y()) * 180 / Pi;
    if (a < 0)
        a += 360;
    return a >= 360 ? 0 : a;
}

double draggedAngleDeg(double angleAtPress, QPointF centre, QPointF pressPoint, QPointF pointer)
{
    return sexagesimal::normalisedAngle(angleAtPress + pointerAngleDeg(centre, pointer)
                                        - pointerAngleDeg(centre, pressPoint));
}

} // namespace mosaicgeometry
