#pragma once

#include "mosaicgeometry.h"

#include <QPainter>
#include <QPointF>

#include <optional>
#include <vector>

// Draws the camera frames over the picture, in the frame's red with its
// 2-pixel pen. A frame whose sides run along the screen's axes is drawn on
// whole pixels exactly as the single frame of the picture area is; a turned
// frame is drawn with the same pen, not smoothed either. With more than one
// panel each carries its number (mosaicgeometry::Panel::numberAt), in the
// frame's red with a black outline so it reads on bright nebulae and dark
// sky alike, sized with the panel. The painter's coordinates are the plane
// the panels were laid out on.
namespace mosaicpainter {

QColor frameColour();

// `handle`: where to draw the rotation knob (mosaicgeometry::handlePosition),
// with a line from the middle of the mosaic's up side; none without.
// `seen`: the part of the plane that can be seen; a panel whose number
// would fall outside it has the number moved into the panel's part that is
// seen (none: all of it is).
void drawMosaic(QPainter &painter, const std::vector<mosaicgeometry::Panel> &panels,
                const std::optional<QPointF> &handle = std::nullopt,
                const std::optional<QPointF> &upSideMiddle = std::nullopt,
                const std::optional<QRectF> &seen = std::nullopt);

// The pixel size of a panel's number: a quarter of the panel's shorter side
// on the screen, at most 36; 0 when the panel is too small to carry one
// legibly (under 7 pixels of type).
int numberPixelSize(const mosaicgeometry::Panel &panel);

// Where a panel's number is written, in the panel's part that is seen.
QPointF numberPosition(const mosaicgeometry::Panel &panel, QSizeF textSize, const std::optional<QRectF> &seen);

} // namespace mosaicpainter
