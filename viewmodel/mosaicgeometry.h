#pragma once

#include "overlaygeometry.h"

#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QSizeF>

#include <vector>

// The camera frame at any angle, and mosaics of it, on a plane with x to the
// right and y downward (the screen, or the picture's own pixels).
//
// Angle: the position angle of the camera, in degrees from north through
// east, as capture programs state it. On a north-up, east-left picture east
// lies counter-clockwise of north as the user sees it, so a positive angle
// turns the frame counter-clockwise on the screen: the frame's up side,
// which points north at angle 0, points east (left) at 90. The frame turns
// about the mosaic's centre. "Rotate Camera" still exchanges the two sides
// first (overlaygeometry::frameSides); the angle turns the result.
//
// Panels: `across` columns and `down` rows in the mosaic's own axes (its
// right and its down before the turn), neighbours overlapping by the
// overlap fraction of the panel's side along that axis. They are numbered
// from 1 along the first row from its left, then row by row downward: panel
// 1 is the top-left one, the north-east corner of the mosaic at angle 0.
namespace mosaicgeometry {

constexpr int MinPanels = 1;
constexpr int MaxPanels = 10;
constexpr double MinOverlapPercent = 0;
constexpr double MaxOverlapPercent = 50;
constexpr double MaxAngleDeg = 359.9;

struct MosaicLayout
{
    double angleDeg = 0;       // 0.0 to 359.9, step 0.1
    int across = 1;            // 1 to 10
    int down = 1;              // 1 to 10
    double overlapPercent = 0; // 0 to 50, along both axes

    // The same layout held to the controls' ranges and steps: the angle
    // brought into 0 to 359.9 by tenths, the counts and the overlap clamped.
    MosaicLayout normalised() const;
    bool operator==(const MosaicLayout &) const = default;
};

struct Panel
{
    int number = 0; // 1 to across x down
    int column = 0; // 0 = leftmost in the mosaic's own axes
    int row = 0;    // 0 = top row in the mosaic's own axes
    QPointF centre;
    // The panel's corners: its own top-left, top-right, bottom-right and
    // bottom-left, turned with the mosaic.
    QPolygonF corners;
    // Where its number is written: inside the panel, in the middle of the
    // widest stretch between its own and its neighbours' sides. Up to a
    // third of overlap that is the centre; beyond, the stretch towards its
    // top-left (along the axes that have neighbours).
    QPointF numberAt;
};

// Every panel for a panel of `panelSize` (the frame's width and height on
// this plane, before the turn) with the mosaic centred on `centre`, in
// numbering order.
std::vector<Panel> panels(const MosaicLayout &layout, QSizeF panelSize, QPointF centre);

// The size of the whole mosaic in the panel's units before the turn:
// n panels and n - 1 overlaps along each axis.
QSizeF mosaicSize(const MosaicLayout &layout, QSizeF panelSize);

// The mosaic's outer edge, turned: its top-left, top-right, bottom-right
// and bottom-left corners.
QPolygonF outline(const MosaicLayout &layout, QSizeF panelSize, QPointF centre);

// The sky field the whole mosaic covers, in arc-minutes along its own axes.
overlaygeometry::FrameSides mosaicField(const MosaicLayout &layout, const overlaygeometry::FrameSides &panel);

// The size text of the frame for the whole mosaic: the single frame's text
// for the field it covers ("30.0x20.0 (')"); one panel gives the frame's own text.
QString mosaicSizeText(const MosaicLayout &layout, const overlaygeometry::FrameSides &panel,
                       const QLocale &locale = QLocale());

// The angle of the camera that takes a panel: the position angle, with
// "Rotate Camera" counted as the quarter turn towards east it shows.
double cameraAngleDeg(const MosaicLayout &layout, bool rotated);

// "Center FOV": the centre that puts the frame where the single frame's
// centring puts its top-left, so one unturned panel lies exactly on the
// picture area's rectangle; a mosaic is centred the same way about its own middle.
QPointF centredMosaic(QSize box, QSize frame);

// The mosaic centre of the single frame's rectangle at `topLeft` with the frame's
// size (the frame is dragged by its top-left).
QPointF frameCentre(QPoint topLeft, QSize frame);

// The rotation handle: a knob `gap` screen pixels beyond the middle of the
// mosaic's up side, along its up direction, so it turns with the frame.
constexpr double HandleGap = 24;
constexpr double HandleRadius = 7;
QPointF handlePosition(const MosaicLayout &layout, QSizeF panelSize, QPointF centre, double gap = HandleGap);
bool hitsHandle(QPointF handle, QPointF pointer, double radius = HandleRadius);

// The direction from `centre` to `pointer` in degrees counter-clockwise
// from the screen's up, 0 <= a < 360 (unrounded); 0 for the centre itself.
double pointerAngleDeg(QPointF centre, QPointF pointer);

// The angle while the handle is dragged: the angle at the press turned by
// as much as the pointer has turned about the centre since the press, in
// the control's range and step. Grabbing the knob off its middle does not
// make the frame jump.
double draggedAngleDeg(double angleAtPress, QPointF centre, QPointF pressPoint, QPointF pointer);

// A vector of the frame's own axes (x to its right, y to its down) as the
// turned frame shows it on the plane.
QPointF turned(QPointF frameVector, double angleDeg);

} // namespace mosaicgeometry
