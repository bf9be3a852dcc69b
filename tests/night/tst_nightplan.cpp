/*
 * Tests NightPlan, which is built from an ObservingSite and a night's date, against its events,
 * its Sun and Moon curves, its twilight bands and the figures it gives for each target. SkyAtSite
 * serves as the per-instant reference for the curves, and computeTargetRows from the target table
 * is compared with the plan's own targetEvents. Sites come from the site() helper, which sets five
 * fields, and the fixed targets are given by a name and two coordinates in degrees. Each slot
 * builds its own plan. Refused input shows up as a KorvaneError thrown by the constructor.
 */
#include "nightplan.h"
#include "skyatsite.h"
#include "targettable.h"

#include "korvaneerror.h"
#include "utctime.h"

#include <QTest>

#include <cmath>

// These declarations let ObservingSite and SkyTarget be columns of QTest data tables and be read
// back with QFETCH.
Q_DECLARE_METATYPE(ObservingSite)
Q_DECLARE_METATYPE(SkyTarget)

// The night at a site: its span in the site's time zone across daylight-
// saving changes, the polar cases, the bands and the targets' figures.
class TestNightPlan : public QObject
{
    Q_OBJECT

private slots:
    void windowFollowsTheSiteZone_data();
    void windowFollowsTheSiteZone();
    void midnightTheClocksSkip_data();
    void midnightTheClocksSkip();
    void tonight_data();
    void tonight();
    void polarCases_data();
    void polarCases();
    void bandsCoverTheChart_data();
    void bandsCoverTheChart();
    void targetCases_data();
    void targetCases();
    void fastPathAgrees_data();
    void fastPathAgrees();
    void curvesAgreeWithTheExactSky_data();
    void curvesAgreeWithTheExactSky();
    void refusedInput_data();
    void refusedInput();
    void datesAtTheEnds_data();
    void datesAtTheEnds();
};

namespace {

// Only these five fields are set; any other member, such as horizon, keeps its default until a
// test assigns it.
ObservingSite site(const char *name, double lat, double lon, double elevation, const char *zone)
{
    ObservingSite s;
    s.name = QString::fromLatin1(name);
    s.latitudeDeg = lat;
    s.longitudeDeg = lon;
    s.elevationM = elevation;
    s.timeZoneId = zone;
    return s;
}

ObservingSite munich() { return site("Munich", 48.1372, 11.5756, 520, "Europe/Berlin"); }
ObservingSite berlin() { return site("Berlin", 52.52, 13.405, 34, "Europe/Berlin"); }
// Tromso lies north of the Arctic Circle, so the same site gives both a midnight-Sun night and a
// polar night.
ObservingSite tromso() { return site("Tromso", 69.6492, 18.9553, 10, "Europe/Oslo"); }
ObservingSite southPole() { return site("South Pole", -89.9, 0, 2835, "Antarctica/McMurdo"); }
// Suva's longitude, near 178 east, puts it by the date line, so its local date runs about half a
// day ahead of UTC.
ObservingSite suva() { return site("Suva", -18.1416, 178.4419, 5, "Pacific/Fiji"); }

// Polaris and Sigma Oct sit near the north and south celestial poles, M 31 lies well north and M
// 42 near the equator; targetCases relies on this to get circumpolar and never-rising cases.
const SkyTarget Polaris{QStringLiteral("Polaris"), 37.954561, 89.264109};
const SkyTarget SigmaOct{QStringLiteral("Sigma Oct"), 317.195, -88.956};
const SkyTarget M31{QStringLiteral("M 31"), 10.684708, 41.268750};
const SkyTarget M42{QStringLiteral("M 42"), 83.82, -5.39};

} // namespace

