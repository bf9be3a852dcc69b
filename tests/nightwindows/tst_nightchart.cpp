// The night chart's model and texts without widgets: the bands along the
// night against the night's own events, the target's solid and dashed
// stretches against the minimum altitude and a horizon profile, the line at
// now, the figures under the chart (polar nights, circumpolar and unrisen
// targets, a daylight-saving change, the comma locale) and the pointer's
// read-out at the target's transit.

#include "nightchartmodel.h"
#include "nightfixture.h"

#include <QRegularExpression>
#include <QtTest>

// Each slot with a matching _data slot runs once per row that the _data slot adds, and QFETCH
// reads that row's columns by name.
class TestNightChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clockIsTheSitesLocalTime_data();
    void clockIsTheSitesLocalTime();
    void bandsFollowTheSun_data();
    void bandsFollowTheSun();
    void targetSolidOnlyWhereItCanBeShot_data();
    void targetSolidOnlyWhereItCanBeShot();
    void nowLineOnlyOnTheNightShown();
    void summaryTexts_data();
    void summaryTexts();
    void hoverAtTransit_data();
    void hoverAtTransit();
};

void TestNightChart::initTestCase()
{
    // The system's zone differs from every site's: texts must use the site's.
    qputenv("TZ", "America/New_York");
    // tzset makes the C library read TZ again, so the system's local zone really is New York
    // before any test runs.
    tzset();
}

void TestNightChart::clockIsTheSitesLocalTime_data()
{
    // Each row gives a UTC instant, an IANA zone id and the wall-clock text expected for that
    // instant in that zone.
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("winter, CET") << utcAt(2026, 12, 21, 15, 22) << QByteArray("Europe/Berlin") << "16:22";
    // Seconds round to the nearest minute: 30 s goes up and 29 s goes down.
    QTest::newRow("half a minute rounds up") << utcAt(2026, 12, 21, 15, 22, 30) << QByteArray("Europe/Berlin") << "16:23";
    QTest::newRow("29 s rounds down") << utcAt(2026, 12, 21, 15, 22, 29) << QByteArray("Europe/Berlin") << "16:22";
    QTest::newRow("before the spring change") << utcAt(2026, 3, 29, 0, 30) << QByteArray("Europe/Berlin") << "01:30";
    // At this instant Berlin jumps from 02:00 CET to 03:00 CEST, so local 02:00 never shows.
    QTest::newRow("at the spring change") << utcAt(2026, 3, 29, 1, 0) << QByteArray("Europe/Berlin") << "03:00";
    // Rounded in UTC first: 01:59:40 CET is 03:00 CEST, never "02:00".
    QTest::newRow("rounding across the change") << utcAt(2026, 3, 29, 0, 59, 40) << QByteArray("Europe/Berlin") << "03:00";
    // This row and the next are an hour apart in UTC but read the same, because the text is wall
    // time with no offset.
    QTest::newRow("autumn, first 02:30 (CEST)") << utcAt(2026, 10, 25, 0, 30) << QByteArray("Europe/Berlin") << "02:30";
    QTest::newRow("autumn, second 02:30 (CET)") << utcAt(2026, 10, 25, 1, 30) << QByteArray("Europe/Berlin") << "02:30";
    // Auckland in June is on standard time, UTC+12, so 11:00 UTC reads 23:00.
    QTest::newRow("across the date line") << utcAt(2026, 6, 21, 11, 0) << QByteArray("Pacific/Auckland") << "23:00";
    // Kolkata is UTC+5:30, so midnight UTC reads 05:30.
    QTest::newRow("half-hour zone") << utcAt(2026, 1, 1, 0, 0) << QByteArray("Asia/Kolkata") << "05:30";
}

void TestNightChart::clockIsTheSitesLocalTime()
{
    QFETCH(QDateTime, utc);
    QFETCH(QByteArray, zone);
    QFETCH(QString, expected);
    QCOMPARE(nighttext::clock(utc, QTimeZone(zone)), expected);
}

void TestNightChart::bandsFollowTheSun_data()
{
    QTest::addColumn<ObservingSite>("site");
    QTest::addColumn<QDate>("night");
    QTest::addColumn<QString>("sequence"); // D day, C civil, N nautical, A astronomical, X night
    QTest::newRow("Munich, winter solstice") << munich() << QDate(2026, 12, 21) << "DCNAXANCD";
    QTest::newRow("Munich, DST night in March") << munich() << QDate(2026, 3, 28) << "DCNAXANCD";
    QTest::newRow("Berlin, summer solstice: no night") << berlin() << QDate(2026, 6, 21) << "DCNANCD";
    QTest::newRow("Tromsø, June: the Sun stays up") << tromso() << QDate(2026, 6, 21) << "D";
    QTest::newRow("near the south pole, June: night all along") << nearSouthPole() << QDate(2026, 6, 21) << "X";
}

