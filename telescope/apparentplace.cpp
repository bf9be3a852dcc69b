/*
 * Converts between J2000 and the place of date with ERFA. Both directions first turn UTC into TT,
 * then call eraAtci13 or its inverse eraAtic13. The right ascension is shifted by the equation of
 * the origins between CIRS and the equinox of date. Results are in degrees, with right ascension
 * wrapped into 0 to 360.
 */
#include "apparentplace.h"

#include "korvaneerror.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace apparentplace {

namespace {

constexpr double Deg = ERFA_DPI / 180.0;

// TT of a UTC instant, as ERFA's two-part Julian date (leap seconds from
// ERFA's table). TDB differs from TT by under 2 ms, nothing here.
void terrestrialTime(const QDateTime &utc, double &tt1, double &tt2)
{
    const QDateTime u = utc.toUTC();
    const QDate d = u.date();
    const QTime t = u.time();
    double utc1 = 0, utc2 = 0, tai1 = 0, tai2 = 0;
    const double seconds = t.second() + t.msec() / 1000.0;
    // A positive ERFA status is a warning, such as a dubious year, and is accepted; only negative
    // statuses throw.
    if (eraDtf2d("UTC", d.year(), d.month(), d.day(), t.hour(), t.minute(), seconds, &utc1, &utc2) < 0
        || eraUtctai(utc1, utc2, &tai1, &tai2) < 0 || eraTaitt(tai1, tai2, &tt1, &tt2) != 0)
        throw KorvaneError(QStringLiteral("The date %1 is outside what the sky computations take.")
                               .arg(u.toString(Qt::ISODate)));
}

double wrapDegrees(double deg)
{
    deg = std::fmod(deg, 360.0);
    // fmod keeps the sign, so -10 stays -10 and becomes 350.
    return deg < 0 ? deg + 360.0 : deg;
}

} // namespace

skyposition::SkyPoint ofDate(const skyposition::SkyPoint &j2000, const QDateTime &utc)
{
    double tt1 = 0, tt2 = 0;
    terrestrialTime(utc, tt1, tt2);
    double ri = 0, di = 0, eo = 0;
    // The four zeros are proper motion in RA and Dec, parallax and radial velocity.
    eraAtci13(j2000.raDeg * Deg, j2000.decDeg * Deg, 0, 0, 0, 0, tt1, tt2, &ri, &di, &eo);
    return {wrapDegrees(eraAnp(ri - eo) / Deg), di / Deg};
}

skyposition::SkyPoint j2000(const skyposition::SkyPoint &ofDate, const QDateTime &utc)
{
    double tt1 = 0, tt2 = 0;
    terrestrialTime(utc, tt1, tt2);
    // Adding the equation of the origins back turns the equinox-based right ascension into CIRS
    // before the inverse.
    const double eo = eraEo06a(tt1, tt2);
    double rc = 0, dc = 0, eoBack = 0;
    eraAtic13(eraAnp(ofDate.raDeg * Deg + eo), ofDate.decDeg * Deg, tt1, tt2, &rc, &dc, &eoBack);
    return {wrapDegrees(rc / Deg), dc / Deg};
}

double separationDeg(const skyposition::SkyPoint &a, const skyposition::SkyPoint &b)
{
    // eraSeps takes longitude and latitude pairs in radians.
    return eraSeps(a.raDeg * Deg, a.decDeg * Deg, b.raDeg * Deg, b.decDeg * Deg) / Deg;
}

} // namespace apparentplace