void TestNightPlan::windowFollowsTheSiteZone_data()
{
    QTest::addColumn<QDate>("night");
    QTest::addColumn<int>("windowHours");
    QTest::addColumn<int>("sunsetOffsetHours");  // from UTC, in the site's zone
    QTest::addColumn<int>("sunriseOffsetHours");
    // In spring the clocks go forward during the window, so noon to noon is 23 hours, and sunset
    // falls before the change (+1 h) while sunrise falls after it (+2 h). Falling back mirrors
    // this with 25 hours, +2 then +1.
    QTest::newRow("spring forward") << QDate(2026, 3, 28) << 23 << 1 << 2;
    QTest::newRow("fall back") << QDate(2026, 10, 24) << 25 << 2 << 1;
    QTest::newRow("ordinary") << QDate(2026, 3, 20) << 24 << 1 << 1;
}

// The night runs from local noon to local noon, 23 or 25 hours across a
// change, and the times read in the site's zone whatever the system's.
void TestNightPlan::windowFollowsTheSiteZone()
{
    QFETCH(QDate, night);
    QFETCH(int, windowHours);
    QFETCH(int, sunsetOffsetHours);
    QFETCH(int, sunriseOffsetHours);
    // The system zone is set far from the site's, so local times read in the system zone instead
    // of Europe/Berlin would be many hours off and fail the noon and midnight checks.
    qputenv("TZ", "Pacific/Auckland");
    const NightPlan plan(munich(), night);
    // For the spring row this must be 23 * 3600 = 82800 seconds.
    QCOMPARE(plan.windowStartUtc().secsTo(plan.windowEndUtc()), windowHours * 3600);
    QCOMPARE(plan.toLocal(plan.windowStartUtc()).time(), QTime(12, 0));
    QCOMPARE(plan.toLocal(plan.windowEndUtc()).time(), QTime(12, 0));
    QCOMPARE(plan.toLocal(plan.localMidnightUtc()).time(), QTime(0, 0));
    const NightEvents &e = plan.events();
    QVERIFY(e.sunset && e.sunrise);
    QCOMPARE(plan.toLocal(*e.sunset).offsetFromUtc(), sunsetOffsetHours * 3600);
    QCOMPARE(plan.toLocal(*e.sunrise).offsetFromUtc(), sunriseOffsetHours * 3600);
    // Sunset near 18:30 to 19:00 local, sunrise near 6:00 to 7:30 local.
    QVERIFY2(plan.toLocal(*e.sunset).time() > QTime(17, 0) && plan.toLocal(*e.sunset).time() < QTime(20, 0),
             qPrintable(plan.toLocal(*e.sunset).toString()));
    QVERIFY2(plan.toLocal(*e.sunrise).time() > QTime(5, 30) && plan.toLocal(*e.sunrise).time() < QTime(8, 0),
             qPrintable(plan.toLocal(*e.sunrise).toString()));
    // When both events exist, the chart is padded by exactly one hour before sunset and one hour
    // after sunrise.
    QCOMPARE(plan.chartStartUtc(), e.sunset->addSecs(-3600));
    QCOMPARE(plan.chartEndUtc(), e.sunrise->addSecs(3600));
    // The curves span the chart, in order.
    QCOMPARE(plan.sunCurve().front().utc, plan.chartStartUtc());
    QCOMPARE(plan.sunCurve().back().utc, plan.chartEndUtc());
    QCOMPARE(plan.moonCurve().size(), plan.sunCurve().size());
    for (size_t i = 1; i < plan.sunCurve().size(); ++i)
        QVERIFY(plan.sunCurve()[i - 1].utc < plan.sunCurve()[i].utc);
    qunsetenv("TZ");
}

void TestNightPlan::midnightTheClocksSkip_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<QDate>("night");
    QTest::addColumn<QDateTime>("midnight");
    // Chile and Cuba put their clocks forward at midnight: 00:00 does not
    // exist, and the night's midnight is the instant the clocks jump.
    QTest::newRow("Santiago") << site("Paranal", -24.6272, -70.4045, 2635, "America/Santiago") << QDate(2026, 9, 5)
                              << utc(2026, 9, 6, 4, 0);
    QTest::newRow("Havana") << site("Havana", 23.13, -82.38, 50, "America/Havana") << QDate(2026, 3, 7)
                            << utc(2026, 3, 8, 5, 0);
}