void TestNightChart::bandsFollowTheSun()
{
    QFETCH(ObservingSite, site);
    QFETCH(QDate, night);
    QFETCH(QString, sequence);
    // The plan is built with default settings; the model gets no target and an empty now.
    const NightPlan plan(site, night);
    const NightChartModel model = makeNightChartModel(plan, std::nullopt, {});
    QString letters;
    for (const ChartBand &band : model.bands)
        letters += QLatin1Char("DCNAX"[int(band.band)]);
    QCOMPARE(letters, sequence);
    // The bands cover the chart without gap or overlap.
    QCOMPARE(model.bands.front().startUtc, model.startUtc);
    QCOMPARE(model.bands.back().endUtc, model.endUtc);
    for (size_t i = 1; i < model.bands.size(); ++i)
        QCOMPARE(model.bands[i].startUtc, model.bands[i - 1].endUtc);
    // Their edges are the night's events, to the minute.
    const NightEvents &e = plan.events();
    // A missing event fails the check instead of passing it; an edge may differ from its event by
    // up to 60 s either way.
    const auto near = [](const QDateTime &edge, const std::optional<QDateTime> &event) {
        return event && std::abs(edge.secsTo(*event)) <= 60;
    };
    // Only the full nine-band rows have every event; the ends of bands 5 and 6 are not checked.
    if (sequence == QLatin1String("DCNAXANCD")) {
        QVERIFY(near(model.bands[0].endUtc, e.sunset));
        QVERIFY(near(model.bands[1].endUtc, e.civilDusk));
        QVERIFY(near(model.bands[2].endUtc, e.nauticalDusk));
        QVERIFY(near(model.bands[3].endUtc, e.astronomicalDusk));
        QVERIFY(near(model.bands[4].endUtc, e.astronomicalDawn));
        QVERIFY(near(model.bands[7].endUtc, e.sunrise));
    }
}

void TestNightChart::targetSolidOnlyWhereItCanBeShot_data()
{
    QTest::addColumn<ObservingSite>("site");
    QTest::addColumn<SkyTarget>("target");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<bool>("withHorizon");
    // The count of stretches fixes the number of crossings: 2 stretches mean one crossing, 3 mean
    // two, and 1 means none all night.
    QTest::addColumn<int>("curves"); // stretches expected: solid and dashed alternating
    // M 31 stands high already at dusk in December.
    QTest::newRow("M 31 from Munich, 30°") << munich() << m31() << 30.0 << false << 2;
    QTest::newRow("M 42 from Munich, 30°") << munich() << m42() << 30.0 << false << 3;
    // With one stretch, no point counts as an end, so every point must be below 40°, and the check
    // below forces that stretch to be dashed.
    QTest::newRow("M 42 from Munich, 40°: never high enough") << munich() << m42() << 40.0 << false << 1;
    QTest::newRow("Polaris from Munich, 30°: solid all night") << munich() << polaris() << 30.0 << false << 1;
    // A wall of 60° from west to north cuts M 31's stretch short.
    QTest::newRow("M 31 from Munich, northern wall") << munich() << m31() << 30.0 << true << 2;
}

