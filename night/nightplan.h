#pragma once

#include "skyatsite.h"

#include <QDate>
#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

struct NightGrid; // the precomputed sky of the night (nightgrid.h, this module's own)

// One night at a site: the Sun's and Moon's events and a target's, found by
// stepping and refining to the second. Conventions: Sun rise/set with its
// centre at -0.833 degrees; civil, nautical and astronomical twilight with
// its centre at -6, -12, -18 degrees; Moon rise/set at its upper limb with
// standard refraction, topocentric.
//
// The night of date D runs from local noon of D to local noon of D+1 in the
// site's time zone; the chart spans one hour before sunset to one hour after
// sunrise (or noon to noon when the Sun does not set or rise).

enum class SkyBand { Day, Civil, Nautical, Astronomical, Night };

struct NightSettings
{
    double minimumAltitudeDeg = 30.0;
    int stepSeconds = 300; // sampling of curves and hours-above sums
};

// The night "tonight" at a site for a moment: after local noon the night
// that begins today, before it the night in progress (that began yesterday).
QDate tonight(const ObservingSite &site, const QDateTime &nowUtc);

struct TimedAltitude
{
    QDateTime utc;
    double altitudeDeg = 0.0;          // with refraction
    double geometricAltitudeDeg = 0.0; // without: the Sun's bands are set on it
    double azimuthDeg = 0.0;
};

// A stretch of the chart under one sky band, from the refined twilight times.
struct BandSpan
{
    QDateTime startUtc, endUtc;
    SkyBand band = SkyBand::Day;
};

struct NightEvents
{
    // Each optional: absent when the event does not happen in the night.
    std::optional<QDateTime> sunset, sunrise;
    std::optional<QDateTime> civilDusk, civilDawn;
    std::optional<QDateTime> nauticalDusk, nauticalDawn;
    std::optional<QDateTime> astronomicalDusk, astronomicalDawn;
    std::optional<QDateTime> moonrise, moonset;
    double astronomicalDarknessHours = 0.0;
    double lowestSunAltitudeDeg = 0.0; // the darkest twilight reached
    bool sunNeverSets = false, sunNeverRises = false;
    double moonFractionAtMidnight = 0.0; // 0..1, at local midnight
};

// A target's rise and set are those before and after its transit nearest
// local midnight (either may fall outside the chart); rise and set at a
// geometric altitude of -0.5667 degrees (standard refraction at the
// horizon), transit at the upper culmination.
struct TargetEvents
{
    std::optional<QDateTime> rise, set, transit;
    double transitAltitudeDeg = 0.0;
    bool circumpolar = false, neverRises = false;
    // Hours above the minimum altitude and the horizon profile while the
    // Sun is below -18 degrees.
    double hoursAboveMinimumInDarkness = 0.0;
    double moonSeparationAtMidnightDeg = 0.0;
};

class NightPlan
{
public:
    // Raises KorvaneError with the user's text for a site checkSite refuses
    // (an unknown time zone among them) or a night outside 1900 to 2100.
    NightPlan(const ObservingSite &site, QDate night, const NightSettings &settings = {});
    ~NightPlan();
    NightPlan(const NightPlan &) = default;
    NightPlan &operator=(const NightPlan &) = default;

    QDateTime chartStartUtc() const;
    QDateTime chartEndUtc() const;
    const NightEvents &events() const { return m_events; }

    // Sun altitude over the chart, one sample per step (for the bands).
    const std::vector<TimedAltitude> &sunCurve() const { return m_sun; }
    const std::vector<TimedAltitude> &moonCurve() const { return m_moon; }
    std::vector<TimedAltitude> targetCurve(const SkyTarget &target) const;
    TargetEvents targetEvents(const SkyTarget &target) const;

    // The band for the Sun's geometric altitude (TimedAltitude::geometricAltitudeDeg).
    static SkyBand bandForSunAltitude(double sunAltitudeDeg);
    // The chart span cut at sunset, sunrise and the twilights.
    const std::vector<BandSpan> &bands() const { return m_bands; }

    // Noon to noon in the site's time zone: the span the events are sought in.
    QDateTime windowStartUtc() const;
    QDateTime windowEndUtc() const;
    QDateTime localMidnightUtc() const;
    QTimeZone timeZone() const { return m_sky.site().timeZone(); }
    // The local time of an instant in the site's time zone.
    QDateTime toLocal(const QDateTime &utc) const { return utc.toTimeZone(timeZone()); }

    const SkyAtSite &sky() const { return m_sky; }
    QDate night() const { return m_night; }
    // This module's precomputed sky of the night (the target table's fast path).
    const NightGrid &grid() const { return *m_grid; }
    const NightSettings &settings() const { return m_settings; }

private:
    SkyAtSite m_sky;
    QDate m_night;
    NightSettings m_settings;
    QDateTime m_start, m_end;
    NightEvents m_events;
    std::vector<TimedAltitude> m_sun, m_moon;
    std::vector<BandSpan> m_bands;
    std::shared_ptr<const NightGrid> m_grid;
};