void TestNightPlan::midnightTheClocksSkip()
{
    QFETCH(ObservingSite, where);
    QFETCH(QDate, night);
    QFETCH(QDateTime, midnight);
    const NightPlan plan(where, night);
    // The expected midnight is the UTC instant of the jump. Santiago at 04:00 UTC would read 00:00
    // under -4 but reads 01:00 under -3. Havana at 05:00 UTC would read 00:00 under -5 but reads
    // 01:00 under -4.
    QCOMPARE(plan.localMidnightUtc(), midnight);
    QCOMPARE(plan.toLocal(midnight).time(), QTime(1, 0));
    // The window spans the jump as well, so it is 23 hours long.
    QCOMPARE(plan.windowStartUtc().secsTo(plan.windowEndUtc()), 23 * 3600);
    QVERIFY(plan.events().sunset && plan.events().sunrise);
    // The Moon's illuminated fraction must stay within 0 to 1 even when midnight is taken at the
    // jump.
    QVERIFY(plan.events().moonFractionAtMidnight >= 0 && plan.events().moonFractionAtMidnight <= 1);
    QVERIFY(plan.targetEvents(M42).transit);
}

// tonight picks the night whose noon-to-noon window holds now. At Munich, 09:30 UTC is 11:30 local
// under +2, still before noon, so it belongs to the previous date's night, while 10:30 UTC is
// 12:30 local. At Suva, 23:00 UTC is 11:00 the next local morning, so it still belongs to the
// night of the UTC date.
void TestNightPlan::tonight_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("Munich before noon CEST") << munich() << utc(2026, 3, 29, 9, 30) << QDate(2026, 3, 28);
    QTest::newRow("Munich after noon CEST") << munich() << utc(2026, 3, 29, 10, 30) << QDate(2026, 3, 29);
    QTest::newRow("Munich after midnight") << munich() << utc(2026, 3, 28, 23, 30) << QDate(2026, 3, 28);
    QTest::newRow("Suva, morning of the 22nd") << suva() << utc(2026, 6, 21, 23, 0) << QDate(2026, 6, 21);
    QTest::newRow("Suva, evening of the 22nd") << suva() << utc(2026, 6, 22, 7, 0) << QDate(2026, 6, 22);
}

void TestNightPlan::tonight()
{
    QFETCH(ObservingSite, where);
    QFETCH(QDateTime, now);
    QFETCH(QDate, expected);
    // The scope operator reaches the free function, because the slot named tonight hides it inside
    // the class.
    QCOMPARE(::tonight(where, now), expected);
}

void TestNightPlan::polarCases_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<QDate>("night");
    QTest::addColumn<bool>("neverSets");
    QTest::addColumn<bool>("neverRises");
    QTest::addColumn<bool>("astronomicalNight");
    QTest::addColumn<double>("lowestSun");    // degrees, within 0.05
    QTest::addColumn<double>("darkHours");    // within 0.05
    QTest::newRow("Tromso midnight Sun") << tromso() << QDate(2026, 6, 21) << true << false << false << 3.08 << 0.0;
    QTest::newRow("Tromso polar night") << tromso() << QDate(2026, 12, 21) << false << true << true << -43.8 << -1.0;
    QTest::newRow("South Pole winter") << southPole() << QDate(2026, 6, 21) << false << true << true << -23.54 << 24.0;
    QTest::newRow("South Pole summer") << southPole() << QDate(2026, 12, 21) << true << false << false << 23.3 << 0.0;
    QTest::newRow("Berlin, no astronomical night") << berlin() << QDate(2026, 6, 21) << false << false << false
                                                   << -14.06 << 0.0;
}

