/*
 * Positions here are computed afresh for each call: every query builds an ephemeris frame for the
 * stored site at the given UTC instant, asks the ephemeris layer for the body, and copies its
 * observed altitudes and azimuth into a HorizontalPlace. The site is the only state kept, so calls
 * can come in any order. Airmass stands apart and works on an altitude alone.
 */
#include "skyatsite.h"

#include "ephemeris.h"

#include <cmath>
#include <limits>

namespace {

HorizontalPlace place(const ephemeris::Observed &o)
{
    HorizontalPlace p;
    p.altitudeDeg = o.altitudeDeg;
    p.geometricAltitudeDeg = o.geometricAltitudeDeg;
    p.azimuthDeg = o.azimuthDeg;
    return p;
}

} // namespace

SkyAtSite::SkyAtSite(const ObservingSite &site)
    : m_site(site)
{
}

HorizontalPlace SkyAtSite::sun(const QDateTime &utc) const
{
    const ephemeris::Frame f = ephemeris::frame(m_site, utc);
    return place(ephemeris::observe(f, ephemeris::sun(f)));
}

HorizontalPlace SkyAtSite::moon(const QDateTime &utc) const
{
    const ephemeris::Frame f = ephemeris::frame(m_site, utc);
    return place(ephemeris::observe(f, ephemeris::moon(f)));
}

HorizontalPlace SkyAtSite::target(const SkyTarget &t, const QDateTime &utc) const
{
    const ephemeris::Frame f = ephemeris::frame(m_site, utc);
    return place(ephemeris::observe(f, ephemeris::star(f, t.raDeg, t.decDeg)));
}

double SkyAtSite::moonIlluminatedFraction(const QDateTime &utc) const
{
    return ephemeris::moonIlluminatedFraction(ephemeris::frame(m_site, utc));
}

double SkyAtSite::moonSeparationDeg(const SkyTarget &t, const QDateTime &utc) const
{
    const ephemeris::Frame f = ephemeris::frame(m_site, utc);
    return ephemeris::separationDeg(ephemeris::moon(f), ephemeris::star(f, t.raDeg, t.decDeg));
}

double airmass(double altitudeDeg)
{
    // The negated comparison also sends NaN here, not only altitudes at or below zero. Worked
    // values: 90° gives about 0.9997 and 30° about 1.994.
    if (!(altitudeDeg > 0.0))
        return std::numeric_limits<double>::infinity();
    // Kasten and Young (1989): finite at the horizon, 1/sin(h) high up.
    const double h = altitudeDeg;
    return 1.0 / (std::sin(h * M_PI / 180.0) + 0.50572 * std::pow(h + 6.07995, -1.6364));
}