void TestNightChart::targetSolidOnlyWhereItCanBeShot()
{
    QFETCH(ObservingSite, site);
    QFETCH(SkyTarget, target);
    QFETCH(double, minimum);
    QFETCH(bool, withHorizon);
    QFETCH(int, curves);
    if (withHorizon)
        site.horizon = HorizonProfile({{0, 0}, {200, 0}, {210, 60}, {350, 60}, {359, 0}});
    NightSettings settings;
    settings.minimumAltitudeDeg = minimum;
    const NightPlan plan(site, QDate(2026, 12, 21), settings);
    const NightChartModel model = makeNightChartModel(plan, target, {});
    QCOMPARE(int(model.targetCurves.size()), curves);
    // The horizon under the target is filled only when the site has a horizon profile.
    QCOMPARE(model.horizonUnderTarget.empty(), !withHorizon);
    double solidHours = 0;
    for (size_t c = 0; c < model.targetCurves.size(); ++c) {
        const ChartCurve &curve = model.targetCurves[c];
        // Each stretch needs at least two points so that its front and back give a time span.
        QVERIFY(curve.points.size() >= 2);
        if (c > 0) {
            // Stretches alternate between solid and dashed and share their crossing point: each
            // one starts where the one before it ends.
            QCOMPARE(curve.solid, !model.targetCurves[c - 1].solid);
            QCOMPARE(curve.points.front().utc, model.targetCurves[c - 1].points.back().utc);
        }
        if (curve.solid)
            solidHours += curve.points.front().utc.secsTo(curve.points.back().utc) / 3600.0;
        // Every point inside a stretch is on its side of what must be
        // cleared; at the ends the target is at it (to a tenth of a degree).
        for (size_t i = 0; i < curve.points.size(); ++i) {
            const TimedAltitude &p = curve.points[i];
            // A flat horizon counts as 0°; otherwise the profile is read at the point's azimuth.
            const double ground = site.horizon.isFlat() ? 0.0 : site.horizon.altitudeAt(p.azimuthDeg);
            // What must be cleared is the higher of the minimum and the ground; at 45° under the
            // 60° wall with a 30° minimum, the margin is −15°.
            const double margin = p.altitudeDeg - std::max(minimum, ground);
            // Only crossings count as ends: the first point of any stretch after the first, and
            // the last point of any stretch before the last. The chart's own edges are checked
            // like inner points.
            const bool end = (i == 0 && c > 0) || (i + 1 == curve.points.size() && c + 1 < model.targetCurves.size());
            if (end)
                QVERIFY2(std::abs(margin) < 0.5, qPrintable(QString::number(margin)));
            else
                QVERIFY2(curve.solid ? margin > -1e-9 : margin <= 1e-9, qPrintable(QString::number(margin)));
        }
    }
    if (withHorizon) {
        // The same night without the wall is solid for longer.
        site.horizon = HorizonProfile();
        const NightPlan open(site, QDate(2026, 12, 21), settings);
        double openHours = 0;
        for (const ChartCurve &curve : makeNightChartModel(open, target, {}).targetCurves)
            if (curve.solid)
                openHours += curve.points.front().utc.secsTo(curve.points.back().utc) / 3600.0;
        // Removing the wall must add more than half an hour of solid time.
        QVERIFY2(openHours > solidHours + 0.5, qPrintable(QStringLiteral("%1 %2").arg(openHours).arg(solidHours)));
    }
}

void TestNightChart::nowLineOnlyOnTheNightShown()
{
    const NightPlan plan(munich(), QDate(2026, 12, 21));
    // A now inside the night shown is kept as it is.
    QCOMPARE(makeNightChartModel(plan, m31(), utcAt(2026, 12, 21, 22, 0)).nowUtc, utcAt(2026, 12, 21, 22, 0));
    // The same clock time a day later lies outside this night's chart, so there is no line.
    QVERIFY(!makeNightChartModel(plan, m31(), utcAt(2026, 12, 22, 22, 0)).nowUtc);
    // 11:00 UTC is noon CET, before the chart starts, so there is no line either.
    QVERIFY(!makeNightChartModel(plan, m31(), utcAt(2026, 12, 21, 11, 0)).nowUtc);
}

void TestNightChart::summaryTexts_data()
{
    QTest::addColumn<ObservingSite>("site");
    QTest::addColumn<QDate>("night");
    QTest::addColumn<std::optional<SkyTarget>>("target");
    QTest::addColumn<QLocale>("locale");
    // Each present pattern must match at least one single line; the anchored ones must match the
    // whole line.
    QTest::addColumn<QStringList>("present"); // patterns, each matching one line
    QTest::addColumn<QStringList>("absent");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Munich at the winter solstice: sunset about 16:22 CET, sunrise about 08:02.
    // M 42 transits due south near midnight at about 36.5°.
    QTest::newRow("Munich, winter, M 42")
        << munich() << QDate(2026, 12, 21) << std::optional(m42()) << english
        << QStringList{R"(^Sunset 16:[12]\d, sunrise 0[78]:[0-5]\d$)", R"(^Civil twilight: ends 1[67]:\d\d, begins 0[78]:\d\d$)",
                       R"(^Astronomical darkness: 1[12]\.\d h$)", R"(^M 42: rises 1[78]:\d\d, transits (23|00):\d\d at 3[67]\.\d°, sets 0[5-7]:\d\d$)",
                       R"(^Above 30° in astronomical darkness: [2-6]\.\d h$)",
                       R"(^Moon: (rises \d\d:\d\d, )?(sets \d\d:\d\d, )?(up all night, |below the horizon all night, )?\d+ % illuminated at midnight, \d+° from the target$)"}
        << QStringList{"No astronomical night", "does not", "none"};
    QTest::newRow("Munich, winter, comma locale")
        << munich() << QDate(2026, 12, 21) << std::optional(m42()) << german
        << QStringList{R"(^Astronomical darkness: 1[12],\d h$)", R"(transits (23|00):\d\d at 3[67],\d°)",
                       R"(^Above 30° in astronomical darkness: [2-6],\d h$)"}
        << QStringList{R"(\d\.\d)"};
    // 28/29 March 2026: sunset in CET, sunrise in CEST (about 05:57 CET).
    QTest::newRow("Munich, the spring change")
        << munich() << QDate(2026, 3, 28) << std::optional<SkyTarget>() << english
        << QStringList{R"(^Sunset 18:[23]\d, sunrise 06:[45]\d$)"} << QStringList{"M 31"};
    // 24/25 October 2026: sunset in CEST (about 17:57), sunrise in CET (about 07:00).
    QTest::newRow("Munich, the autumn change")
        << munich() << QDate(2026, 10, 24) << std::optional<SkyTarget>() << english
        << QStringList{R"(^Sunset 1[78]:[0-5]\d, sunrise 0[67]:[0-5]\d$)"} << QStringList{};
    QTest::newRow("Berlin, June: the darkest twilight")
        << berlin() << QDate(2026, 6, 21) << std::optional(m31()) << english
        << QStringList{R"(^No astronomical night: the Sun gets down to -1[34]\.\d° \(astronomical twilight\)\.$)",
                       R"(^Above 30° in astronomical darkness: 0\.0 h$)"}
        << QStringList{"Astronomical darkness:", "Astronomical twilight:"};
    QTest::newRow("Tromsø, June: midnight Sun, Polaris circumpolar")
        << tromso() << QDate(2026, 6, 21) << std::optional(polaris()) << english
        << QStringList{R"(^The Sun does not set this night\.$)", R"(^No astronomical night: the Sun gets down to \d\.\d° \(day\)\.$)",
                       R"(^Polaris: circumpolar, )"}
        << QStringList{"Sunset", "Civil twilight", "Polaris: rises"};
    QTest::newRow("near the south pole, June: polar night; M 31 never rises")
        << nearSouthPole() << QDate(2026, 6, 21) << std::optional(m31()) << english
        << QStringList{R"(^The Sun does not rise this night\.$)", R"(^Astronomical darkness: 2\d\.\d h$)",
                       R"(^M 31 does not rise$)"}
        << QStringList{"Sunset", "twilight:"};
}

