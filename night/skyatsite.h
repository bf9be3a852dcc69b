#pragma once

#include "site.h"

#include <QDateTime>

// The sky at a site at one instant, through ERFA: apparent topocentric
// places, azimuth from north through east, altitude with standard
// refraction (and geometric without).
struct HorizontalPlace
{
    double altitudeDeg = 0.0;          // refracted
    double geometricAltitudeDeg = 0.0; // without refraction
    double azimuthDeg = 0.0;
};

// Position of a catalogue object, ICRS/J2000 degrees.
struct SkyTarget
{
    QString name;
    double raDeg = 0.0;
    double decDeg = 0.0;
};

class SkyAtSite
{
public:
    explicit SkyAtSite(const ObservingSite &site);

    HorizontalPlace sun(const QDateTime &utc) const;
    HorizontalPlace moon(const QDateTime &utc) const;      // topocentric
    HorizontalPlace target(const SkyTarget &t, const QDateTime &utc) const;

    double moonIlluminatedFraction(const QDateTime &utc) const; // 0..1
    // Angle between the Moon (topocentric) and the target, degrees.
    double moonSeparationDeg(const SkyTarget &t, const QDateTime &utc) const;

    const ObservingSite &site() const { return m_site; }

private:
    ObservingSite m_site;
};

// Airmass for an altitude in degrees (refracted); infinity at or below 0.
double airmass(double altitudeDeg);
