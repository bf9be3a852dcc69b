/*
 * Turns a UTC instant into ERFA's two-part Julian dates, builds a site's frame of star-independent
 * astrometry parameters at that instant, and from a frame gives apparent CIRS places of the Sun,
 * Moon and stars and their observed altitude and azimuth. A Moment from moment() feeds frame() or
 * frameNear(), and every place function then reads only the Frame, so one frame per instant serves
 * all bodies. frameNear() keeps an anchor frame's precession-nutation and can take an EarthOrbit
 * and a MoonOrbit, which sample ERFA's series once over a span and interpolate with cubic Hermite
 * between samples. Each frame holds a refracted and a geometric eraASTROM that differ only in
 * their refraction constants.
 */
#include "ephemeris.h"

#include "korvaneerror.h"

#include <algorithm>
#include <cmath>

namespace ephemeris {

namespace {

constexpr double DegPerRad = 180.0 / ERFA_DPI;
// The speed of light in au per day.
constexpr double LightAuPerDay = ERFA_DAYSEC / ERFA_AULT;

} // namespace

Moment moment(const QDateTime &utcIn)
{
    if (!utcIn.isValid())
        throw KorvaneError(QStringLiteral("The time is not valid."));
    const QDateTime utc = utcIn.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    Moment m;
    // Milliseconds become a fraction of a second: 12 s and 250 ms give 12.25.
    const double seconds = t.second() + t.msec() / 1000.0;
    // eraDtf2d's negative statuses mean a bad date or time field; its positive ones are warnings
    // and still give a date, so only the negative ones throw.
    if (eraDtf2d("UTC", d.year(), d.month(), d.day(), t.hour(), t.minute(), seconds, &m.utc1, &m.utc2) < 0)
        throw KorvaneError(QStringLiteral("The date %1 cannot be used.").arg(d.toString(Qt::ISODate)));
    double tai1 = 0, tai2 = 0;
    // Status +1 (a year before UTC or far beyond the leap-second table) still
    // gives the best value there is.
    if (eraUtctai(m.utc1, m.utc2, &tai1, &tai2) < 0 || eraTaitt(tai1, tai2, &m.tt1, &m.tt2) != 0
        || eraUtcut1(m.utc1, m.utc2, 0.0, &m.ut11, &m.ut12) < 0)
        throw KorvaneError(QStringLiteral("The date %1 cannot be used.").arg(d.toString(Qt::ISODate)));
    return m;
}

// Adds the same fraction of a day to the second part of each pair and leaves the first parts
// alone, so the precision stays in the small part: 3600 seconds adds 3600 / 86400 = 0.041666...
// day to utc2, tt2 and ut12 alike.
Moment later(const Moment &start, double seconds)
{
    const double days = seconds / ERFA_DAYSEC;
    Moment m = start;
    m.utc2 += days;
    m.tt2 += days;
    m.ut12 += days;
    return m;
}

bool leapSecondBetween(const QDateTime &fromUtc, const QDateTime &toUtc)
{
    const Moment a = moment(fromUtc), b = moment(toUtc);
    // Elapsed TT seconds count a leap second while Qt's millisecond difference does not, so across
    // a leap second they differ by about one second and otherwise by far less; the half-second
    // threshold tells the two cases apart. Both ends go through moment(), so an invalid time
    // throws here as well.
    const double ttSeconds = ((b.tt1 - a.tt1) + (b.tt2 - a.tt2)) * ERFA_DAYSEC;
    return std::abs(ttSeconds - double(fromUtc.msecsTo(toUtc)) / 1000.0) > 0.5;
}

double standardPressureHpa(double elevationM)
{
    // Falls off exponentially with elevation: 1013.25 hPa at 0 m, 1013.25 / e, about 372.8 hPa, at
    // 8150 m, and more than 1013.25 below sea level.
    return 1013.25 * std::exp(-elevationM / 8150.0);
}

Frame frame(const ObservingSite &site, const QDateTime &utc)
{
    return frame(site, moment(utc));
}

namespace {

// Shared by frame() and both frameNear(): the caller gives CIP X, Y and the CIO locator s, and the
// Earth comes from the orbit when one is given, else from eraEpv00 directly. Without a MoonOrbit
// moonKnown stays false and moonBary() computes the Moon itself.
Frame build(const ObservingSite &site, const Moment &when, double x, double y, double s,
            const EarthOrbit *orbit = nullptr, const MoonOrbit *moon = nullptr)
{
    Frame f;
    f.when = when;
    f.cipX = x;
    f.cipY = y;
    f.cioS = s;
    if (orbit)
        orbit->at(when, f.earthBary, f.earthHelio);
    else
        eraEpv00(when.tt1, when.tt2, f.earthHelio, f.earthBary);
    if (moon) {
        moon->at(when, f.moonGeo);
        f.moonKnown = true;
    }
    double refa = 0, refb = 0;
    // The constants A and B from eraRefco go into the refracted frame, where observe() applies
    // them and refractionDeg() reads them back.
    eraRefco(standardPressureHpa(site.elevationM), StandardTemperatureC, StandardHumidity, StandardWavelengthMicron,
             &refa, &refb);
    // As eraApco13 does, with polar motion taken as zero.
    eraApco(when.tt1, when.tt2, f.earthBary, f.earthHelio[0], x, y, s, eraEra00(when.ut11, when.ut12),
            site.longitudeDeg / DegPerRad, site.latitudeDeg / DegPerRad, site.elevationM, 0.0, 0.0,
            eraSp00(when.tt1, when.tt2), refa, refb, &f.refracted);
    // The geometric copy keeps every parameter of the refracted one but zeroes A and B, so
    // eraAtioq with it gives the unrefracted place; it must be copied after eraApco has filled the
    // refracted one.
    f.geometric = f.refracted;
    f.geometric.refa = 0.0;
    f.geometric.refb = 0.0;
    return f;
}

} // namespace

Frame frame(const ObservingSite &site, const Moment &when)
{
    double r[3][3], x = 0, y = 0;
    // The full IAU 2006/2000A matrix, its CIP X and Y, and s from them: the costly step that
    // frameNear() skips by reusing an anchor's values.
    eraPnm06a(when.tt1, when.tt2, r);
    eraBpn2xy(r, &x, &y);
    return build(site, when, x, y, eraS06(when.tt1, when.tt2, x, y));
}

Frame frameNear(const Frame &anchor, const ObservingSite &site, const Moment &when)
{
    return build(site, when, anchor.cipX, anchor.cipY, anchor.cioS);
}

Frame frameNear(const Frame &anchor, const EarthOrbit &orbit, const MoonOrbit &moon, const ObservingSite &site,
                const Moment &when)
{
    return build(site, when, anchor.cipX, anchor.cipY, anchor.cioS, &orbit, &moon);
}

EarthOrbit::EarthOrbit(const Moment &from, const Moment &to)
{
    // Three nodes, start, middle and end, kept as TT days after from.tt1 so the differences stay
    // small: from.tt2 = 0.5 and an end one day later give nodes 0.5, 1.0 and 1.5. eraEpv00 fills
    // heliocentric first, hence m_helio before m_bary.
    m_tt1 = from.tt1;
    m_t[0] = from.tt2;
    m_t[2] = (to.tt1 - from.tt1) + to.tt2;
    m_t[1] = (m_t[0] + m_t[2]) / 2;
    for (int k = 0; k < 3; ++k)
        eraEpv00(m_tt1, m_t[k], m_helio[k], m_bary[k]);
}

namespace {

// Cubic Hermite between (p0, v0) at 0 and (p1, v1) at h, at u in [0, h].
void hermite(const double p0[2][3], const double p1[2][3], double h, double u, double out[2][3])
{
    // s runs from 0 to 1 over the interval; h00 to h11 weight the two positions and the two
    // velocities (scaled by h, as the basis is in s), and d00 to d11 are their derivatives in u,
    // so out[1] is the velocity per day. At s = 0 only h00 and d10 are 1, giving p0's position and
    // velocity exactly.
    const double s = u / h;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    const double d00 = (6 * s * s - 6 * s) / h, d10 = 3 * s * s - 4 * s + 1;
    const double d01 = (-6 * s * s + 6 * s) / h, d11 = 3 * s * s - 2 * s;
    for (int i = 0; i < 3; ++i) {
        out[0][i] = h00 * p0[0][i] + h10 * h * p0[1][i] + h01 * p1[0][i] + h11 * h * p1[1][i];
        out[1][i] = d00 * p0[0][i] + d10 * p0[1][i] + d01 * p1[0][i] + d11 * p1[1][i];
    }
}

} // namespace

void EarthOrbit::at(const Moment &m, double bary[2][3], double helio[2][3]) const
{
    const double t = (m.tt1 - m_tt1) + m.tt2;
    // The first interval below the middle node, the second at or above it; an instant outside the
    // span extrapolates the nearer cubic.
    const int k = t < m_t[1] ? 0 : 1;
    const double h = m_t[k + 1] - m_t[k];
    // A default-constructed orbit has every node at 0, so h is 0 and the full series answers
    // instead.
    if (!(h > 0)) {
        eraEpv00(m.tt1, m.tt2, helio, bary);
        return;
    }
    hermite(m_bary[k], m_bary[k + 1], h, t - m_t[k], bary);
    hermite(m_helio[k], m_helio[k + 1], h, t - m_t[k], helio);
}

MoonOrbit::MoonOrbit(const Moment &from, const Moment &to)
{
    m_tt1 = from.tt1;
    m_t0 = from.tt2;
    const double span = (to.tt1 - from.tt1) + to.tt2 - m_t0;
    // The span in hours rounded up, held to 1..48: a 10.5-hour span gives 11 steps and 12 nodes,
    // the last at 11 hours; a zero or negative span still gives one step, and past 48 hours at()
    // falls back to eraMoon98.
    const int steps = std::clamp(int(std::ceil(span / StepDays)), 1, 48);
    m_nodes.resize(size_t(steps) + 1);
    for (int k = 0; k <= steps; ++k) {
        double pv[2][3];
        eraMoon98(m_tt1, m_t0 + k * StepDays, pv);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                m_nodes[size_t(k)][size_t(i)][size_t(j)] = pv[i][j];
    }
}

void MoonOrbit::at(const Moment &m, double geo[2][3]) const
{
    // TT days from the first node; a default-constructed orbit has no nodes and always falls back
    // to the series.
    const double t = (m.tt1 - m_tt1) + m.tt2 - m_t0;
    // Outside the span (a refinement a little past its end) the series itself.
    if (m_nodes.size() < 2 || !(t >= 0 && t <= double(m_nodes.size() - 1) * StepDays)) {
        eraMoon98(m.tt1, m.tt2, geo);
        return;
    }
    // The interval holding t, held so that t exactly at the last node uses the last interval: with
    // 12 nodes and t at 11 hours, index 11 becomes 10.
    const size_t i = std::min(size_t(t / StepDays), m_nodes.size() - 2);
    double p0[2][3], p1[2][3];
    for (size_t a = 0; a < 2; ++a)
        for (size_t b = 0; b < 3; ++b) {
            p0[a][b] = m_nodes[i][a][b];
            p1[a][b] = m_nodes[i + 1][a][b];
        }
    hermite(p0, p1, StepDays, t - double(i) * StepDays, geo);
}

namespace {

// From a BCRS vector observer -> body (au) and the body's barycentric
// velocity (au/day): light time, aberration, then into CIRS.
Apparent apparentOf(const Frame &f, const double toBody[3], const double bodyVelocity[3])
{
    double p[3];
    const double distance = eraPm(const_cast<double *>(toBody));
    // One first-order light-time step, without iteration: the body is moved back along its
    // barycentric velocity for the time light takes, about 0.00578 day (499 s) for the Sun at 1
    // au.
    const double lightTime = distance / LightAuPerDay;
    for (int i = 0; i < 3; ++i)
        p[i] = toBody[i] - bodyVelocity[i] * lightTime;
    double pnat[3], ppr[3], pi[3];
    double r = 0;
    eraPn(p, &r, pnat);
    eraASTROM a = f.geometric;
    // Aberration from the observer's velocity, then the bias-precession-nutation matrix into CIRS;
    // neither step reads the refraction constants.
    eraAb(pnat, a.v, a.em, a.bm1, ppr);
    eraRxp(a.bpn, ppr, pi);
    Apparent out;
    eraC2s(pi, &out.ri, &out.di);
    out.ri = eraAnp(out.ri);
    // The distance of the light-time corrected vector, not the geometric one.
    out.distanceAu = r;
    return out;
}

void sunBary(const Frame &f, double pos[3], double vel[3])
{
    for (int i = 0; i < 3; ++i) {
        // The Sun's barycentric state is the Earth's barycentric state less its heliocentric one.
        pos[i] = f.earthBary[0][i] - f.earthHelio[0][i];
        vel[i] = f.earthBary[1][i] - f.earthHelio[1][i];
    }
}

void moonBary(const Frame &f, double pos[3], double vel[3], double geo[2][3])
{
    // The frame's interpolated Moon when frameNear() filled it, else eraMoon98 at the frame's
    // instant; `geo` goes back to the caller because the illuminated fraction needs the Earth-Moon
    // vector.
    if (f.moonKnown) {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                geo[i][j] = f.moonGeo[i][j];
    } else {
        eraMoon98(f.when.tt1, f.when.tt2, geo);
    }
    for (int i = 0; i < 3; ++i) {
        pos[i] = f.earthBary[0][i] + geo[0][i];
        vel[i] = f.earthBary[1][i] + geo[1][i];
    }
}

} // namespace

Apparent sun(const Frame &f)
{
    double pos[3], vel[3], to[3];
    sunBary(f, pos, vel);
    for (int i = 0; i < 3; ++i)
        to[i] = pos[i] - f.geometric.eb[i];
    return apparentOf(f, to, vel);
}

Apparent moon(const Frame &f)
{
    double pos[3], vel[3], geo[2][3], to[3];
    moonBary(f, pos, vel, geo);
    for (int i = 0; i < 3; ++i)
        to[i] = pos[i] - f.geometric.eb[i];
    return apparentOf(f, to, vel);
}

Apparent star(const Frame &f, double raDeg, double decDeg)
{
    Apparent out;
    eraASTROM a = f.geometric;
    // Zero proper motion, parallax and radial velocity: the star stays at its ICRS place and
    // distanceAu stays 0.
    eraAtciq(raDeg / DegPerRad, decDeg / DegPerRad, 0.0, 0.0, 0.0, 0.0, &a, &out.ri, &out.di);
    return out;
}

Observed observe(const Frame &f, const Apparent &a)
{
    double aob, zob, hob, dob, rob;
    eraASTROM astrom = f.refracted;
    eraAtioq(a.ri, a.di, &astrom, &aob, &zob, &hob, &dob, &rob);
    Observed o;
    // The refracted frame's zenith distance, turned into altitude; the azimuth is normalised to
    // 0..360 degrees.
    o.altitudeDeg = 90.0 - zob * DegPerRad;
    o.azimuthDeg = eraAnp(aob) * DegPerRad;
    o.geometricAltitudeDeg = geometricAltitudeDeg(f, a);
    return o;
}

double geometricAltitudeDeg(const Frame &f, const Apparent &a)
{
    double aob, zob, hob, dob, rob;
    eraASTROM astrom = f.geometric;
    eraAtioq(a.ri, a.di, &astrom, &aob, &zob, &hob, &dob, &rob);
    return 90.0 - zob * DegPerRad;
}

double moonIlluminatedFraction(const Frame &f)
{
    double sPos[3], sVel[3], mPos[3], mVel[3], geo[2][3];
    sunBary(f, sPos, sVel);
    moonBary(f, mPos, mVel, geo);
    double toSun[3], toEarth[3];
    for (int i = 0; i < 3; ++i) {
        toSun[i] = sPos[i] - mPos[i];
        toEarth[i] = -geo[0][i];
    }
    // Phase angle at the Moon between the Sun and the Earth (the negated geocentric Moon): an
    // angle of 0 gives (1 + 1) / 2 = 1, 180 degrees gives 0.
    const double phase = eraSepp(toSun, toEarth);
    return (1.0 + std::cos(phase)) / 2.0;
}

double separationDeg(const Apparent &a, const Apparent &b)
{
    return eraSeps(a.ri, a.di, b.ri, b.di) * DegPerRad;
}

double refractionDeg(const Frame &f, double geometricAltitudeDeg)
{
    // eraAtioq's model: dZ = (A + B tan^2 z) tan z / (1 + (A + 3 B tan^2 z) / sin^2 e),
    // with the sine of the elevation held at or above 0.05 near the horizon.
    const double el = geometricAltitudeDeg / DegPerRad;
    // Holding the sine at 0.05 and the cosine at 1e-6 keeps tan z finite at both ends: at 90
    // degrees tz is about 1e-6 and the refraction almost 0.
    const double z = std::max(std::sin(el), 0.05);
    const double r = std::max(std::cos(el), 1e-6);
    const double tz = r / z;
    const double w = f.refracted.refb * tz * tz;
    return (f.refracted.refa + w) * tz / (1.0 + (f.refracted.refa + 3.0 * w) / (z * z)) * DegPerRad;
}

} // namespace ephemeris
