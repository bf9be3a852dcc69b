/*
 * Tests the site module: parseAngleDegrees for typed angles, parseHorizon and HorizonProfile for
 * horizon files, checkSite for a single site, and readSiteList with writeSiteList for the sites
 * file. Refusals come back as values: an empty optional, a HorizonParse problem holding a line and
 * a reason, a problem text from checkSite, or a SiteListRead whose list is empty. writeSiteList
 * instead throws KorvaneError. Each slot writes its inputs into its own QTemporaryDir through the
 * write helper, so no files are shared between slots.
 */
#include "site.h"

#include "korvaneerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Sites, horizons and the angles a user types: what is read, and how each
// kind of bad input is named.
class TestSite : public QObject
{
    Q_OBJECT

private slots:
    void angles_data();
    void angles();
    void horizonAccepted_data();
    void horizonAccepted();
    void horizonRefused_data();
    void horizonRefused();
    void horizonInterpolatesAndWraps_data();
    void horizonInterpolatesAndWraps();
    void checkSiteNamesTheField_data();
    void checkSiteNamesTheField();
    void sitesRoundTrip();
    void sitesRefused_data();
    void sitesRefused();
    void missingHorizonRefusesTheList();
    void failedWriteKeepsTheFile();
};

namespace {

// The non-ASCII name checks that names survive a write and a read of the sites file.
ObservingSite munich()
{
    ObservingSite s;
    s.name = QStringLiteral("München Sternwarte");
    s.latitudeDeg = 48.1372;
    s.longitudeDeg = 11.5756;
    s.elevationM = 520;
    s.timeZoneId = "Europe/Berlin";
    return s;
}

// QVERIFY and QCOMPARE return only from this helper, so a failed write is recorded as a failure
// but the calling slot carries on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

void TestSite::angles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("degrees"); // NaN: refused
    // NaN marks a row that must be refused; angles() detects it with isnan, since NaN compares
    // unequal to every value.
    const double no = std::nan("");
    QTest::newRow("decimal") << "48.1372" << 48.1372;
    QTest::newRow("decimal comma") << "-11,58" << -11.58;
    // 48 + 8/60 + 14/3600 = 48.137222..., the same value the "marks" row expects.
    QTest::newRow("colons") << "48:08:14" << 48 + 8 / 60.0 + 14 / 3600.0;
    QTest::newRow("spaces, negative") << "-11 34 48" << -(11 + 34 / 60.0 + 48 / 3600.0);
    QTest::newRow("marks") << "48°08'14\"" << 48 + 8 / 60.0 + 14 / 3600.0;
    QTest::newRow("degrees and minutes") << "48:08.5" << 48 + 8.5 / 60.0;
    QTest::newRow("hemisphere S") << "33 52 S" << -(33 + 52 / 60.0);
    QTest::newRow("hemisphere W") << "70.4W" << -70.4;
    // The sign must apply to the whole value even though the degree part is zero: -0:30 is -0.5,
    // not +0.5.
    QTest::newRow("small negative d:m") << "-0:30" << -0.5;
    // A sign combined with a hemisphere letter is refused rather than merged into one direction.
    QTest::newRow("sign and hemisphere") << "-10 S" << no;
    QTest::newRow("minutes 60") << "48:60:00" << no;
    QTest::newRow("seconds 61") << "48:08:61" << no;
    QTest::newRow("decimal degrees with minutes") << "48.5:08" << no;
    QTest::newRow("letters") << "north" << no;
    QTest::newRow("empty") << "" << no;
    QTest::newRow("four parts") << "1:2:3:4" << no;
}

void TestSite::angles()
{
    QFETCH(QString, text);
    QFETCH(double, degrees);
    const std::optional<double> parsed = parseAngleDegrees(text);
    if (std::isnan(degrees)) {
        // value_or(0) only feeds the failure message, showing whatever was parsed.
        QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
    } else {
        QVERIFY(parsed);
        QVERIFY2(std::abs(*parsed - degrees) < 1e-9, qPrintable(QString::number(*parsed, 'g', 12)));
    }
}

void TestSite::horizonAccepted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("firstAzimuth");
    QTest::newRow("comments and blanks") << QByteArray("# my garden\n\n0 10\n90 20 # trees\n180 5\n") << 3 << 0.0;
    QTest::newRow("unsorted is sorted") << QByteArray("270 3\n90 20\n0 10\n") << 3 << 0.0;
    QTest::newRow("CR LF, tabs, commas") << QByteArray("10\t5\r\n20, 6\r\n30;7\r\n") << 3 << 10.0;
    // 360 is stored as 0, so it sorts ahead of 100 and becomes the first azimuth.
    QTest::newRow("360 is north") << QByteArray("360 4\n100 2\n") << 2 << 0.0;
    QTest::newRow("empty file: flat") << QByteArray("") << 0 << 0.0;
    QByteArray many;
    // The values i * 0.036 for i from 0 to 9999 run from 0 to 359.964, exactly at the 10,000-point
    // limit.
    for (int i = 0; i < 10000; ++i)
        many += QByteArray::number(i * 0.036, 'f', 3) + " 1\n";
    QTest::newRow("10,000 points") << many << 10000 << 0.0;
}

