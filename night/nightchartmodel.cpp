/*
 * Builds what the night chart draws from a NightPlan, and formats the plan's figures as text.
 * makeNightChartModel copies the chart span, zone, minimum altitude, Moon curve and bands, and
 * keeps now only inside the span. For a target it measures each sample's margin above the higher
 * of the minimum altitude and the horizon there. It then splits the curve into solid and dashed
 * runs at interpolated crossing instants. The nighttext functions read the same plan: clock rounds
 * instants to the minute, and summary, hover and targetCaption assemble their lines from it.
 */
#include "nightchartmodel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The instant between two samples where a quantity that is `a` at the first
// and `b` at the second passes `level`, by straight interpolation.
QDateTime crossing(const QDateTime &t0, double a, const QDateTime &t1, double b, double level)
{
    const qint64 span = t0.msecsTo(t1);
    // Equal values give no fraction to interpolate (it would divide by zero), so the first sample
    // stands in for the crossing.
    if (a == b)
        return t0;
    // The clamp keeps the result within [t0, t1]. For example, a = -2 and b = 6 at level 0 give f
    // = 0.25, which over a 300000 ms step is t0 + 75000 ms.
    const double f = std::clamp((level - a) / (b - a), 0.0, 1.0);
    return t0.addMSecs(qint64(std::llround(f * double(span))));
}

} // namespace

NightChartModel makeNightChartModel(const NightPlan &plan, const std::optional<SkyTarget> &target,
                                    const QDateTime &nowUtc)
{
    NightChartModel model;
    model.startUtc = plan.chartStartUtc();
    model.endUtc = plan.chartEndUtc();
    model.zone = plan.sky().site().timeZone();
    model.minimumAltitudeDeg = plan.settings().minimumAltitudeDeg;
    model.moon = plan.moonCurve();
    model.moonFraction = plan.events().moonFractionAtMidnight;
    for (const BandSpan &span : plan.bands())
        model.bands.push_back({span.startUtc, span.endUtc, span.band});
    // The range is inclusive at both ends; any other instant, or an invalid one, leaves nowUtc
    // empty and no line is drawn.
    if (nowUtc.isValid() && nowUtc >= model.startUtc && nowUtc <= model.endUtc)
        model.nowUtc = nowUtc;
    model.target = target;
    if (!target)
        return model;

    const HorizonProfile &horizon = plan.sky().site().horizon;
    // The target's altitude over the chart, and how far it stands above
    // what it must clear (the minimum altitude or the horizon, whichever is
    // higher there): solid where that margin is positive.
    const std::vector<TimedAltitude> points = plan.targetCurve(*target);
    std::vector<double> margins;
    margins.reserve(points.size());
    for (const TimedAltitude &point : points) {
        // With a flat horizon the ground is taken as 0 and horizonUnderTarget stays empty.
        const double ground = horizon.isFlat() ? 0.0 : horizon.altitudeAt(point.azimuthDeg);
        // For example, altitude 35 with a minimum of 30 and a horizon of 40 at that azimuth gives
        // a margin of -5, so that sample is dashed.
        margins.push_back(point.altitudeDeg - std::max(model.minimumAltitudeDeg, ground));
        if (!horizon.isFlat())
            model.horizonUnderTarget.push_back({point.utc, ground});
    }
    if (points.empty())
        return model;
    ChartCurve curve;
    // A margin of exactly 0 counts as dashed; only a positive margin is solid.
    curve.solid = margins.front() > 0;
    curve.points.push_back(points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        const bool solid = margins[i] > 0;
        if (solid != curve.solid) {
            // The margins cross zero here, so the crossing of level 0 is the instant the curve
            // changes style.
            const QDateTime at = crossing(points[i - 1].utc, margins[i - 1], points[i].utc, margins[i], 0.0);
            // The altitude is interpolated by the same fraction of the interval as the rounded
            // crossing instant. A zero-length interval takes f = 0.
            const double f = points[i - 1].utc.msecsTo(points[i].utc) > 0
                ? double(points[i - 1].utc.msecsTo(at)) / double(points[i - 1].utc.msecsTo(points[i].utc))
                : 0.0;
            TimedAltitude edge = points[i - 1];
            edge.utc = at;
            edge.altitudeDeg += f * (points[i].altitudeDeg - points[i - 1].altitudeDeg);
            // The edge point closes the old run and opens the new one, so neighbouring curves
            // share their end point.
            curve.points.push_back(edge);
            model.targetCurves.push_back(std::move(curve));
            curve = ChartCurve{};
            curve.solid = solid;
            curve.points.push_back(edge);
        }
        curve.points.push_back(points[i]);
    }
    // The run in progress is always pushed, so a non-empty curve yields at least one ChartCurve.
    model.targetCurves.push_back(std::move(curve));
    return model;
}

