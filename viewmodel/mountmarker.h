#pragma once

#include "skymapping.h"
#include "skyposition.h"

#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

// Where a telescope mount points, marked on the picture: the sky position
// taken through the picture's mapping to the picture control, which shows
// the whole picture stretched to `displayed`. The inverse of the pointer's
// read-out.
namespace mountmarker {

// The marker's radius in screen pixels.
constexpr int Radius = 20;

// The point in the picture control; nullopt when the picture's plane cannot
// show the position or it falls outside the picture (a marker half off the
// edge still counts, so it does not vanish while the mount leaves).
std::optional<QPointF> markerPoint(const SkyMapping &mapping, const skyposition::SkyPoint &sky, QSize picture,
                                   QSize displayed);

// The square the marker takes around `point`.
QRect markerRect(QPointF point);

} // namespace mountmarker
