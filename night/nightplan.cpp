#include "nightplan.h"

#include "korvaneerror.h"
#include "nightgrid.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double SunsetAltitudeDeg = -0.833;
constexpr double CivilDeg = -6.0, NauticalDeg = -12.0, AstronomicalDeg = -18.0;
// Standard refraction at the horizon (34'): a point's rise and set.
constexpr double HorizonRefractionDeg = 34.0 / 60.0;
constexpr double DegPerRad = 180.0 / ERFA_DPI;
constexpr double HourSeconds = 3600.0;
constexpr double Resolution = 0.5; // seconds: events are refined to this

struct Crossing
{
    double t = 0;        // seconds from the window's start
    bool rising = false; // from below the threshold to above it
};

// The zero of fn between a and b (fa = fn(a) and fb = fn(b) of opposite
// signs), to Resolution. A night's curves are smooth over a step, so the
// straight line through the bracket's ends falls within a fraction of a
// second of the zero: two probes Resolution apart round that guess close the
// bracket, mostly at the first try (bisection needs ten evaluations). A
// guess that does not halve the bracket is followed by the middle.
double zeroBetween(double a, double b, double fa, double fb, const std::function<double(double)> &fn)
{
    constexpr double Half = Resolution / 2;
    bool bisect = false;
    while (b - a > Resolution) {
        const double width = b - a;
        const double guess = bisect ? (a + b) / 2 : (a * fb - b * fa) / (fb - fa);
        const double m = std::clamp(std::isfinite(guess) ? guess : (a + b) / 2, a + Half, b - Half);
        const double lo = m - Half, hi = m + Half;
        const double flo = fn(lo), fhi = fn(hi);
        if ((flo < 0) != (fhi < 0))
            return m;
        if ((flo < 0) == (fa < 0)) {
            a = hi;
            fa = fhi;
        } else {
            b = lo;
            fb = flo;
        }
        bisect = b - a > width / 2;
    }
    return (a + b) / 2;
}

// The crossings of fn through zero over the grid's samples (values[i] =
// fn(offsets[i])), each refined to Resolution.
std::vector<Crossing> crossings(const std::vector<double> &offsets, const std::vector<double> &values,
                                const std::function<double(double)> &fn)
{
    std::vector<Crossing> out;
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        const double va = values[i], vb = values[i + 1];
        if ((va < 0) == (vb < 0))
            continue;
        out.push_back({zeroBetween(offsets[i], offsets[i + 1], va, vb, fn), va < 0});
    }
    return out;
}

std::optional<double> firstOf(const std::vector<Crossing> &cs, bool rising, double after = -1e300)
{
    for (const Crossing &c : cs)
        if (c.rising == rising && c.t > after)
            return c.t;
    return std::nullopt;
}

std::optional<double> lastOf(const std::vector<Crossing> &cs, bool rising, double after = -1e300)
{
    std::optional<double> found;
    for (const Crossing &c : cs)
        if (c.rising == rising && c.t > after)
            found = c.t;
    return found;
}

// Seconds of the window in which values (sampled, refined at crossings) are
// below zero.
double timeBelow(const std::vector<double> &offsets, const std::vector<double> &values,
                 const std::vector<Crossing> &cs, std::vector<double> *from = nullptr,
                 std::vector<double> *to = nullptr)
{
    double total = 0;
    size_t next = 0;
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        const double a = offsets[i], b = offsets[i + 1];
        double lo = b, hi = b; // the part below zero
        const bool belowA = values[i] < 0, belowB = values[i + 1] < 0;
        if (belowA && belowB) {
            lo = a;
        } else if (belowA != belowB) {
            while (next < cs.size() && cs[next].t < a)
                ++next;
            const double c = next < cs.size() && cs[next].t <= b ? cs[next].t : (a + b) / 2;
            if (belowA) {
                lo = a;
                hi = c;
            } else {
                lo = c;
            }
        }
        total += hi - lo;
        if (from) {
            from->push_back(lo);
            to->push_back(hi);
        }
    }
    return total;
}

// A local date and time in a zone, as UTC. A time the clocks skip (some
// zones change at midnight) is read with the offset before the change, so
// it falls just after it, as a clock not yet put forward would show it.
QDateTime siteTimeUtc(QDate date, QTime time, const QTimeZone &zone)
{
    const QDateTime local(date, time, zone);
    if (local.isValid())
        return local.toUTC();
    const QDateTime before = QDateTime(date, time, Qt::UTC).addSecs(-12 * 3600);
    const int offset = zone.offsetFromUtc(before);
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

} // namespace