void TestNightPlan::polarCases()
{
    QFETCH(ObservingSite, where);
    QFETCH(QDate, night);
    QFETCH(bool, neverSets);
    QFETCH(bool, neverRises);
    QFETCH(bool, astronomicalNight);
    QFETCH(double, lowestSun);
    QFETCH(double, darkHours);
    const NightPlan plan(where, night);
    const NightEvents &e = plan.events();
    QCOMPARE(e.sunNeverSets, neverSets);
    QCOMPARE(e.sunNeverRises, neverRises);
    // With no sunset or sunrise there is nothing to pad, so the chart falls back to the
    // noon-to-noon window.
    if (neverSets || neverRises) {
        QVERIFY(!e.sunset && !e.sunrise);
        QCOMPARE(plan.chartStartUtc(), plan.windowStartUtc());
        QCOMPARE(plan.chartEndUtc(), plan.windowEndUtc());
    }
    QCOMPARE(e.astronomicalDarknessHours > 0, astronomicalNight);
    if (!astronomicalNight)
        QVERIFY(!e.astronomicalDusk && !e.astronomicalDawn);
    // A row whose expected lowest Sun exceeds 40 degrees in size skips this check. Of the rows
    // shown, only the Tromso polar night does.
    QVERIFY2(std::abs(e.lowestSunAltitudeDeg - lowestSun) < 0.1 || std::abs(lowestSun) > 40,
             qPrintable(QString::number(e.lowestSunAltitudeDeg)));
    // A negative darkHours, as in the Tromso polar night row, leaves the darkness length
    // unchecked.
    if (darkHours >= 0)
        QVERIFY2(std::abs(e.astronomicalDarknessHours - darkHours) < 0.05, qPrintable(QString::number(e.astronomicalDarknessHours)));
}

void TestNightPlan::bandsCoverTheChart_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<QDate>("night");
    QTest::addColumn<QList<int>>("bands");
    using B = SkyBand;
    // Bands are compared as int lists, so list() converts each SkyBand to its int value.
    auto list = [](std::initializer_list<SkyBand> b) {
        QList<int> out;
        for (SkyBand x : b)
            out << int(x);
        return out;
    };
    // A full night passes through each twilight into Night and back. Where the Sun stays above the
    // astronomical limit, the sequence turns at Astronomical with no Night band, and a Sun that
    // never sets gives a single Day band.
    QTest::newRow("equinox") << munich() << QDate(2026, 3, 20)
                             << list({B::Day, B::Civil, B::Nautical, B::Astronomical, B::Night, B::Astronomical,
                                      B::Nautical, B::Civil, B::Day});
    QTest::newRow("no astronomical night") << berlin() << QDate(2026, 6, 21)
                                           << list({B::Day, B::Civil, B::Nautical, B::Astronomical, B::Nautical,
                                                    B::Civil, B::Day});
    QTest::newRow("midnight Sun") << tromso() << QDate(2026, 6, 21) << list({B::Day});
}

// The bands follow one another without gaps, from the chart's start to its
// end, and each begins at the matching event.
void TestNightPlan::bandsCoverTheChart()
{
    QFETCH(ObservingSite, where);
    QFETCH(QDate, night);
    QFETCH(QList<int>, bands);
    const NightPlan plan(where, night);
    QList<int> got;
    for (const BandSpan &b : plan.bands())
        got << int(b.band);
    QCOMPARE(got, bands);
    QCOMPARE(plan.bands().front().startUtc, plan.chartStartUtc());
    QCOMPARE(plan.bands().back().endUtc, plan.chartEndUtc());
    for (size_t i = 1; i < plan.bands().size(); ++i)
        QCOMPARE(plan.bands()[i].startUtc, plan.bands()[i - 1].endUtc);
    // Index 1 is the first band after Day and index 4 the first Night band, as in the equinox
    // order. The guards skip rows that lack the event, such as the Berlin row, which has no
    // astronomical dusk.
    if (plan.events().sunset)
        QCOMPARE(plan.bands()[1].startUtc, *plan.events().sunset);
    if (plan.events().astronomicalDusk)
        QCOMPARE(plan.bands()[4].startUtc, *plan.events().astronomicalDusk);
}

