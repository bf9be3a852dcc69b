#pragma once

// ERFA's side of the sky at a site, shared by SkyAtSite, NightPlan and the
// target table; only this module's sources include it.

#include "site.h"

#include <erfa.h>
#include <erfam.h>

#include <QDateTime>

#include <array>
#include <vector>

namespace ephemeris {

// An instant in ERFA's two-part Julian dates: UTC (ERFA's quasi-JD, which
// holds leap seconds), TT through TAI (leap seconds from eraDat) and UT1,
// taken equal to UTC (UT1 - UTC stays within 0.9 s, far below what a
// planner shows).
struct Moment
{
    double utc1 = 0, utc2 = 0;
    double tt1 = 0, tt2 = 0;
    double ut11 = 0, ut12 = 0;
};
Moment moment(const QDateTime &utc);
// The instant `seconds` after `start`, with no leap second between them
// (a night's instants: the caller checks its span once, `leapSecondBetween`).
Moment later(const Moment &start, double seconds);
bool leapSecondBetween(const QDateTime &fromUtc, const QDateTime &toUtc);

// Standard conditions for refraction: 10 degrees C, dry air, 0.55 micron,
// the pressure of the standard atmosphere at the site's elevation.
double standardPressureHpa(double elevationM);
constexpr double StandardTemperatureC = 10.0;
constexpr double StandardHumidity = 0.0;
constexpr double StandardWavelengthMicron = 0.55;

// The site's frame at an instant: ERFA's star-independent parameters with
// refraction and the same without.
struct Frame
{
    Moment when;
    eraASTROM refracted{};
    eraASTROM geometric{};
    double earthBary[2][3]{};  // Earth's barycentric position (au) and velocity (au/day)
    double earthHelio[2][3]{}; // Earth's heliocentric position and velocity
    double cipX = 0, cipY = 0, cioS = 0; // precession-nutation (IAU 2006/2000A)
    bool moonKnown = false;      // moonGeo holds the Moon (frameNear with a MoonOrbit)
    double moonGeo[2][3]{};      // the Moon's geocentric position (au) and velocity (au/day)
};
Frame frame(const ObservingSite &site, const QDateTime &utc);
Frame frame(const ObservingSite &site, const Moment &when);
// The Earth's barycentric and heliocentric position and velocity over a
// span of up to two days: eraEpv00 at its ends and middle, cubic Hermite
// between (metres off at most; eraEpv00 itself costs a thousand sines).
class EarthOrbit
{
public:
    EarthOrbit() = default;
    EarthOrbit(const Moment &from, const Moment &to);
    void at(const Moment &m, double bary[2][3], double helio[2][3]) const;

private:
    double m_tt1 = 0;
    double m_t[3]{}; // TT days after m_tt1
    double m_bary[3][2][3]{}, m_helio[3][2][3]{};
};

// The Moon's geocentric position and velocity over a span of up to two
// days: eraMoon98 every hour, cubic Hermite between (well under a
// milliarcsecond off; eraMoon98 itself costs some two hundred sines, and a
// night asks for the Moon at some five hundred instants).
class MoonOrbit
{
public:
    MoonOrbit() = default;
    MoonOrbit(const Moment &from, const Moment &to);
    void at(const Moment &m, double geo[2][3]) const;

private:
    static constexpr double StepDays = 1.0 / 24.0;
    double m_tt1 = 0, m_t0 = 0; // the first node, TT days after m_tt1
    std::vector<std::array<std::array<double, 3>, 2>> m_nodes;
};

// A frame within a day of `anchor`, with the anchor's precession-nutation
// (it moves the sky by less than 0.2" in a day) and everything else exact:
// the Earth's rotation, its orbit, the observer's place and velocity. A
// tenth of the cost of frame(), for the night's many instants.
Frame frameNear(const Frame &anchor, const ObservingSite &site, const Moment &when);
// The same with the Earth's orbit and the Moon interpolated.
Frame frameNear(const Frame &anchor, const EarthOrbit &orbit, const MoonOrbit &moon, const ObservingSite &site,
                const Moment &when);

// An apparent place in CIRS (radians) and the distance from the observer
// (au; 0 for a star).
struct Apparent
{
    double ri = 0, di = 0;
    double distanceAu = 0;
};
Apparent sun(const Frame &f);
Apparent moon(const Frame &f);                   // topocentric
Apparent star(const Frame &f, double raDeg, double decDeg); // ICRS, degrees

// Observed place of an apparent CIRS direction.
struct Observed
{
    double altitudeDeg = 0;          // refracted
    double geometricAltitudeDeg = 0;
    double azimuthDeg = 0;
};
Observed observe(const Frame &f, const Apparent &a);
double geometricAltitudeDeg(const Frame &f, const Apparent &a);

// The Moon's illuminated fraction (0..1) from its geocentric phase angle.
double moonIlluminatedFraction(const Frame &f);

// Angular separation of two apparent places, degrees.
double separationDeg(const Apparent &a, const Apparent &b);

constexpr double MoonRadiusKm = 1737.4;

// Refraction (degrees) the standard conditions add at a geometric altitude,
// from ERFA's model (as eraAtioq applies it).
double refractionDeg(const Frame &f, double geometricAltitudeDeg);

} // namespace ephemeris