void TestSite::horizonAccepted()
{
    QFETCH(QByteArray, text);
    QFETCH(int, points);
    QFETCH(double, firstAzimuth);
    const HorizonParse parse = parseHorizon(text);
    QVERIFY2(parse.profile, qPrintable(parse.problem.reason));
    QCOMPARE(int(parse.profile->points().size()), points);
    if (points > 0) {
        QCOMPARE(parse.profile->points().front().azimuthDeg, firstAzimuth);
        QVERIFY(std::is_sorted(parse.profile->points().begin(), parse.profile->points().end(),
                               [](const HorizonPoint &a, const HorizonPoint &b) { return a.azimuthDeg < b.azimuthDeg; }));
    }
}

void TestSite::horizonRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reasonPart");
    // The line is the 1-based line of the file where the problem lies, with blank and comment
    // lines counted. 0 means the problem belongs to the whole file.
    QTest::newRow("one number") << QByteArray("0 10\n90\n") << 2 << "Expected an azimuth and an altitude";
    QTest::newRow("three numbers") << QByteArray("# c\n0 10 3\n") << 2 << "Expected an azimuth";
    QTest::newRow("word") << QByteArray("0 10\n\n\nabc 3\n") << 4 << "not a pair of numbers";
    QTest::newRow("azimuth over 360") << QByteArray("361 10\n") << 1 << "azimuth 361";
    QTest::newRow("negative azimuth") << QByteArray("-1 10\n") << 1 << "azimuth -1";
    QTest::newRow("altitude over 90") << QByteArray("0 10\n10 91\n") << 2 << "altitude 91";
    QTest::newRow("infinite") << QByteArray("0 inf\n") << 1 << "not a pair of numbers";
    QTest::newRow("nan") << QByteArray("nan 3\n") << 1 << "not a pair of numbers";
    // The explicit size of 9 keeps the zero byte and the bytes after it in the array.
    QTest::newRow("binary") << QByteArray("0 10\n\x00\x01\x02\xff", 9) << 0 << "not a text file";
    QTest::newRow("bad UTF-8") << QByteArray("0 10\n\xc3\x28 5\n") << 0 << "not a text file";
    QByteArray many;
    for (int i = 0; i < 10001; ++i)
        many += "1 1\n";
    QTest::newRow("10,001 points") << many << 10001 << "more than 10,000 points";
    QTest::newRow("over 1 MB") << QByteArray(1024 * 1024 + 1, '#') << 0 << "larger than 1 MB";
}

void TestSite::horizonRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, reasonPart);
    const HorizonParse parse = parseHorizon(text);
    QVERIFY(!parse.profile);
    QCOMPARE(parse.problem.line, line);
    QVERIFY2(parse.problem.reason.contains(reasonPart), qPrintable(parse.problem.reason));
}

void TestSite::horizonInterpolatesAndWraps_data()
{
    QTest::addColumn<double>("azimuth");
    QTest::addColumn<double>("altitude");
    // Points 10 -> 20 deg, 100 -> 2 deg, 350 -> 30 deg.
    QTest::newRow("on a point") << 100.0 << 2.0;
    // 55 is halfway from 10 to 100, so 20 + (2 - 20) * 0.5 = 11.
    QTest::newRow("between") << 55.0 << 11.0;
    // 0 is halfway from 350 to 10 across north, so the result is (30 + 20) / 2 = 25.
    QTest::newRow("wrap before north") << 0.0 << 25.0;
    // 355 lies a quarter of the way through the 20-degree gap from 350 to 10, so 30 - 10 * 0.25 =
    // 27.5.
    QTest::newRow("wrap after 350") << 355.0 << 27.5;
    // -5 is the same direction as 355 and gives the same value.
    QTest::newRow("negative azimuth") << -5.0 << 27.5;
    // From 100 to 350 the span is 250 degrees; 225 lies 125 degrees in, halfway, so 2 + 28 * 0.5 =
    // 16.
    QTest::newRow("long way round") << 225.0 << 16.0;
}

void TestSite::horizonInterpolatesAndWraps()
{
    QFETCH(double, azimuth);
    QFETCH(double, altitude);
    const HorizonProfile profile({{350, 30}, {10, 20}, {100, 2}});
    QVERIFY2(std::abs(profile.altitudeAt(azimuth) - altitude) < 1e-9, qPrintable(QString::number(profile.altitudeAt(azimuth))));
    // A profile with no points gives 0 at every azimuth.
    QCOMPARE(HorizonProfile().altitudeAt(azimuth), 0.0);
}

