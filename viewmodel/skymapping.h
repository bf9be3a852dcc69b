#pragma once

#include "skyposition.h"

#include <QPointF>

#include <optional>

// One owner for every conversion between a picture's pixels and the sky.
// Picture coordinates are those of the picture itself (QImage's): x to the
// right, y downward, (0, 0) the top-left corner of the top-left pixel, so
// the centre of pixel (i, j) is (i + 0.5, j + 0.5). Sky positions are right
// ascension and declination in degrees, J2000, as the services deliver.
//
// The gnomonic projection of the survey pictures (TanProjection) is one
// mapping; a picture's own FITS world coordinates are another. The window
// works with either through this interface.
class SkyMapping
{
public:
    virtual ~SkyMapping() = default;

    // nullopt where the mapping has no sky position for the point.
    virtual std::optional<skyposition::SkyPoint> pixelToSky(QPointF picture) const = 0;
    // nullopt for a sky position the picture's plane cannot show (on or
    // behind its horizon).
    virtual std::optional<QPointF> skyToPixel(const skyposition::SkyPoint &sky) const = 0;
    // The direction of north at a point, in degrees counter-clockwise on the
    // screen from the picture's up (0 at the centre of a north-up picture;
    // positive when north leans to the left, towards east). nullopt at a pole,
    // where north has no direction.
    virtual std::optional<double> northAngleDeg(QPointF picture) const = 0;
    // True when the positions are only near the truth (a picture whose
    // projection the service does not state); the texts say so.
    virtual bool isApproximate() const = 0;
};
