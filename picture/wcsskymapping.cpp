#include "wcsskymapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

WcsSkyMapping::WcsSkyMapping(PictureWcs wcs)
    : m_wcs(std::move(wcs))
{
}

std::optional<skyposition::SkyPoint> WcsSkyMapping::pixelToSky(QPointF picture) const
{
    const auto sky = m_wcs.pixelToSky(picture);
    if (!sky)
        return std::nullopt;
    return skyposition::SkyPoint{sky->raDeg, sky->decDeg};
}

std::optional<QPointF> WcsSkyMapping::skyToPixel(const skyposition::SkyPoint &sky) const
{
    return m_wcs.skyToPixel(SkyPoint{sky.raDeg, sky.decDeg});
}

std::optional<double> WcsSkyMapping::northAngleDeg(QPointF picture) const
{
    const auto here = m_wcs.pixelToSky(picture);
    if (!here)
        return std::nullopt;
    // North has no direction at a pole itself; a hair away from it, it has.
    constexpr double PoleDistanceDeg = 1e-9;
    if (90 - std::fabs(here->decDeg) < PoleDistanceDeg)
        return std::nullopt;
    // A step of half a pixel along the hour circle: short enough that the
    // projection is straight over it, long enough to stay clear of rounding.
    // Next to the north pole the step goes south and is turned back.
    const double step = std::max(m_wcs.scaleArcsecPerPixel(), 1e-3) / 3600 / 2;
    const bool southwards = here->decDeg + step > 90;
    const auto there = m_wcs.skyToPixel(SkyPoint{here->raDeg, southwards ? here->decDeg - step : here->decDeg + step});
    if (!there)
        return std::nullopt;
    QPointF towardsNorth = *there - picture;
    if (southwards)
        towardsNorth = -towardsNorth;
    if (std::hypot(towardsNorth.x(), towardsNorth.y()) == 0)
        return std::nullopt;
    // Counter-clockwise from up on a y-down display.
    return std::atan2(-towardsNorth.x(), -towardsNorth.y()) * 180 / std::numbers::pi;
}
