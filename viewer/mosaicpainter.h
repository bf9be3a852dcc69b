#pragma once

#include "mosaicgeometry.h"

#include <QPainter>
#include <QPointF>

#include <optional>
#include <vector>

// Draws the camera frames over the picture, in the frame's red with its
// 2-pixel pen. A frame whose sides run along the screen's axes is drawn on
// whole pixels exactly as the single frame of the picture area is; a turned
// frame is drawn with the same pen, not smoothed either. With more than one panel each carries its
// number at its centre. The painter's coordinates are the plane the panels
// were laid out on.
namespace mosaicpainter {

QColor frameColour();

// `handle`: where to draw the rotation knob (mosaicgeometry::handlePosition),
// with a line from the middle of the mosaic's up side; none without.
void drawMosaic(QPainter &painter, const std::vector<mosaicgeometry::Panel> &panels,
                const std::optional<QPointF> &handle = std::nullopt,
                const std::optional<QPointF> &upSideMiddle = std::nullopt);

} // namespace mosaicpainter