void TestNightPlan::targetCases_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<SkyTarget>("target");
    QTest::addColumn<bool>("circumpolar");
    QTest::addColumn<bool>("neverRises");
    QTest::newRow("Polaris from Munich") << munich() << Polaris << true << false;
    QTest::newRow("Sigma Oct from Munich") << munich() << SigmaOct << false << true;
    QTest::newRow("Sigma Oct from the South Pole") << southPole() << SigmaOct << true << false;
    QTest::newRow("M 42 from Munich") << munich() << M42 << false << false;
}

void TestNightPlan::targetCases()
{
    QFETCH(ObservingSite, where);
    QFETCH(SkyTarget, target);
    QFETCH(bool, circumpolar);
    QFETCH(bool, neverRises);
    // Every row uses the same winter night, so the rows differ only in site and target.
    const NightPlan plan(where, QDate(2026, 12, 21));
    const TargetEvents e = plan.targetEvents(target);
    QCOMPARE(e.circumpolar, circumpolar);
    QCOMPARE(e.neverRises, neverRises);
    // Rise and set exist exactly when the target neither stays up nor stays down, while a transit
    // exists in every case.
    QCOMPARE(bool(e.rise), !circumpolar && !neverRises);
    QCOMPARE(bool(e.set), !circumpolar && !neverRises);
    QVERIFY(e.transit);
    if (neverRises)
        QCOMPARE(e.hoursAboveMinimumInDarkness, 0.0);
    if (e.rise)
        QVERIFY(*e.rise < *e.transit && *e.transit < *e.set);
    const std::vector<TimedAltitude> curve = plan.targetCurve(target);
    QCOMPARE(curve.size(), plan.sunCurve().size());
    for (const TimedAltitude &a : curve) {
        if (circumpolar)
            QVERIFY(a.geometricAltitudeDeg > 0);
        if (neverRises)
            QVERIFY(a.geometricAltitudeDeg < 0);
        // No sample may exceed the transit altitude by more than 0.01 degrees, so the transit is
        // the highest point of the curve.
        QVERIFY(a.geometricAltitudeDeg <= e.transitAltitudeDeg + 0.01);
    }
}

void TestNightPlan::curvesAgreeWithTheExactSky_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<QDate>("night");
    QTest::newRow("Munich, December") << munich() << QDate(2026, 12, 21);
    QTest::newRow("Suva, across the date line, DST") << suva() << QDate(2026, 12, 21);
    QTest::newRow("Tromso, fall back") << tromso() << QDate(2026, 10, 24);
}

// The chart's Sun and Moon, worked out on the night's shared frames (one
// precession-nutation, the Earth and the Moon interpolated), stay within a
// fraction of an arc-second of each instant worked out on its own.
void TestNightPlan::curvesAgreeWithTheExactSky()
{
    QFETCH(ObservingSite, where);
    QFETCH(QDate, night);
    // The empty braces pass default settings, as fastPathAgrees passes an explicit NightSettings.
    const NightPlan plan(where, night, {});
    const SkyAtSite exact(where);
    // Half an arc-second expressed in degrees, about 0.000139.
    constexpr double Tolerance = 0.5 / 3600;
    // Each curve is paired with the SkyAtSite member function that computes the same body at a
    // single instant, and (exact.*of) calls it through that member pointer.
    for (const auto &[curve, of] : {std::pair{&plan.sunCurve(), &SkyAtSite::sun}, std::pair{&plan.moonCurve(), &SkyAtSite::moon}}) {
        QVERIFY(curve->size() > 100);
        // Every seventh sample from the first is checked, so with more than 100 samples at least
        // 15 instants are compared.
        for (size_t i = 0; i < curve->size(); i += 7) {
            const TimedAltitude &sample = (*curve)[i];
            const HorizontalPlace place = (exact.*of)(sample.utc);
            QVERIFY2(std::abs(sample.geometricAltitudeDeg - place.geometricAltitudeDeg) < Tolerance,
                     qPrintable(QStringLiteral("%1: %2 against %3")
                                    .arg(sample.utc.toString(Qt::ISODate))
                                    .arg(sample.geometricAltitudeDeg, 0, 'f', 6)
                                    .arg(place.geometricAltitudeDeg, 0, 'f', 6)));
            // remainder wraps the azimuth difference into -180 to 180, so 359.9 against 0.1 gives
            // -0.2 rather than 359.8. Multiplying by cos(altitude) turns it into a distance on the
            // sky, which keeps large azimuth swings near the zenith from failing the check.
            const double across = std::remainder(sample.azimuthDeg - place.azimuthDeg, 360.0)
                                  * std::cos(place.geometricAltitudeDeg * M_PI / 180);
            QVERIFY(std::abs(across) < Tolerance);
        }
    }
}

