/*
 * Writes and parses the tab-separated target list, and turns each catalogue object into one table
 * row for a planned night. Parsing checks the size, the signature line, the field count and the
 * numeric ranges, and reports the first bad line through KorvaneError. readCatalogueTargets adds
 * the file path to that message. computeTargetRows reads the plan's night grid once and caches
 * per-step rotation terms and the steps that contain darkness. It then derives each target's
 * events from its apparent place at midnight. The rows point into the given targets vector, so
 * that vector must outlive them.
 */
#include "targettable.h"

#include "korvaneerror.h"
#include "nightgrid.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr QByteArrayView Signature = "# Korvane targets 1";
// readCatalogueTargets reads one byte past this limit, so an oversized file is refused by the
// parser instead of being silently cut short.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
constexpr int MaxTargets = 20000;
constexpr int Fields = 8;
constexpr double DegPerRad = 180.0 / ERFA_DPI;
constexpr double HorizonRefractionDeg = 34.0 / 60.0;

// Tabs and line breaks become spaces, so a text value cannot split a record or add fields: "A\tB"
// is written as "A B".
QByteArray field(const QString &text)
{
    QString t = text;
    t.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return t.toUtf8();
}

// An unknown value is written as an empty field, which the parser reads back as the sentinel (99
// for magnitude, 0 for size).
QByteArray optionalNumber(double value, bool known)
{
    return known ? QByteArray::number(value, 'g', 10) : QByteArray();
}

} // namespace

QByteArray encodeCatalogueTargets(const std::vector<CatalogueTarget> &targets)
{
    // The parser rejects any input whose first line is not exactly this signature.
    QByteArray out = Signature.toByteArray() + '\n';
    for (const CatalogueTarget &t : targets) {
        // The field order matches the parser's. Magnitude is written only below 99 and size only
        // above 0, so both sentinels round-trip as empty fields.
        out += field(t.sky.name) + '\t' + field(t.type) + '\t' + QByteArray::number(t.sky.raDeg, 'f', 6) + '\t'
               + QByteArray::number(t.sky.decDeg, 'f', 6) + '\t' + optionalNumber(t.magnitude, t.magnitude < 99.0)
               + '\t' + optionalNumber(t.sizeArcmin, t.sizeArcmin > 0.0) + '\t' + field(t.commonName) + '\t'
               + field(t.constellation) + '\n';
    }
    return out;
}

std::vector<CatalogueTarget> parseCatalogueTargets(QByteArrayView content)
{
    // Checked before splitting, so an oversized input is refused before the line list is built.
    if (content.size() > MaxFileBytes)
        throw KorvaneError(QStringLiteral("The file is larger than 4 MB."));
    if (content.contains('\0'))
        throw KorvaneError(QStringLiteral("The file is not a text file."));
    std::vector<CatalogueTarget> targets;
    int lineNumber = 0;
    // A trailing newline leaves a final empty element, which the empty-line check below skips.
    const QList<QByteArray> lines = QByteArray(content.data(), content.size()).split('\n');
    for (QByteArray line : lines) {
        ++lineNumber;
        // Dropping the carriage return accepts CRLF files, including on the signature line.
        if (line.endsWith('\r'))
            line.chop(1);
        // lineNumber is captured by reference, so each message names the current 1-based line.
        auto fail = [&](const QString &reason) {
            throw KorvaneError(QStringLiteral("Line %1: %2").arg(lineNumber).arg(reason));
        };
        if (lineNumber == 1) {
            if (line != Signature)
                fail(QStringLiteral("This is not a Korvane target list."));
            continue;
        }
        if (line.isEmpty())
            continue;
        // Checked before the line is parsed: a file with exactly 20000 objects passes, and the
        // next non-empty line fails.
        if (int(targets.size()) == MaxTargets)
            fail(QStringLiteral("More than %1 objects.").arg(MaxTargets));
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != Fields)
            fail(QStringLiteral("%1 fields, %2 expected.").arg(f.size()).arg(Fields));
        // Rejects unparsable, NaN, infinite and out-of-range text, and quotes at most 20 bytes of
        // it. For example, RA "361" fails against the range 0 to 360.
        auto number = [&](const QByteArray &text, double lo, double hi, const char *what) {
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok || !std::isfinite(v) || v < lo || v > hi)
                fail(QStringLiteral("The %1 \"%2\" is not a number from %3 to %4.")
                         .arg(QLatin1String(what), QString::fromUtf8(text.left(20)))
                         .arg(lo)
                         .arg(hi));
            return v;
        };
        CatalogueTarget t;
        t.sky.name = QString::fromUtf8(f[0]).trimmed();
        // The name is trimmed first and measured in QString units; only it is refused when too
        // long.
        if (t.sky.name.isEmpty() || t.sky.name.size() > 40)
            fail(QStringLiteral("The name is empty or longer than 40 characters."));
        // The other text fields are truncated by bytes rather than refused.
        t.type = QString::fromUtf8(f[1].left(60));
        t.sky.raDeg = number(f[2], 0, 360, "right ascension");
        t.sky.decDeg = number(f[3], -90, 90, "declination");
        t.magnitude = f[4].isEmpty() ? 99.0 : number(f[4], -30, 40, "magnitude");
        t.sizeArcmin = f[5].isEmpty() ? 0.0 : number(f[5], 0, 10000, "size");
        t.commonName = QString::fromUtf8(f[6].left(200));
        t.constellation = QString::fromUtf8(f[7].left(20));
        targets.push_back(std::move(t));
    }
    if (lineNumber == 0 || lines.isEmpty())
        throw KorvaneError(QStringLiteral("The file is empty."));
    return targets;
}

