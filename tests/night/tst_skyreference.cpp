/*
 * Checks the sky computations of SkyAtSite, NightPlan and computeTargetRows against a CSV of
 * reference values read from the source tree. reference() parses that file once into sites, stars
 * and data rows; each _data slot picks its rows by their first field through addRows, and each
 * test slot reads that row's fields by position. Night plans are built lazily for each site and
 * night and then cached for the whole run, so rows of the same night share one plan. Angles must
 * agree within an arcminute, and event times within one or two minutes.
 */
#include "nightplan.h"
#include "skyatsite.h"
#include "targettable.h"

#include <QFile>
#include <QHash>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

// The sky at five sites over five nights against astropy 5.2's values
// (tests/night/reference: the script and its output): altitudes, the Sun's
// and Moon's events, the Moon's phase, stars' transits, rises and sets.
class TestSkyReference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void altitudes_data();
    void altitudes();
    void events_data();
    void events();
    void moonFraction_data();
    void moonFraction();
    void stars_data();
    void stars();
    void zenithStar_data();
    void zenithStar();
};

namespace {

// One arcminute in degrees, about 0.01667, the tolerance for every compared angle.
constexpr double ArcMinute = 1.0 / 60.0;

// The parsed reference file. Sites and stars are keyed by name, and each other line is kept as its
// split fields, with the row kind in field 0.
struct Reference
{
    QHash<QString, ObservingSite> sites;
    QHash<QString, SkyTarget> stars;
    QList<QStringList> rows;
};

const Reference &reference()
{
    // A function-local static, so the lambda runs on the first call only and the file is read once
    // per run. An unreadable file aborts the whole run with qFatal instead of failing single rows.
    static const Reference ref = [] {
        Reference r;
        QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/tests/night/reference/astropy-reference.csv"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the reference values cannot be read");
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Blank lines and lines starting with # are skipped. Other lines are split on every
            // comma with no quoting, so no field may contain a comma.
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QStringList f = line.split(u',');
            if (f[0] == QLatin1String("site")) {
                ObservingSite s;
                s.name = f[1];
                s.latitudeDeg = f[2].toDouble();
                s.longitudeDeg = f[3].toDouble();
                s.elevationM = f[4].toDouble();
                s.timeZoneId = f[5].toUtf8();
                // A repeated site name replaces the earlier entry.
                r.sites.insert(s.name, s);
            } else if (f[0] == QLatin1String("star")) {
                // A star line holds the name and the two coordinates, passed in file order after
                // the name.
                r.stars.insert(f[1], SkyTarget{f[1], f[2].toDouble(), f[3].toDouble()});
            } else {
                // Any other kind is a data row kept whole, which is why the tests read their
                // values from index 1 onward.
                r.rows.append(f);
            }
        }
        return r;
    }();
    return ref;
}

const NightPlan &plan(const QString &site, const QString &night)
{
    // Plans live until the process ends. operator[] inserts an empty pointer for a new key, and
    // std::map nodes never move, so the returned references stay valid as more plans are added.
    static std::map<QString, std::unique_ptr<NightPlan>> plans;
    const QString key = site + u'/' + night;
    auto &p = plans[key];
    if (!p)
        p = std::make_unique<NightPlan>(reference().sites.value(site), QDate::fromString(night, Qt::ISODate));
    return *p;
}

QDateTime utc(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    // This relabels the parsed clock reading as UTC without converting it, so reference times
    // without an offset are read as UTC rather than as local time.
    t.setTimeSpec(Qt::UTC);
    return t;
}

void addRows(const char *kind)
{
    // Each row is named by its own values after the kind, joined with spaces, and the whole field
    // list goes into the single "row" column.
    for (const QStringList &f : reference().rows)
        if (f[0] == QLatin1String(kind))
            QTest::newRow(qPrintable(f.mid(1).join(u' '))) << f;
}

// The angle between two azimuths, degrees.
double azimuthDifference(double a, double b)
{
    // remainder wraps the difference into [-180, 180]. For example, 359 and 1 give remainder(358,
    // 360) = -2, so the result is 2 and not 358.
    return std::abs(std::remainder(a - b, 360.0));
}