void TestSite::checkSiteNamesTheField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reasonPart"); // empty: accepted
    QTest::newRow("good") << "" << "" << "";
    QTest::newRow("blank name") << "name" << "   " << "needs a name";
    QTest::newRow("latitude 90.1") << "lat" << "90.1" << "latitude";
    // -90 is accepted, so the latitude bound at the pole is included.
    QTest::newRow("latitude -90") << "lat" << "-90" << "";
    QTest::newRow("longitude 181") << "lon" << "181" << "longitude";
    QTest::newRow("longitude nan") << "lon" << "nan" << "longitude";
    QTest::newRow("elevation 9001") << "elev" << "9001" << "elevation";
    QTest::newRow("elevation -501") << "elev" << "-501" << "elevation";
    QTest::newRow("unknown zone") << "zone" << "Mars/Olympus_Mons" << "time zone \"Mars/Olympus_Mons\" is not known";
    QTest::newRow("empty zone") << "zone" << "" << "needs a time zone";
}

void TestSite::checkSiteNamesTheField()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reasonPart);
    ObservingSite s = munich();
    // The row's field names the single member to change; every other member keeps munich()'s
    // accepted value, so any problem comes from that member.
    if (field == QLatin1String("name"))
        s.name = value;
    else if (field == QLatin1String("lat"))
        s.latitudeDeg = value.toDouble();
    else if (field == QLatin1String("lon"))
        s.longitudeDeg = value == QLatin1String("nan") ? std::nan("") : value.toDouble();
    else if (field == QLatin1String("elev"))
        s.elevationM = value.toDouble();
    else if (field == QLatin1String("zone"))
        s.timeZoneId = value.toUtf8();
    const QString problem = checkSite(s);
    if (reasonPart.isEmpty())
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else
        QVERIFY2(problem.contains(reasonPart), qPrintable(problem));
}

void TestSite::sitesRoundTrip()
{
    QTemporaryDir dir;
    // The horizon file is written beside the sites file, and the site names it only as garden.hzn,
    // so it is found relative to the sites file's folder.
    const QString file = QDir(dir.path()).filePath(QString::fromLatin1(SitesFileName));
    write(QDir(dir.path()).filePath("garden.hzn"), "0 10\n180 20\n");
    SiteList list;
    list.sites.push_back(munich());
    ObservingSite paranal;
    paranal.name = QStringLiteral("Paranal");
    paranal.latitudeDeg = -24.6272;
    paranal.longitudeDeg = -70.4045;
    paranal.elevationM = 2635;
    paranal.timeZoneId = "America/Santiago";
    paranal.horizonFile = QStringLiteral("garden.hzn");
    list.sites.push_back(paranal);
    // current = 1 selects Paranal, the second site, which the read must report again.
    list.current = 1;
    writeSiteList(file, list);

    const SiteListRead read = readSiteList(file);
    QVERIFY2(read.problem.isEmpty(), qPrintable(read.problem));
    QCOMPARE(int(read.list.sites.size()), 2);
    QCOMPARE(read.list.current, 1);
    QCOMPARE(read.list.currentSite()->name, QStringLiteral("Paranal"));
    QCOMPARE(read.list.sites[0].name, munich().name);
    QCOMPARE(read.list.sites[0].latitudeDeg, 48.1372);
    QCOMPARE(read.list.sites[1].longitudeDeg, -70.4045);
    QCOMPARE(read.list.sites[1].timeZoneId, QByteArray("America/Santiago"));
    QCOMPARE(int(read.list.sites[1].horizon.points().size()), 2);
    // With points at 0 (10 degrees) and 180 (20 degrees), azimuth 90 lies halfway, giving 15.
    QCOMPARE(read.list.sites[1].horizon.altitudeAt(90), 15.0);

    // Written by hand without [Sites]: the sites numbered from 1, the first current.
    write(file, "[Site1]\nName=A\nLatitude=1\nLongitude=2\nTimeZone=UTC\n[Site2]\nName=B\nLatitude=-1\nLongitude=2\n"
                "TimeZone=UTC\n[Site4]\nName=D\nLatitude=1\nLongitude=2\nTimeZone=UTC\n");
    const SiteListRead byHand = readSiteList(file);
    QVERIFY2(byHand.problem.isEmpty(), qPrintable(byHand.problem));
    // [Site4] comes after the gap at 3 and is not read, which leaves two sites.
    QCOMPARE(int(byHand.list.sites.size()), 2);
    QCOMPARE(byHand.list.current, 0);
    QCOMPARE(byHand.list.sites[1].latitudeDeg, -1.0);

    // No file yet: no sites and nothing wrong.
    const SiteListRead none = readSiteList(QDir(dir.path()).filePath("absent.ini"));
    QVERIFY(none.problem.isEmpty());
    QVERIFY(none.list.sites.empty());
    QCOMPARE(none.list.currentSite(), nullptr);
}