QDate tonight(const ObservingSite &site, const QDateTime &nowUtc)
{
    const QTimeZone zone = site.timeZone();
    const QDateTime local = zone.isValid() ? nowUtc.toTimeZone(zone) : nowUtc.toLocalTime();
    return local.time().hour() >= 12 ? local.date() : local.date().addDays(-1);
}

SkyBand NightPlan::bandForSunAltitude(double a)
{
    if (a >= SunsetAltitudeDeg)
        return SkyBand::Day;
    if (a >= CivilDeg)
        return SkyBand::Civil;
    if (a >= NauticalDeg)
        return SkyBand::Nautical;
    if (a >= AstronomicalDeg)
        return SkyBand::Astronomical;
    return SkyBand::Night;
}

NightPlan::~NightPlan() = default;

NightPlan::NightPlan(const ObservingSite &site, QDate night, const NightSettings &settings)
    : m_sky(site)
    , m_night(night)
    , m_settings(settings)
{
    if (const QString wrong = checkSite(site); !wrong.isEmpty())
        throw KorvaneError(wrong);
    if (!night.isValid() || night < QDate(1900, 1, 1) || night > QDate(2100, 12, 31))
        throw KorvaneError(QStringLiteral("The night must be between 1900 and 2100."));
    if (!std::isfinite(m_settings.minimumAltitudeDeg) || m_settings.minimumAltitudeDeg < -90
        || m_settings.minimumAltitudeDeg > 90)
        throw KorvaneError(QStringLiteral("The minimum altitude must be between -90 and 90 degrees."));
    m_settings.stepSeconds = std::clamp(m_settings.stepSeconds, 30, 3600);

    const QTimeZone zone = site.timeZone();
    const QDateTime start = siteTimeUtc(night, QTime(12, 0), zone);
    const QDateTime end = siteTimeUtc(night.addDays(1), QTime(12, 0), zone);
    const QDateTime midnight = siteTimeUtc(night.addDays(1), QTime(0, 0), zone);

    auto grid = std::make_shared<NightGrid>();
    NightGrid &g = *grid;
    g.site = site;
    g.windowStart = ephemeris::moment(start);
    g.stepSeconds = m_settings.stepSeconds;
    g.windowSeconds = start.secsTo(end);
    g.midnightOffset = start.secsTo(midnight);
    auto at = [start](double offset) { return start.addMSecs(qint64(std::llround(offset * 1000.0))); };
    // One full frame at local midnight; every other instant of the night
    // shares its precession-nutation.
    g.midnight = ephemeris::frame(site, midnight);
    const ephemeris::EarthOrbit orbit(ephemeris::moment(start), ephemeris::moment(end));
    const ephemeris::MoonOrbit moonOrbit(ephemeris::moment(start), ephemeris::moment(end));
    // A night without a leap second (nearly all) steps its instants in
    // plain seconds from its start.
    const bool leap = ephemeris::leapSecondBetween(start, end);
    auto frameAt = [&](double offset) {
        return ephemeris::frameNear(g.midnight, orbit, moonOrbit, site,
                                    leap ? ephemeris::moment(at(offset)) : ephemeris::later(g.windowStart, offset));
    };

    g.offsets.reserve(size_t(g.windowSeconds / g.stepSeconds) + 2);
    g.frames.reserve(size_t(g.windowSeconds / g.stepSeconds) + 2);
    for (double t = 0;; t += g.stepSeconds) {
        const double offset = std::min(t, g.windowSeconds);
        g.offsets.push_back(offset);
        g.frames.push_back(frameAt(offset));
        if (offset >= g.windowSeconds)
            break;
    }
    g.moonAtMidnight = ephemeris::moon(g.midnight);
    g.sinLatitude = g.midnight.geometric.sphi;
    g.cosLatitude = g.midnight.geometric.cphi;
    g.eralAtStart = g.frames.front().geometric.eral;

    // The Sun: its altitude over the window and the crossings of each event's
    // altitude.
    auto sunAltitude = [](const ephemeris::Frame &f) { return ephemeris::geometricAltitudeDeg(f, ephemeris::sun(f)); };
    const size_t n = g.frames.size();
    // The Sun's and the Moon's places at each step, for the events and the curves.
    std::vector<ephemeris::Apparent> sunPlaces(n), moonPlaces(n);
    g.sunGeometricDeg.resize(n);
    for (size_t i = 0; i < n; ++i) {
        sunPlaces[i] = ephemeris::sun(g.frames[i]);
        moonPlaces[i] = ephemeris::moon(g.frames[i]);
        g.sunGeometricDeg[i] = ephemeris::geometricAltitudeDeg(g.frames[i], sunPlaces[i]);
    }

    auto sunCrossings = [&](double threshold) {
        std::vector<double> values(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = g.sunGeometricDeg[i] - threshold;
        auto cs = crossings(g.offsets, values, [&](double t) { return sunAltitude(frameAt(t)) - threshold; });
        return std::make_pair(values, cs);
    };
    auto toUtc = [&](std::optional<double> t) -> std::optional<QDateTime> {
        if (!t)
            return std::nullopt;
        return at(*t);
    };

    std::vector<double> sunsetValues;
    std::vector<Crossing> sunsetCrossings;
    struct Pair
    {
        std::optional<QDateTime> *dusk, *dawn;
        double threshold;
    };
    const Pair pairs[] = {{&m_events.sunset, &m_events.sunrise, SunsetAltitudeDeg},
                          {&m_events.civilDusk, &m_events.civilDawn, CivilDeg},
                          {&m_events.nauticalDusk, &m_events.nauticalDawn, NauticalDeg},
                          {&m_events.astronomicalDusk, &m_events.astronomicalDawn, AstronomicalDeg}};
    std::vector<double> bandCuts;
    for (const Pair &p : pairs) {
        const auto [values, cs] = sunCrossings(p.threshold);
        const std::optional<double> dusk = firstOf(cs, false);
        const std::optional<double> dawn = dusk ? lastOf(cs, true, *dusk) : lastOf(cs, true);
        *p.dusk = toUtc(dusk);
        *p.dawn = toUtc(dawn);
        for (const Crossing &c : cs)
            bandCuts.push_back(c.t);
        if (p.threshold == SunsetAltitudeDeg) {
            sunsetValues = values;
            sunsetCrossings = cs;
        }
        if (p.threshold == AstronomicalDeg)
            m_events.astronomicalDarknessHours = timeBelow(g.offsets, values, cs, &g.darkFrom, &g.darkTo) / HourSeconds;
    }
    m_events.sunNeverSets = std::all_of(sunsetValues.begin(), sunsetValues.end(), [](double v) { return v >= 0; });
    m_events.sunNeverRises = std::all_of(sunsetValues.begin(), sunsetValues.end(), [](double v) { return v < 0; });

    // The darkest moment: the lowest sample, refined by golden section.
    {
        const auto lowest = std::min_element(g.sunGeometricDeg.begin(), g.sunGeometricDeg.end());
        const size_t i = size_t(lowest - g.sunGeometricDeg.begin());
        double a = g.offsets[i > 0 ? i - 1 : 0], b = g.offsets[std::min(i + 1, n - 1)];
        const double r = (std::sqrt(5.0) - 1) / 2;
        double c = b - r * (b - a), d = a + r * (b - a);
        double fc = sunAltitude(frameAt(c)), fd = sunAltitude(frameAt(d));
        while (b - a > 5.0) {
            if (fc < fd) {
                b = d;
                d = c;
                fd = fc;
                c = b - r * (b - a);
                fc = sunAltitude(frameAt(c));
            } else {
                a = c;
                c = d;
                fc = fd;
                d = a + r * (b - a);
                fd = sunAltitude(frameAt(d));
            }
        }
        m_events.lowestSunAltitudeDeg = std::min({*lowest, fc, fd});
    }

    // The Moon: its upper limb at the horizon with standard refraction.
    auto moonLimbOf = [](const ephemeris::Frame &f, const ephemeris::Apparent &m) {
        const double semidiameter = std::asin(ephemeris::MoonRadiusKm * 1000.0 / (m.distanceAu * ERFA_DAU)) * DegPerRad;
        return ephemeris::geometricAltitudeDeg(f, m) + HorizonRefractionDeg + semidiameter;
    };
    auto moonLimb = [&](const ephemeris::Frame &f) { return moonLimbOf(f, ephemeris::moon(f)); };
    {
        std::vector<double> values(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = moonLimbOf(g.frames[i], moonPlaces[i]);
        const auto cs = crossings(g.offsets, values, [&](double t) { return moonLimb(frameAt(t)); });
        m_events.moonrise = toUtc(firstOf(cs, true));
        m_events.moonset = toUtc(firstOf(cs, false));
    }
    m_events.moonFractionAtMidnight = ephemeris::moonIlluminatedFraction(g.midnight);

    // The chart: an hour before sunset to an hour after sunrise, within the
    // window.
    const double chartFrom = m_events.sunset ? std::max(0.0, start.msecsTo(*m_events.sunset) / 1000.0 - HourSeconds) : 0.0;
    double chartTo = m_events.sunrise ? std::min(g.windowSeconds, start.msecsTo(*m_events.sunrise) / 1000.0 + HourSeconds)
                                      : g.windowSeconds;
    if (chartTo <= chartFrom)
        chartTo = g.windowSeconds;
    m_start = at(chartFrom);
    m_end = at(chartTo);

    // Curves: the grid's samples inside the chart, with its ends.
    auto addSample = [&](std::vector<TimedAltitude> &curve, const QDateTime &utc, const ephemeris::Observed &o) {
        curve.push_back({utc, o.altitudeDeg, o.geometricAltitudeDeg, o.azimuthDeg});
    };
    auto sample = [&](const ephemeris::Frame &f, const QDateTime &utc, const ephemeris::Apparent &sun,
                      const ephemeris::Apparent &moon) {
        addSample(m_sun, utc, ephemeris::observe(f, sun));
        addSample(m_moon, utc, ephemeris::observe(f, moon));
    };
    auto sampleAt = [&](double offset, const QDateTime &utc) {
        const ephemeris::Frame f = frameAt(offset);
        sample(f, utc, ephemeris::sun(f), ephemeris::moon(f));
    };
    m_sun.reserve(n + 2);
    m_moon.reserve(n + 2);
    sampleAt(chartFrom, m_start);
    for (size_t i = 0; i < n; ++i)
        if (g.offsets[i] > chartFrom && g.offsets[i] < chartTo)
            sample(g.frames[i], at(g.offsets[i]), sunPlaces[i], moonPlaces[i]);
    sampleAt(chartTo, m_end);

    // Bands: the chart cut at every crossing, each piece named at its middle.
    bandCuts.push_back(chartFrom);
    bandCuts.push_back(chartTo);
    std::sort(bandCuts.begin(), bandCuts.end());
    for (size_t i = 0; i + 1 < bandCuts.size(); ++i) {
        const double a = std::max(bandCuts[i], chartFrom), b = std::min(bandCuts[i + 1], chartTo);
        if (b - a < 1.0)
            continue;
        const SkyBand band = bandForSunAltitude(sunAltitude(frameAt((a + b) / 2)));
        if (!m_bands.empty() && m_bands.back().band == band)
            m_bands.back().endUtc = at(b);
        else
            m_bands.push_back({at(a), at(b), band});
    }
    m_grid = std::move(grid);
}

QDateTime NightPlan::chartStartUtc() const
{
    return m_start;
}

QDateTime NightPlan::chartEndUtc() const
{
    return m_end;
}

QDateTime NightPlan::windowStartUtc() const
{
    return siteTimeUtc(m_night, QTime(12, 0), timeZone());
}

QDateTime NightPlan::windowEndUtc() const
{
    return siteTimeUtc(m_night.addDays(1), QTime(12, 0), timeZone());
}

QDateTime NightPlan::localMidnightUtc() const
{
    return siteTimeUtc(m_night.addDays(1), QTime(0, 0), timeZone());
}

std::vector<TimedAltitude> NightPlan::targetCurve(const SkyTarget &target) const
{
    std::vector<TimedAltitude> curve;
    curve.reserve(m_sun.size());
    const NightGrid &g = *m_grid;
    // The apparent place changes by far less than an arc-second in a night;
    // only the Earth's rotation moves the target.
    const ephemeris::Apparent place = ephemeris::star(g.midnight, target.raDeg, target.decDeg);
    for (const TimedAltitude &s : m_sun) {
        ephemeris::Frame f = g.midnight;
        const ephemeris::Moment m = ephemeris::moment(s.utc);
        eraAper13(m.ut11, m.ut12, &f.refracted);
        eraAper13(m.ut11, m.ut12, &f.geometric);
        const ephemeris::Observed o = ephemeris::observe(f, place);
        curve.push_back({s.utc, o.altitudeDeg, o.geometricAltitudeDeg, o.azimuthDeg});
    }
    return curve;
}

namespace {

// A point's observed place at `offset` seconds from the window's start, the
// frame of local midnight turned to that instant.
ephemeris::Observed observedAt(const NightGrid &g, const ephemeris::Apparent &place, double offset)
{
    ephemeris::Frame f = g.midnight;
    const double days = offset / 86400.0;
    eraAper13(g.windowStart.ut11, g.windowStart.ut12 + days, &f.refracted);
    eraAper13(g.windowStart.ut11, g.windowStart.ut12 + days, &f.geometric);
    return ephemeris::observe(f, place);
}

double geometricAt(const NightGrid &g, const ephemeris::Apparent &place, double offset)
{
    ephemeris::Frame f = g.midnight;
    eraAper13(g.windowStart.ut11, g.windowStart.ut12 + offset / 86400.0, &f.geometric);
    return ephemeris::geometricAltitudeDeg(f, place);
}

double refineZero(double a, double b, const std::function<double(double)> &fn)
{
    return zeroBetween(a, b, fn(a), fn(b), fn);
}

} // namespace

TargetEvents NightPlan::targetEvents(const SkyTarget &target) const
{
    const NightGrid &g = *m_grid;
    TargetEvents ev;
    const ephemeris::Apparent place = ephemeris::star(g.midnight, target.raDeg, target.decDeg);
    const double phi = std::asin(g.sinLatitude) * DegPerRad;
    const double dec = place.di * DegPerRad;
    const double upper = 90.0 - std::abs(phi - dec);
    const double lower = std::abs(phi + dec) - 90.0;
    ev.circumpolar = lower > -HorizonRefractionDeg;
    ev.neverRises = upper < -HorizonRefractionDeg;

    // The transit nearest local midnight: the local hour angle's zero,
    // stepped from the window's start and refined.
    auto hourAngle = [&](double offset) {
        ephemeris::Frame f = g.midnight;
        eraAper13(g.windowStart.ut11, g.windowStart.ut12 + offset / 86400.0, &f.geometric);
        return std::remainder(f.geometric.eral - place.ri, 2 * ERFA_DPI);
    };
    std::optional<double> transit;
    for (double t = -12 * HourSeconds; t < g.windowSeconds + 12 * HourSeconds; t += HourSeconds) {
        const double ha = hourAngle(t), hb = hourAngle(t + HourSeconds);
        if (ha < 0 && hb >= 0 && hb - ha < ERFA_DPI) {
            const double c = refineZero(t, t + HourSeconds, hourAngle);
            if (!transit || std::abs(c - g.midnightOffset) < std::abs(*transit - g.midnightOffset))
                transit = c;
        }
    }
    const QDateTime start = windowStartUtc();
    auto at = [&](double offset) { return start.addMSecs(qint64(std::llround(offset * 1000.0))); };
    if (transit) {
        ev.transit = at(*transit);
        ev.transitAltitudeDeg = observedAt(g, place, *transit).altitudeDeg;
        if (!ev.circumpolar && !ev.neverRises) {
            auto above = [&](double t) { return geometricAt(g, place, t) + HorizonRefractionDeg; };
            // Below the horizon at the lower culmination, half a sidereal day away.
            const double half = ERFA_DPI / NightGrid::EraRate;
            ev.rise = at(refineZero(*transit - half, *transit, above));
            ev.set = at(refineZero(*transit, *transit + half, above));
        }
    }

    // Hours above the minimum altitude and the horizon in darkness: each step
    // of the grid, the part above (linear between the samples) within the
    // part dark.
    std::vector<double> clearance(g.offsets.size());
    for (size_t i = 0; i < g.offsets.size(); ++i) {
        const ephemeris::Observed o = observedAt(g, place, g.offsets[i]);
        const double floor = std::max(m_settings.minimumAltitudeDeg, m_sky.site().horizon.altitudeAt(o.azimuthDeg));
        clearance[i] = o.altitudeDeg - floor;
    }
    double seconds = 0;
    for (size_t i = 0; i + 1 < g.offsets.size(); ++i) {
        if (g.darkTo[i] <= g.darkFrom[i])
            continue;
        const double a = g.offsets[i], b = g.offsets[i + 1];
        const double ca = clearance[i], cb = clearance[i + 1];
        double lo = a, hi = b;
        if (ca < 0 && cb < 0)
            continue;
        if (ca < 0)
            lo = a + (b - a) * (-ca) / (cb - ca);
        else if (cb < 0)
            hi = a + (b - a) * ca / (ca - cb);
        seconds += std::max(0.0, std::min(hi, g.darkTo[i]) - std::max(lo, g.darkFrom[i]));
    }
    ev.hoursAboveMinimumInDarkness = seconds / HourSeconds;
    ev.moonSeparationAtMidnightDeg = ephemeris::separationDeg(g.moonAtMidnight, place);
    return ev;
}
