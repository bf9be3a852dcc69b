#pragma once

#include "nightplan.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the night chart draws, worked out apart from any widget: the sky's
// bands along the night, the target's altitude split into solid stretches
// (above the minimum altitude and the horizon profile) and dashed ones, the
// horizon under the target, the Moon, and the line at now. Times are UTC;
// the chart labels them in the site's zone.
struct ChartBand
{
    QDateTime startUtc, endUtc;
    SkyBand band = SkyBand::Day;
};

struct ChartCurve
{
    std::vector<TimedAltitude> points;
    bool solid = true; // dashed when false
};

struct NightChartModel
{
    QDateTime startUtc, endUtc;
    QTimeZone zone;
    std::vector<ChartBand> bands;
    std::optional<SkyTarget> target;
    std::vector<ChartCurve> targetCurves; // in time order, neighbours share their end point
    std::vector<TimedAltitude> horizonUnderTarget; // empty with a flat horizon
    std::vector<TimedAltitude> moon;
    double moonFraction = 0;      // at local midnight, 0..1
    double minimumAltitudeDeg = 30;
    std::optional<QDateTime> nowUtc; // set only when now lies in the chart
};

// The model of `plan` with `target` (none: bands and Moon only); `nowUtc` is
// drawn when it falls inside the chart.
NightChartModel makeNightChartModel(const NightPlan &plan, const std::optional<SkyTarget> &target,
                                    const QDateTime &nowUtc);

namespace nighttext {

// "21:47": the local time in `zone`, rounded to the nearest minute.
QString clock(const QDateTime &utc, const QTimeZone &zone);

// Names of the bands as the legend and read-out say them.
QString bandName(SkyBand band);

// The night's figures as lines of text, in the user's locale: the Sun's and
// twilights' times, the length of astronomical darkness, the target's rise,
// transit and set, its hours above the minimum altitude in darkness, and
// the Moon's rise, set, phase and separation from the target.
QStringList summary(const NightPlan &plan, const std::optional<SkyTarget> &target,
                    const QLocale &locale = QLocale());

// What the pointer reads at `utc`: local time, the sky's band, and for a
// target its altitude, azimuth, airmass and separation from the Moon.
QString hover(const NightPlan &plan, const std::optional<SkyTarget> &target, const QDateTime &utc,
              const QLocale &locale = QLocale());

// "M 31 (RA 00h 42m 44s, Dec +41° 16′)" style caption of a target.
QString targetCaption(const SkyTarget &target, const QLocale &locale = QLocale());

} // namespace nighttext