void TestSite::sitesRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problemPart");
    const QByteArray good = "[Site1]\nName=A\nLatitude=10\nLongitude=20\nElevation=5\nTimeZone=UTC\n";
    // Problems give the line number and quote the value that failed.
    QTest::newRow("count not a number") << QByteArray("[Sites]\nCount=x\n") << "line 2: The count of sites \"x\"";
    // Count=2 with only [Site1] present fails on the absent second site.
    QTest::newRow("missing site") << QByteArray("[Sites]\nCount=2\n") + good << "[Site2] has no Name";
    QTest::newRow("latitude text")
        << QByteArray("[Sites]\nCount=1\n[Site1]\nName=A\nLatitude=north\nLongitude=20\nTimeZone=UTC\n")
        << "line 5: The latitude \"north\" is not a number";
    QTest::newRow("latitude out of range")
        << QByteArray("[Sites]\nCount=1\n[Site1]\nName=A\nLatitude=95\nLongitude=20\nTimeZone=UTC\n")
        << "line 5: Site \"A\": The latitude must be between";
    QTest::newRow("unknown zone")
        << QByteArray("[Sites]\nCount=1\n\n[Site1]\nName=A\nLatitude=5\nLongitude=20\nTimeZone=Nowhere/City\n")
        << "line 8: Site \"A\": The time zone \"Nowhere/City\" is not known";
    QTest::newRow("current beyond") << QByteArray("[Sites]\nCount=1\nCurrent=4\n") + good << "line 3: The current site";
    // 8 + 8 bytes of text plus the zero and 0xff bytes make 18; the explicit size keeps the zero
    // byte.
    QTest::newRow("binary") << QByteArray("[Sites]\nCount=1\n\x00\xff", 18) << "not a text file";
    // Counts are accepted only from 0 to 1000.
    QTest::newRow("huge count") << QByteArray("[Sites]\nCount=99999999\n") << "is not a number from 0 to 1000";
}

void TestSite::sitesRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problemPart);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("sites.ini");
    write(file, content);
    const SiteListRead read = readSiteList(file);
    QVERIFY2(read.problem.contains(problemPart), qPrintable(read.problem));
    // Every refusal starts with the file's native path and returns no sites with current -1, never
    // a partial list.
    QVERIFY2(read.problem.startsWith(QDir::toNativeSeparators(file)), qPrintable(read.problem));
    QVERIFY(read.list.sites.empty());
    QCOMPARE(read.list.current, -1);
}

// A site whose horizon cannot be read names the horizon's file and line,
// and no site of the file is used.
void TestSite::missingHorizonRefusesTheList()
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("sites.ini");
    const QString horizon = QDir(dir.path()).filePath("bad.hzn");
    write(horizon, "0 10\n90 x\n");
    write(file, "[Sites]\nCount=2\n[Site1]\nName=A\nLatitude=1\nLongitude=2\nTimeZone=UTC\n"
                "[Site2]\nName=B\nLatitude=1\nLongitude=2\nTimeZone=UTC\nHorizon=bad.hzn\n");
    SiteListRead read = readSiteList(file);
    QVERIFY(read.list.sites.empty());
    QVERIFY2(read.problem.contains(QStringLiteral("site \"B\"")), qPrintable(read.problem));
    QVERIFY2(read.problem.contains(QDir::toNativeSeparators(horizon) + QStringLiteral(", line 2:")), qPrintable(read.problem));

    // On the second pass the horizon file is missing, and the problem must still name its path.
    QVERIFY(QFile::remove(horizon));
    read = readSiteList(file);
    QVERIFY(read.list.sites.empty());
    QVERIFY2(read.problem.contains(QDir::toNativeSeparators(horizon)), qPrintable(read.problem));
}

// A refused list and a write that fails leave the file as it was.
void TestSite::failedWriteKeepsTheFile()
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("sites.ini");
    SiteList list;
    list.sites.push_back(munich());
    list.current = 0;
    writeSiteList(file, list);
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    before.close();

    // bad differs from list only in the zone, so its write must be refused by the check. The
    // second call aims at a folder that does not exist.
    SiteList bad = list;
    bad.sites[0].timeZoneId = "Not/AZone";
    QVERIFY_THROWS_EXCEPTION(KorvaneError, writeSiteList(file, bad));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, writeSiteList(QDir(dir.path()).filePath("no/such/folder/sites.ini"), list));
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The bytes must equal those of the first write, so neither refused write touched the file.
    QCOMPARE(after.readAll(), original);
}

QTEST_GUILESS_MAIN(TestSite)
#include "tst_site.moc"