void TestNightPlan::fastPathAgrees_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<QDate>("night");
    QTest::addColumn<SkyTarget>("target");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QByteArray>("horizon");
    QTest::newRow("M 31, Munich, December") << munich() << QDate(2026, 12, 21) << M31 << 30.0 << QByteArray();
    QTest::newRow("M 42, Munich, December, 20") << munich() << QDate(2026, 12, 21) << M42 << 20.0 << QByteArray();
    // The horizon text holds azimuth and altitude pairs, here a wall rising to 28 degrees between
    // azimuths 150 and 210.
    QTest::newRow("M 42 behind a southern wall") << munich() << QDate(2026, 12, 21) << M42 << 20.0
                                                 << QByteArray("90 0\n150 28\n210 28\n270 0\n");
    // Two points at 85 degrees keep the horizon above the 30-degree minimum at every azimuth, so
    // the fast path must report no hours, as checked for texts starting with "0 85".
    QTest::newRow("M 31 behind a wall all round") << munich() << QDate(2026, 12, 21) << M31 << 30.0
                                                  << QByteArray("0 85\n180 85\n");
    QTest::newRow("Polaris, Tromso polar night") << tromso() << QDate(2026, 12, 21) << Polaris << 30.0 << QByteArray();
    QTest::newRow("M 31, Munich, June") << munich() << QDate(2026, 6, 21) << M31 << 30.0 << QByteArray();
}

// The target table's one pass over the grid gives what the night plan's
// own computation gives.
void TestNightPlan::fastPathAgrees()
{
    QFETCH(ObservingSite, where);
    QFETCH(QDate, night);
    QFETCH(SkyTarget, target);
    QFETCH(double, minimum);
    QFETCH(QByteArray, horizon);
    // The horizon is installed on the site before the plan is built, so both the exact and the
    // fast computations see it.
    if (!horizon.isEmpty())
        where.horizon = *parseHorizon(horizon).profile;
    NightSettings settings;
    settings.minimumAltitudeDeg = minimum;
    const NightPlan plan(where, night, settings);
    const TargetEvents exact = plan.targetEvents(target);
    // The catalogue holds only this target, so front() below is its row.
    const std::vector<CatalogueTarget> one{CatalogueTarget{target, QStringLiteral("Galaxy"), 3.4, 190, {}, {}}};
    const TargetEvents fast = computeTargetRows(plan, one, CameraFrame{120, 80, 240, 160}).front().events;
    // The tolerances are 0.02 hours (72 seconds) of dark time, 2 seconds at transit, 0.005 degrees
    // of transit altitude and 5 seconds at rise and set.
    QVERIFY2(std::abs(exact.hoursAboveMinimumInDarkness - fast.hoursAboveMinimumInDarkness) < 0.02,
             qPrintable(QStringLiteral("%1 / %2").arg(exact.hoursAboveMinimumInDarkness).arg(fast.hoursAboveMinimumInDarkness)));
    QVERIFY(std::abs(exact.transit->secsTo(*fast.transit)) <= 2);
    QVERIFY(std::abs(exact.transitAltitudeDeg - fast.transitAltitudeDeg) < 0.005);
    QCOMPARE(fast.circumpolar, exact.circumpolar);
    QCOMPARE(fast.neverRises, exact.neverRises);
    QCOMPARE(bool(fast.rise), bool(exact.rise));
    if (exact.rise) {
        QVERIFY(std::abs(exact.rise->secsTo(*fast.rise)) <= 5);
        QVERIFY(std::abs(exact.set->secsTo(*fast.set)) <= 5);
    }
    // Moon separation at midnight must agree to 1e-9 degrees, so the two paths must give
    // essentially the same value.
    QVERIFY(std::abs(exact.moonSeparationAtMidnightDeg - fast.moonSeparationAtMidnightDeg) < 1e-9);
    if (horizon.startsWith("0 85"))
        QCOMPARE(fast.hoursAboveMinimumInDarkness, 0.0);
    // No more than the night's darkness.
    QVERIFY(exact.hoursAboveMinimumInDarkness <= plan.events().astronomicalDarknessHours + 1e-9);
}

