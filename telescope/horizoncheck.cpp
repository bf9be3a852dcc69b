/*
 * Refuses a mount move when the target, placed at the site for the given time by SkyAtSite, lies
 * below the site's horizon altitude at the target's azimuth.
 */
#include "horizoncheck.h"

#include "numbertext.h"
#include "skyatsite.h"

std::optional<QString> horizonRefusal(const ObservingSite *site, const skyposition::SkyPoint &j2000,
                                      const QDateTime &utc)
{
    if (!site)
        return std::nullopt;
    const SkyAtSite sky(*site);
    const HorizontalPlace place = sky.target(SkyTarget{QString(), j2000.raDeg, j2000.decDeg}, utc);
    const double horizon = site->horizon.altitudeAt(place.azimuthDeg);
    // A target exactly at the horizon is allowed.
    if (place.altitudeDeg >= horizon)
        return std::nullopt;
    return QStringLiteral("The target is below the horizon of %1 now: altitude %2°, azimuth %3°, "
                          "where the horizon is at %4°. The mount was not moved.")
        .arg(site->name, numbertext::fixed(place.altitudeDeg, 1), numbertext::fixed(place.azimuthDeg, 1),
             numbertext::fixed(horizon, 1));
}