namespace nighttext {

namespace {

QString degrees(double value, const QLocale &locale, int decimals = 1)
{
    QString text = locale.toString(value, 'f', decimals);
    return text + QChar(0x00B0);
}

QString hours(double value, const QLocale &locale)
{
    return locale.toString(value, 'f', 1) + QStringLiteral(" h");
}

QString percent(double fraction, const QLocale &locale)
{
    // The fraction is rounded to a whole percent: 0.437 gives "44 %".
    return locale.toString(std::lround(fraction * 100.0)) + QStringLiteral(" %");
}

QString timeOrNone(const std::optional<QDateTime> &utc, const QTimeZone &zone)
{
    return utc ? clock(*utc, zone) : QStringLiteral("none");
}

// The value is rounded to whole seconds before it is split, so the seconds never read 60. For
// example, 10.6847 with units "hms" gives 38465 s, which reads "10h41m05s". units must hold three
// characters.
QString sexagesimal(double value, int wholeWidth, const QString &units, bool sign)
{
    const QChar signChar = value < 0 ? QLatin1Char('-') : QLatin1Char('+');
    qint64 seconds = std::llround(std::abs(value) * 3600.0);
    const qint64 whole = seconds / 3600;
    seconds %= 3600;
    const QString text = QStringLiteral("%1%2%3%4%5%6")
                             .arg(whole, wholeWidth, 10, QLatin1Char('0'))
                             .arg(units.at(0))
                             .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                             .arg(units.at(1))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                             .arg(units.at(2));
    return sign ? signChar + text : text;
}

} // namespace

QString clock(const QDateTime &utc, const QTimeZone &zone)
{
    // Rounded to the minute before the zone is applied, so that 21:46:30
    // reads 21:47 whatever the zone's offset.
    const qint64 ms = utc.toMSecsSinceEpoch();
    const qint64 minute = 60000;
    // Integer division truncates toward zero, so negative instants use the mirrored offset. Then
    // -30000 ms becomes 0 and -30001 ms becomes -60000, so halves round up for either sign.
    const qint64 rounded = (ms >= 0 ? (ms + minute / 2) : (ms - minute / 2 + 1)) / minute * minute;
    return QDateTime::fromMSecsSinceEpoch(rounded, zone).toString(QStringLiteral("HH:mm"));
}

QString bandName(SkyBand band)
{
    switch (band) {
    case SkyBand::Day:
        return QStringLiteral("Day");
    case SkyBand::Civil:
        return QStringLiteral("Civil twilight");
    case SkyBand::Nautical:
        return QStringLiteral("Nautical twilight");
    case SkyBand::Astronomical:
        return QStringLiteral("Astronomical twilight");
    case SkyBand::Night:
        return QStringLiteral("Night");
    }
    // This is reached only for a value outside the listed enumerators, and gives an empty name.
    return {};
}

QString targetCaption(const SkyTarget &target, const QLocale &)
{
    // Degrees become hours and are wrapped into [0, 24): raDeg = -15 gives -1 h, then 23 h.
    double ra = std::fmod(target.raDeg / 15.0, 24.0);
    if (ra < 0)
        ra += 24.0;
    QString position = QStringLiteral("RA %1, Dec %2")
                           .arg(sexagesimal(ra, 2, QStringLiteral("hms"), false),
                                sexagesimal(target.decDeg, 2, QStringLiteral("°′″"), true));
    // Rounding to the second can carry 23h59m59.9s up to 24h, which is shown as 00h.
    if (position.contains(QLatin1String("24h")))
        position.replace(QLatin1String("RA 24h"), QLatin1String("RA 00h"));
    return target.name.isEmpty() ? position : QStringLiteral("%1 (%2)").arg(target.name, position);
}

QStringList summary(const NightPlan &plan, const std::optional<SkyTarget> &target, const QLocale &locale)
{
    const NightEvents &e = plan.events();
    const QTimeZone zone = plan.sky().site().timeZone();
    QStringList lines;

    // A Sun that never sets is checked first, so at most one of the three Sun lines is written.
    if (e.sunNeverSets)
        lines << QStringLiteral("The Sun does not set this night.");
    else if (e.sunNeverRises)
        lines << QStringLiteral("The Sun does not rise this night.");
    else
        lines << QStringLiteral("Sunset %1, sunrise %2").arg(timeOrNone(e.sunset, zone), timeOrNone(e.sunrise, zone));

    // The entries refer to the optionals in e, which outlive the loop.
    const struct
    {
        const char *name;
        const std::optional<QDateTime> &dusk, &dawn;
    } twilights[] = {
        {"Civil twilight", e.civilDusk, e.civilDawn},
        {"Nautical twilight", e.nauticalDusk, e.nauticalDawn},
        {"Astronomical twilight", e.astronomicalDusk, e.astronomicalDawn},
    };
    for (const auto &t : twilights) {
        // When only one of the two is present, the missing one reads "none".
        if (!t.dusk && !t.dawn)
            continue; // not reached, or not left: the lines below say which
        lines << QStringLiteral("%1: ends %2, begins %3")
                     .arg(QLatin1String(t.name), timeOrNone(t.dusk, zone), timeOrNone(t.dawn, zone));
    }
    // -18 matches the astronomical threshold of bandForSunAltitude, so the band named is that of
    // the Sun's lowest point. For example, -15.2 gives nautical twilight.
    if (e.lowestSunAltitudeDeg > -18.0) {
        lines << QStringLiteral("No astronomical night: the Sun gets down to %1 (%2).")
                     .arg(degrees(e.lowestSunAltitudeDeg, locale),
                          bandName(NightPlan::bandForSunAltitude(e.lowestSunAltitudeDeg)).toLower());
    } else {
        lines << QStringLiteral("Astronomical darkness: %1").arg(hours(e.astronomicalDarknessHours, locale));
    }

    std::optional<TargetEvents> te;
    if (target) {
        te = plan.targetEvents(*target);
        const QString name = target->name.isEmpty() ? QStringLiteral("Target") : target->name;
        QString line;
        // A target that never rises gets that line alone. A circumpolar one shows "circumpolar" in
        // place of its rise and set times.
        if (te->neverRises) {
            line = QStringLiteral("%1 does not rise").arg(name);
        } else {
            QStringList parts;
            if (te->circumpolar)
                parts << QStringLiteral("circumpolar");
            else
                parts << QStringLiteral("rises %1").arg(timeOrNone(te->rise, zone));
            // Without a transit time, the transit altitude is reported as the highest.
            parts << (te->transit ? QStringLiteral("transits %1 at %2")
                                        .arg(clock(*te->transit, zone), degrees(te->transitAltitudeDeg, locale))
                                  : QStringLiteral("highest %1").arg(degrees(te->transitAltitudeDeg, locale)));
            if (!te->circumpolar)
                parts << QStringLiteral("sets %1").arg(timeOrNone(te->set, zone));
            line = name + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        }
        lines << line;
        // This line is written even when the target never rises; the minimum altitude is shown
        // without decimals.
        lines << QStringLiteral("Above %1 in astronomical darkness: %2")
                     .arg(degrees(plan.settings().minimumAltitudeDeg, locale, 0),
                          hours(te->hoursAboveMinimumInDarkness, locale));
    }

    QStringList moonParts;
    if (e.moonrise)
        moonParts << QStringLiteral("rises %1").arg(clock(*e.moonrise, zone));
    if (e.moonset)
        moonParts << QStringLiteral("sets %1").arg(clock(*e.moonset, zone));
    // With neither moonrise nor moonset, the Moon is called up if any sample of the chart's Moon
    // curve is above 0 degrees.
    if (!e.moonrise && !e.moonset) {
        const auto &curve = plan.moonCurve();
        const bool up = std::any_of(curve.begin(), curve.end(), [](const TimedAltitude &p) { return p.altitudeDeg > 0; });
        moonParts << (up ? QStringLiteral("up all night") : QStringLiteral("below the horizon all night"));
    }
    moonParts << QStringLiteral("%1 illuminated at midnight").arg(percent(e.moonFractionAtMidnight, locale));
    QString moon = QStringLiteral("Moon: ") + moonParts.join(QStringLiteral(", "));
    // The separation is added only when there is a target, using the value from its events.
    if (te)
        moon += QStringLiteral(", %1 from the target").arg(degrees(te->moonSeparationAtMidnightDeg, locale, 0));
    lines << moon;
    return lines;
}

QString hover(const NightPlan &plan, const std::optional<SkyTarget> &target, const QDateTime &utc,
              const QLocale &locale)
{
    const SkyAtSite &sky = plan.sky();
    const QTimeZone zone = sky.site().timeZone();
    const HorizontalPlace sun = sky.sun(utc);
    QString text = QStringLiteral("%1  %2").arg(clock(utc, zone),
                                                 bandName(NightPlan::bandForSunAltitude(sun.altitudeDeg)));
    if (!target)
        return text;
    const HorizontalPlace place = sky.target(*target, utc);
    const double mass = airmass(place.altitudeDeg);
    // A non-finite airmass, or one of 100 or more, is shown as "-".
    const QString massText = std::isfinite(mass) && mass < 100 ? locale.toString(mass, 'f', 2) : QStringLiteral("-");
    text += QStringLiteral("  Alt %1  Az %2  Airmass %3  Moon %4")
                .arg(degrees(place.altitudeDeg, locale), degrees(place.azimuthDeg, locale), massText,
                     degrees(sky.moonSeparationDeg(*target, utc), locale));
    return text;
}

} // namespace nighttext
