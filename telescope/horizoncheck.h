#pragma once

#include "site.h"
#include "skyposition.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Whether a mount may be sent to a place now: a target below the observing
// site's horizon (its horizon profile, else the flat horizon at 0 degrees,
// both against the refracted altitude) is refused with the reason, which
// names the site, the target's altitude and azimuth and the horizon there.
// No site: nothing to check against, nothing refused.
std::optional<QString> horizonRefusal(const ObservingSite *site, const skyposition::SkyPoint &j2000,
                                      const QDateTime &utc);
