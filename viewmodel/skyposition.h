#pragma once

#include "currentimage.h"

#include <QLocale>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

// The sky position under the pointer: a flat, linear mapping around the
// picture centre (north up, east left) with the right-ascension offset
// widened by 1 / cos(centre declination). No map projection.
namespace skyposition {

struct SkyPoint
{
    double raDeg = 0;  // 0 to 360
    double decDeg = 0; // -90 to 90

    bool operator==(const SkyPoint &) const = default;
};

// `pointer` in the picture control's coordinates, `displayed` its size.
// Beyond a pole the declination folds back (the right ascension is not
// turned). With the centre at a pole the right ascension under every point
// is the centre's: east and west have no width there. nullopt when the
// picture has no sky coordinates or the control has no size.
std::optional<SkyPoint> pointerSky(const CurrentImageData &image, QSize displayed, QPointF pointer);

// Status panel 3: "Pointer RA/Dec. 5.575 / +22.017 738", the right ascension
// in hours, the last number the displayed width.
QString pointerText(const SkyPoint &point, int displayedWidth, const QLocale &locale = QLocale());

// Status panel 3 over a picture whose sky positions are exact (its own world
// coordinates, or the projection the user asked for): "Pointer RA/Dec.
// 05:34:31.9 / +22:00:52 738", to a tenth of a second of time and a whole
// arc-second, as observers type them (a thousandth of an hour is 54").
QString exactPointerText(const SkyPoint &point, int displayedWidth);

} // namespace skyposition