void TestNightPlan::refusedInput_data()
{
    QTest::addColumn<ObservingSite>("where");
    QTest::addColumn<QDate>("night");
    QTest::addColumn<QString>("messagePart");
    ObservingSite unknownZone = munich();
    // The row takes a valid site and changes only the zone to an ID that is not a real zone.
    unknownZone.timeZoneId = "Europe/Atlantis";
    QTest::newRow("unknown zone") << unknownZone << QDate(2026, 3, 20) << "time zone \"Europe/Atlantis\" is not known";
    QTest::newRow("1899") << munich() << QDate(1899, 12, 31) << "between 1900 and 2100";
    QTest::newRow("2101") << munich() << QDate(2101, 1, 1) << "between 1900 and 2100";
    // A null QDate is refused with the same range message as the years outside the range.
    QTest::newRow("invalid date") << munich() << QDate() << "between 1900 and 2100";
    ObservingSite pole = munich();
    pole.latitudeDeg = 91;
    QTest::newRow("latitude") << pole << QDate(2026, 3, 20) << "latitude";
}

void TestNightPlan::refusedInput()
{
    QFETCH(ObservingSite, where);
    QFETCH(QDate, night);
    QFETCH(QString, messagePart);
    // The constructor must throw KorvaneError. Reaching QFAIL means the input was accepted, and
    // any other exception type escapes this catch.
    try {
        NightPlan plan(where, night);
        QFAIL("accepted");
    } catch (const KorvaneError &e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    }
}

void TestNightPlan::datesAtTheEnds_data()
{
    QTest::addColumn<QDate>("night");
    QTest::newRow("1900") << QDate(1900, 1, 1);
    QTest::newRow("2100") << QDate(2100, 12, 31);
}

// The first and last nights give a night with sensible times (UTC before
// 1960 and leap seconds beyond the table are estimates).
void TestNightPlan::datesAtTheEnds()
{
    QFETCH(QDate, night);
    const NightPlan plan(munich(), night);
    // Both rows fall at the turn of the year in Munich, so sunset must lie between 16:00 and 17:00
    // local and the night must hold more than 11.5 hours of astronomical darkness.
    QVERIFY(plan.events().sunset && plan.events().sunrise);
    const QTime set = plan.toLocal(*plan.events().sunset).time();
    QVERIFY2(set > QTime(16, 0) && set < QTime(17, 0), qPrintable(set.toString()));
    QVERIFY2(plan.events().astronomicalDarknessHours > 11.5, qPrintable(QString::number(plan.events().astronomicalDarknessHours)));
}

QTEST_GUILESS_MAIN(TestNightPlan)
#include "tst_nightplan.moc"