std::optional<QDateTime> sunEvent(const NightEvents &e, const QString &what)
{
    // Maps each event name in the file to a member pointer into NightEvents. The table holds the
    // names that events() passes on once lowestSun has been handled.
    static const QHash<QString, std::optional<QDateTime> NightEvents::*> fields{
        {"sunset", &NightEvents::sunset},
        {"sunrise", &NightEvents::sunrise},
        {"civilDusk", &NightEvents::civilDusk},
        {"civilDawn", &NightEvents::civilDawn},
        {"nauticalDusk", &NightEvents::nauticalDusk},
        {"nauticalDawn", &NightEvents::nauticalDawn},
        {"astronomicalDusk", &NightEvents::astronomicalDusk},
        {"astronomicalDawn", &NightEvents::astronomicalDawn},
        {"moonrise", &NightEvents::moonrise},
        {"moonset", &NightEvents::moonset},
    };
    return e.*fields.value(what);
}

} // namespace

void TestSkyReference::initTestCase()
{
    // Guards against a wrong or truncated reference file before any data-driven row runs.
    QCOMPARE(reference().sites.size(), 5);
    QVERIFY(reference().rows.size() > 1000);
}

void TestSkyReference::altitudes_data()
{
    QTest::addColumn<QStringList>("row");
    addRows("alt");
}

// Within 1' above 5 degrees, with and without refraction; the azimuth too,
// as an angle on the sky.
void TestSkyReference::altitudes()
{
    QFETCH(QStringList, row);
    const SkyAtSite sky(reference().sites.value(row[1]));
    const QString body = row[3];
    const QDateTime when = utc(row[4]);
    const double geometric = row[5].toDouble(), refracted = row[6].toDouble(), azimuth = row[7].toDouble();
    HorizontalPlace p;
    // "Sun" and "Moon" have their own calls. Any other body is looked up among the stars, and an
    // unknown name gives a default SkyTarget.
    if (body == QLatin1String("Sun"))
        p = sky.sun(when);
    else if (body == QLatin1String("Moon"))
        p = sky.moon(when);
    else
        p = sky.target(reference().stars.value(body), when);
    if (geometric > 5.0) {
        QVERIFY2(std::abs(p.geometricAltitudeDeg - geometric) < ArcMinute,
                 qPrintable(QStringLiteral("geometric %1, astropy %2").arg(p.geometricAltitudeDeg).arg(geometric)));
        // The azimuth gap is scaled by cos(altitude) to turn it into an angle on the sky. At 60°
        // altitude, a 1.5' gap becomes 0.75' and passes. Rows above 89° are skipped because
        // azimuth changes fast near the zenith.
        if (geometric < 89.0)
            QVERIFY2(azimuthDifference(p.azimuthDeg, azimuth) * std::cos(geometric * M_PI / 180) < ArcMinute,
                     qPrintable(QStringLiteral("azimuth %1, astropy %2").arg(p.azimuthDeg).arg(azimuth)));
    } else {
        // Below 5 degrees only the same side of the sky.
        QVERIFY(std::abs(p.geometricAltitudeDeg - geometric) < 0.1);
    }
    // Refracted altitude is checked on its own threshold, whatever branch the geometric check
    // took.
    if (refracted > 5.0)
        QVERIFY2(std::abs(p.altitudeDeg - refracted) < ArcMinute,
                 qPrintable(QStringLiteral("refracted %1, astropy %2").arg(p.altitudeDeg).arg(refracted)));
}

void TestSkyReference::events_data()
{
    QTest::addColumn<QStringList>("row");
    addRows("event");
}

// Sun and twilights within a minute, the Moon within two; an event that
// does not happen is absent here too.
void TestSkyReference::events()
{
    QFETCH(QStringList, row);
    const NightPlan &p = plan(row[1], row[2]);
    const QString what = row[3];
    // A lowestSun row carries an altitude in degrees in field 4 instead of a time.
    if (what == QLatin1String("lowestSun")) {
        QVERIFY2(std::abs(p.events().lowestSunAltitudeDeg - row[4].toDouble()) < ArcMinute,
                 qPrintable(QString::number(p.events().lowestSunAltitudeDeg)));
        return;
    }
    const std::optional<QDateTime> mine = sunEvent(p.events(), what);
    // "none" means astropy found no such event that night, so the plan must not report one either.
    // On failure, the message shows the time it did report.
    if (row[4] == QLatin1String("none")) {
        QVERIFY2(!mine, qPrintable(mine ? mine->toString(Qt::ISODate) : QString()));
        return;
    }
    QVERIFY2(mine, "the event is missing");
    // Moon events are recognised by the "moon" prefix and get 120 s; the Sun and twilight events
    // get 60 s.
    const double tolerance = what.startsWith(QLatin1String("moon")) ? 120 : 60;
    const qint64 difference = std::abs(mine->secsTo(utc(row[4])));
    QVERIFY2(difference <= tolerance,
             qPrintable(QStringLiteral("%1, astropy %2").arg(mine->toString(Qt::ISODate), row[4])));
}