std::vector<CatalogueTarget> readCatalogueTargets(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot read \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // At most one byte over the limit is read, which is enough for the parser to detect an
    // oversized file.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    try {
        return parseCatalogueTargets(bytes);
    } catch (const KorvaneError &e) {
        // The parser's "Line N: reason" follows the path in native separators.
        throw KorvaneError(QStringLiteral("Cannot read \"%1\". %2").arg(QDir::toNativeSeparators(path), e.message()));
    }
}

std::vector<TargetRow> computeTargetRows(const NightPlan &plan, const std::vector<CatalogueTarget> &targets,
                                         const CameraFrame &frame)
{
    const NightGrid &g = plan.grid();
    const size_t steps = g.offsets.size();
    const HorizonProfile &horizon = g.site.horizon;

    // Per step: the local Earth rotation angle's cosine and sine; the steps
    // with darkness in them.
    std::vector<double> cosE(steps), sinE(steps);
    // The hour angle is eral minus the target's RA, so cos H and sin H come from these cached
    // values with a few multiplications per target per step.
    for (size_t i = 0; i < steps; ++i) {
        cosE[i] = std::cos(g.frames[i].geometric.eral);
        sinE[i] = std::sin(g.frames[i].geometric.eral);
    }
    std::vector<size_t> darkSteps;
    // Step i covers offsets[i] to offsets[i+1], which is why the loop stops one short.
    // darkFrom/darkTo bound the dark part of that interval, and steps with no dark part are
    // dropped.
    for (size_t i = 0; i + 1 < steps; ++i)
        if (g.darkTo[i] > g.darkFrom[i])
            darkSteps.push_back(i);

    // The minimum altitude is seen with refraction: the geometric altitude
    // that refraction lifts to it.
    auto geometricFor = [&](double apparentDeg) {
        // Fixed-point iteration: geometric = apparent minus the refraction at the geometric
        // altitude, repeated six times, with refraction taken at midnight.
        double geo = apparentDeg;
        for (int k = 0; k < 6; ++k)
            geo = apparentDeg - ephemeris::refractionDeg(g.midnight, geo);
        return geo;
    };
    const double minimum = plan.settings().minimumAltitudeDeg;
    // Comparisons are made on sines, which rise monotonically over -90 to 90 degrees, so no asin
    // is needed per step.
    const double sinFloor = std::sin(geometricFor(minimum) / DegPerRad);
    double horizonTop = -90;
    for (const HorizonPoint &p : horizon.points())
        horizonTop = std::max(horizonTop, p.altitudeDeg);
    // If the profile has no point above the minimum (or has no points, leaving -90), azimuths are
    // never computed.
    const bool horizonMatters = horizonTop > minimum;

    const double sphi = g.sinLatitude, cphi = g.cosLatitude;
    // Rise and set are taken at a geometric altitude of -34 arc-minutes.
    const double sinRiseAltitude = std::sin(-HorizonRefractionDeg / DegPerRad);
    const double siderealDaySeconds = 2 * ERFA_DPI / NightGrid::EraRate;
    const QDateTime start = plan.windowStartUtc();
    auto at = [&](double offset) { return start.addMSecs(qint64(std::llround(offset * 1000.0))); };

    const double shortSide = std::min(frame.fovXArcmin, frame.fovYArcmin);
    double mosaicShort = std::min(frame.mosaicXArcmin, frame.mosaicYArcmin);
    // A mosaic side of zero, a negative side or NaN falls back to the panel's short side.
    if (!(mosaicShort > 0))
        mosaicShort = shortSide;

    std::vector<TargetRow> rows;
    rows.reserve(targets.size());
    std::vector<double> clearance(steps);
    for (const CatalogueTarget &target : targets) {
        TargetRow row;
        row.target = &target;
        // For example, a 30' object in a 60' x 40' frame gives 0.75; a zero short side gives 0.
        row.fillOfFrame = shortSide > 0 ? target.sizeArcmin / shortSide : 0.0;
        row.fitsMosaic = target.sizeArcmin <= mosaicShort;

        const ephemeris::Apparent place = ephemeris::star(g.midnight, target.sky.raDeg, target.sky.decDeg);
        const double sd = std::sin(place.di), cd = std::cos(place.di);
        const double cr = std::cos(place.ri), sr = std::sin(place.ri);
        // The altitude follows sin(alt) = a + b cos H, where a and b are fixed for the whole night
        // because the place is taken once.
        const double a = sphi * sd, b = cphi * cd;
        TargetEvents &ev = row.events;

        // Transit, rise and set from the hour angle: the transit nearest
        // local midnight.
        const double h0 = std::remainder(g.eralAtStart - place.ri, 2 * ERFA_DPI);
        double transit = std::fmod(-h0 + 2 * ERFA_DPI, 2 * ERFA_DPI) / NightGrid::EraRate;
        // Whole sidereal days are added or removed until the transit lies within half a day of
        // local midnight.
        while (transit + siderealDaySeconds / 2 < g.midnightOffset)
            transit += siderealDaySeconds;
        while (transit - siderealDaySeconds / 2 > g.midnightOffset)
            transit -= siderealDaySeconds;
        // At transit cos H = 1; clamping keeps rounding just past plus or minus 1 out of asin.
        const double upperGeo = std::asin(std::clamp(a + b, -1.0, 1.0)) * DegPerRad;
        ev.transit = at(transit);
        ev.transitAltitudeDeg = upperGeo + ephemeris::refractionDeg(g.midnight, upperGeo);
        // cosRise is cos H at the rise altitude. With b <= 0 (cos Dec times cos latitude), the
        // altitude does not vary with H, so the target is forced to be always up (-2) or never up
        // (2).
        const double cosRise = b > 0 ? (sinRiseAltitude - a) / b : (a > sinRiseAltitude ? -2.0 : 2.0);
        ev.circumpolar = cosRise <= -1.0;
        ev.neverRises = cosRise >= 1.0;
        if (!ev.circumpolar && !ev.neverRises) {
            // Rise and set are symmetric about transit, at plus or minus acos(cosRise) of rotation
            // converted to seconds.
            const double half = std::acos(cosRise) / NightGrid::EraRate;
            ev.rise = at(transit - half);
            ev.set = at(transit + half);
        }

        // Hours above the minimum in darkness, on the grid: sin(altitude)
        // against the floor's, linear within a step.
        double seconds = 0;
        if (!ev.neverRises && !darkSteps.empty()) {
            // The clearance is positive when the target is above the floor. Where the horizon
            // profile there is higher than the minimum, it replaces the floor; azimuth is computed
            // only when the target already clears the minimum.
            auto clearanceAt = [&](size_t i) {
                const double cosH = cosE[i] * cr + sinE[i] * sr;
                const double sinAlt = a + b * cosH;
                double c = sinAlt - sinFloor;
                if (horizonMatters && c > 0) {
                    const double sinH = sinE[i] * cr - cosE[i] * sr;
                    const double az = std::atan2(-cd * sinH, sd * cphi - cd * cosH * sphi) * DegPerRad;
                    const double wall = horizon.altitudeAt(az);
                    if (wall > minimum)
                        c = sinAlt - std::sin(geometricFor(wall) / DegPerRad);
                }
                return c;
            };
            // Adjacent dark steps share a grid point, so step i's start reuses the previous end.
            // size_t(-1) matches no step on the first pass.
            size_t last = size_t(-1);
            double cLast = 0;
            for (size_t i : darkSteps) {
                const double ca = (i == last) ? cLast : clearanceAt(i);
                const double cb = clearanceAt(i + 1);
                last = i + 1;
                cLast = cb;
                if (ca < 0 && cb < 0)
                    continue;
                const double t0 = g.offsets[i], t1 = g.offsets[i + 1];
                double lo = t0, hi = t1;
                // The floor crossing is interpolated linearly. For example, ca = -0.01, cb = 0.03
                // over 0..600 s gives lo = 150 s.
                if (ca < 0)
                    lo = t0 + (t1 - t0) * (-ca) / (cb - ca);
                else if (cb < 0)
                    hi = t0 + (t1 - t0) * ca / (ca - cb);
                // The above-floor part is clipped to the step's dark interval; no overlap counts
                // zero.
                seconds += std::max(0.0, std::min(hi, g.darkTo[i]) - std::max(lo, g.darkFrom[i]));
            }
        }
        ev.hoursAboveMinimumInDarkness = seconds / 3600.0;
        // Uses the same single midnight place and the Moon's midnight position.
        ev.moonSeparationAtMidnightDeg = ephemeris::separationDeg(g.moonAtMidnight, place);
        rows.push_back(row);
    }
    return rows;
}