void TestNightChart::summaryTexts()
{
    QFETCH(ObservingSite, site);
    QFETCH(QDate, night);
    QFETCH(std::optional<SkyTarget>, target);
    QFETCH(QLocale, locale);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Default settings leave the minimum at 30°, which the "Above 30°" patterns rely on.
    const QStringList lines = nighttext::summary(NightPlan(site, night), target, locale);
    const QString all = lines.join(QLatin1Char('\n'));
    for (const QString &pattern : present) {
        const QRegularExpression wanted(pattern);
        // On failure the whole summary is printed after the pattern.
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return wanted.match(l).hasMatch(); }),
                 qPrintable(pattern + QStringLiteral(" not in:\n") + all));
    }
    for (const QString &pattern : absent)
        QVERIFY2(!QRegularExpression(pattern).match(all).hasMatch(), qPrintable(pattern + QStringLiteral(" in:\n") + all));
}

void TestNightChart::hoverAtTransit_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << ".";
    QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany) << ",";
}

void TestNightChart::hoverAtTransit()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, decimal);
    // M 42 transits due south from Munich at 90 - 48.14 - 5.39 = 36.5° (plus
    // a little refraction), airmass about 1.68.
    const NightPlan plan(munich(), QDate(2026, 12, 21));
    const TargetEvents events = plan.targetEvents(m42());
    QVERIFY(events.transit);
    // The read-out is taken at the exact transit instant that the plan computed.
    const QString text = nighttext::hover(plan, m42(), *events.transit, locale);
    // The escape is needed because "." is a regex metacharacter and would otherwise match any
    // character.
    const QString d = QRegularExpression::escape(decimal);
    // Groups: 1 clock, 2 altitude, 3 azimuth (179.x or 180.x, about due south), 4 the inner
    // alternation, 5 airmass, 6 the Moon's distance.
    const QRegularExpression pattern(QStringLiteral(R"(^(\d\d:\d\d)  Night  Alt (3[67]%1\d)°  Az (1(79%1\d|80%1\d))°  Airmass (1%1\d\d)  Moon (\d+%1\d)°$)").arg(d));
    const QRegularExpressionMatch match = pattern.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QCOMPARE(match.captured(1), nighttext::clock(*events.transit, QTimeZone("Europe/Berlin")));
    // The locale parses its own separator back; for example, 36.54 becomes 365.4 × ... rounded to
    // 365, then 36.5, which must equal the text's one decimal.
    QCOMPARE(locale.toDouble(match.captured(2)), std::round(events.transitAltitudeDeg * 10) / 10);
    // The read-out airmass must lie within 0.03 of 1.68.
    QVERIFY(std::abs(locale.toDouble(match.captured(5)) - 1.68) < 0.03);
}

// A GUI-less main is enough because only the model and the texts are tested.
QTEST_GUILESS_MAIN(TestNightChart)
#include "tst_nightchart.moc"