void TestSkyReference::moonFraction_data()
{
    QTest::addColumn<QStringList>("row");
    addRows("fraction");
}

void TestSkyReference::moonFraction()
{
    QFETCH(QStringList, row);
    // Field 3 is the Moon's illuminated fraction at local midnight, which must match within 0.01.
    QVERIFY(std::abs(plan(row[1], row[2]).events().moonFractionAtMidnight - row[3].toDouble()) < 0.01);
}

void TestSkyReference::stars_data()
{
    QTest::addColumn<QStringList>("row");
    addRows("transit");
    addRows("rise");
    addRows("set");
}

// Transit, rise and set within a minute, through the night plan and through
// the target table's fast path alike; the transit's altitude within 1'.
void TestSkyReference::stars()
{
    QFETCH(QStringList, row);
    const NightPlan &p = plan(row[1], row[2]);
    const SkyTarget star = reference().stars.value(row[3]);
    const TargetEvents exact = p.targetEvents(star);
    // A one-entry catalogue holding the star, so front() of the computed rows is this star's row.
    const std::vector<CatalogueTarget> one{CatalogueTarget{star, QStringLiteral("Star"), 1.0, 0.0, {}, {}}};
    const TargetEvents fast = computeTargetRows(p, one, CameraFrame{60, 40, 60, 40}).front().events;
    // The plan's exact events and the table's fast-path events go through identical checks, so a
    // drift in either one fails the row.
    for (const TargetEvents &e : {exact, fast}) {
        std::optional<QDateTime> mine = row[0] == QLatin1String("transit") ? e.transit
                                        : row[0] == QLatin1String("rise")  ? e.rise
                                                                            : e.set;
        QVERIFY2(mine, "the event is missing");
        QVERIFY2(std::abs(mine->secsTo(utc(row[4]))) <= 60,
                 qPrintable(QStringLiteral("%1, astropy %2").arg(mine->toString(Qt::ISODate), row[4])));
        // For transit rows, field 5 holds the transit altitude. As in altitudes(), it is compared
        // only above 5°.
        if (row[0] == QLatin1String("transit") && row[5].toDouble() > 5.0)
            QVERIFY2(std::abs(e.transitAltitudeDeg - row[5].toDouble()) < ArcMinute,
                     qPrintable(QString::number(e.transitAltitudeDeg)));
    }
}

void TestSkyReference::zenithStar_data()
{
    QTest::addColumn<QStringList>("row");
    addRows("zenith");
}

// A star at the zenith at local midnight transits then, at 90 degrees.
void TestSkyReference::zenithStar()
{
    QFETCH(QStringList, row);
    const NightPlan &p = plan(row[1], row[2]);
    const SkyTarget star{QStringLiteral("Zenith"), row[3].toDouble(), row[4].toDouble()};
    const TargetEvents e = p.targetEvents(star);
    QVERIFY(e.transit);
    // At |latitude| of 89° or more, the transit time is not compared with local midnight; only its
    // altitude is checked.
    if (std::abs(reference().sites.value(row[1]).latitudeDeg) < 89)
        QVERIFY2(std::abs(e.transit->secsTo(p.localMidnightUtc())) <= 60, qPrintable(e.transit->toString(Qt::ISODate)));
    QVERIFY2(e.transitAltitudeDeg > 90.0 - ArcMinute, qPrintable(QString::number(e.transitAltitudeDeg)));
    // The star must either stay up all night or have a rise time.
    QVERIFY(e.circumpolar || e.rise);
}

QTEST_GUILESS_MAIN(TestSkyReference)
#include "tst_skyreference.moc"
