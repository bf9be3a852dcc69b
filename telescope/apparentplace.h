#pragma once

#include "skyposition.h"

#include <QDateTime>

// Mounts that take the place of date (INDI's EQUATORIAL_EOD_COORD) point at
// the apparent place: the J2000 (ICRS) position carried to the date's
// true equator and equinox with precession, nutation, annual aberration
// and light deflection by the Sun, as ERFA's eraAtci13 computes it for a
// star at infinity with no proper motion, its right ascension counted from
// the equinox of date (CIRS minus the equation of the origins).
namespace apparentplace {

skyposition::SkyPoint ofDate(const skyposition::SkyPoint &j2000, const QDateTime &utc);
// The inverse: a mount's place of date back to J2000.
skyposition::SkyPoint j2000(const skyposition::SkyPoint &ofDate, const QDateTime &utc);

// Angular distance between two positions, degrees.
double separationDeg(const skyposition::SkyPoint &a, const skyposition::SkyPoint &b);

} // namespace apparentplace
