/*
 * Tests the functions that build the date-dependent request URLs and the values that go with them,
 * with no window and no network. Most checks are pairs: a *_data slot fills a table, and its
 * partner fetches one row and compares the function's output with exact URL or query text, a scale
 * or info lines. Bad input is checked by expecting KorvaneError. cleanup reinstalls default
 * Settings after each slot, so the custom hosts from hostsComeFromTheSettings cannot reach the
 * exact-host comparisons in the other slots.
 */
#include "korvaneerror.h"
#include "moon.h"
#include "planetview.h"
#include "settings.h"
#include "skymap.h"
#include "solarimage.h"
#include "utctime.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

// QTest::addColumn keeps each cell as a QVariant, so SkyMapRequest must be a declared metatype
// before skyMapUrl_data can put whole requests in a column.
Q_DECLARE_METATYPE(SkyMapRequest)

// The requests that carry a date: SOHO pictures, planet views, sky maps and
// the Dial-a-Moon reply, as exact URL text, with their scales and info lines.
class TestDatedRequests : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void solar_data();
    void solar();
    void solarOutsideTheListIsAnError();
    void solarCaptionAndInfo();
    void solarDateStaysAnHourBack();
    void planet_data();
    void planet();
    void planetScale_data();
    void planetScale();
    void planetInfo();
    void skyMapOptions_data();
    void skyMapOptions();
    void skyMapUrl_data();
    void skyMapUrl();
    void skyMapScaleAndInfo();
    void moonUrl_data();
    void moonUrl();
    void moonPicture();
    void hostsComeFromTheSettings();
};

namespace {

// Builds the ten checkbox states that SkyMapOptions reads, with only the given indexes set:
// only({6, 8}) is false everywhere except positions 6 and 8. The indexes must lie in 0..9 because
// the list has exactly ten entries, like the defaults lists below.
QList<bool> only(std::initializer_list<int> options)
{
    QList<bool> states(10, false);
    for (int option : options)
        states[option] = true;
    return states;
}

} // namespace

void TestDatedRequests::cleanup()
{
    // Runs after every slot, and hostsComeFromTheSettings installs custom hosts. Without this
    // reset, the slots that compare whole URLs against the default hosts could fail depending on
    // the order they run in.
    installSettings(Settings());
}

// Position is an index into the solar picture list. Position 0 builds a dated archive path and the
// other rows end in "latest.jpg". Each row also carries the scale that position must report.
void TestDatedRequests::solar_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("scale");
    // Only position 0 puts the date into the file name, written as yyyyMMdd. The realtime rows
    // show that their date is ignored: HMI gets a null QDate and LASCO gets dates far in the past
    // and the future, yet their paths stay the same.
    QTest::newRow("archive") << 0 << QDate(2024, 8, 5) << "/data/synoptic/sunspots_earth/sunspots_1024_20240805.jpg"
                             << 2.135;
    QTest::newRow("archive, first day") << 0 << QDate(2006, 1, 20)
                                        << "/data/synoptic/sunspots_earth/sunspots_1024_20060120.jpg" << 2.135;
    QTest::newRow("EIT 171") << 1 << QDate(2024, 8, 5) << "/data/realtime/eit_171/1024/latest.jpg" << 2.5;
    QTest::newRow("EIT 304") << 4 << QDate(2024, 8, 5) << "/data/realtime/eit_304/1024/latest.jpg" << 2.5;
    QTest::newRow("HMI continuum") << 5 << QDate() << "/data/realtime/hmi_igr/1024/latest.jpg" << 1.94;
    QTest::newRow("HMI magnetogram") << 6 << QDate() << "/data/realtime/hmi_mag/1024/latest.jpg" << 1.94;
    QTest::newRow("LASCO C2") << 7 << QDate(1999, 1, 1) << "/data/realtime/c2/1024/latest.jpg" << 5.0;
    QTest::newRow("LASCO C3, whatever the date") << 8 << QDate(2030, 12, 31) << "/data/realtime/c3/1024/latest.jpg"
                                                 << 12.0;
}

void TestDatedRequests::solar()
{
    QFETCH(int, position);
    QFETCH(QDate, date);
    QFETCH(QString, path);
    QFETCH(double, scale);
    const SolarImage image = SolarImageUrl(position, date);
    // The host part is the default soho host from Settings, restored by cleanup.
    QCOMPARE(image.url, "https://soho.nascom.nasa.gov" + path);
    QCOMPARE(image.scaleArcsecPerPixel, scale);
}

void TestDatedRequests::solarOutsideTheListIsAnError()
{
    // The rows in solar_data use positions from 0 to 8. Positions 9 and -1 lie just past either
    // end, and both must raise KorvaneError.
    QVERIFY_THROWS_EXCEPTION(KorvaneError, SolarImageUrl(9, QDate(2024, 1, 1)));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, SolarImageUrl(-1, QDate(2024, 1, 1)));
}

void TestDatedRequests::solarCaptionAndInfo()
{
    // An archive position turns on the date picker under a plain "UTC" caption. A realtime
    // position such as 4 turns the picker off and gives it an italic caption.
    const SolarDateCaption archive = SolarDateCaptionFor(0);
    QCOMPARE(archive.text, QString("UTC"));
    QVERIFY(!archive.italic);
    QVERIFY(archive.dateEnabled);
    const SolarDateCaption latest = SolarDateCaptionFor(4);
    QCOMPARE(latest.text, QString("Last Image Only"));
    QVERIFY(latest.italic);
    QVERIFY(!latest.dateEnabled);

    // The instrument name passed in becomes the exposure line. The other four lines are fixed
    // text.
    const InfoLines info = SolarInfoLines("EIT 304");
    QCOMPARE((QStringList{info.author, info.object, info.equipment, info.exposure, info.credits}),
             (QStringList{"esa and Nasa", "Sun", "SOHO (Solar and Heliospheric Obervatory)", "EIT 304",
                          "Credits to esa and NASA SOHO"}));
}

void TestDatedRequests::solarDateStaysAnHourBack()
{
    // ClampSolarDate keeps a requested time no later than one hour before now. With now at 00:30,
    // the limit is 23:30 on the previous day: a time four days ahead and 23:31 both become 23:30,
    // 23:30 itself is kept, and an old archive time passes through unchanged.
    const QDateTime now(QDate(2024, 8, 5), QTime(0, 30));
    QCOMPARE(ClampSolarDate(QDateTime(QDate(2024, 8, 9), QTime(12, 0)), now), QDateTime(QDate(2024, 8, 4), QTime(23, 30)));
    QCOMPARE(ClampSolarDate(QDateTime(QDate(2024, 8, 4), QTime(23, 31)), now), QDateTime(QDate(2024, 8, 4), QTime(23, 30)));
    QCOMPARE(ClampSolarDate(QDateTime(QDate(2024, 8, 4), QTime(23, 30)), now), QDateTime(QDate(2024, 8, 4), QTime(23, 30)));
    QCOMPARE(ClampSolarDate(QDateTime(QDate(2006, 1, 20), QTime(8, 0)), now), QDateTime(QDate(2006, 1, 20), QTime(8, 0)));
}

// The rows check zero-padded month, day, hour and minute, the fov text copied unchanged into rfov,
// and brite=1 placed before showac only when bright is set.
void TestDatedRequests::planet_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("fov");
    QTest::addColumn<bool>("bright");
    QTest::addColumn<QString>("query");

    QTest::newRow("Moon at midnight")
        << "Moon" << utc(2024, 7, 7, 0, 0) << "1" << false
        << "tbody=301&vbody=399&month=07&day=07&year=2024&hour=00&minute=00&fovmul=1&rfov=1&bfov=50&showac=1";
    QTest::newRow("extra brightness")
        << "Moon" << utc(2024, 7, 7, 0, 0) << "1" << true
        << "tbody=301&vbody=399&month=07&day=07&year=2024&hour=00&minute=00&fovmul=1&rfov=1&bfov=50&brite=1&showac=1";
    // 15:05:59 gives hour=15 and minute=05, so the seconds are cut off and the minute is not
    // rounded up.
    QTest::newRow("afternoon in 24-hour form, seconds dropped")
        << "Saturn" << utc(2031, 11, 3, 15, 5, 59) << "0.01" << false
        << "tbody=699&vbody=399&month=11&day=03&year=2031&hour=15&minute=05&fovmul=1&rfov=0.01&bfov=50&showac=1";
    QTest::newRow("Neptune, last minute")
        << "Neptune" << utc(2050, 1, 31, 23, 59) << "5" << false
        << "tbody=899&vbody=399&month=01&day=31&year=2050&hour=23&minute=59&fovmul=1&rfov=5&bfov=50&showac=1";
    QTest::newRow("Mercury") << "Mercury" << utc(1970, 1, 1, 0, 0) << "0.1" << false
                             << "tbody=199&vbody=399&month=01&day=01&year=1970&hour=00&minute=00&fovmul=1&rfov=0.1"
                                "&bfov=50&showac=1";
}

void TestDatedRequests::planet()
{
    QFETCH(QString, target);
    QFETCH(QDateTime, when);
    QFETCH(QString, fov);
    QFETCH(bool, bright);
    QFETCH(QString, query);
    QCOMPARE(PlanetViewUrl(target, when, fov, bright), "https://space.jpl.nasa.gov/cgi-bin/wspace?" + query);
}

void TestDatedRequests::planetScale_data()
{
    QTest::addColumn<QString>("fov");
    QTest::addColumn<double>("scale");
    const QStringList fovs = {"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5"};
    const QList<double> scales = {0.045, 0.09, 0.225, 0.45, 0.9, 2.25, 4.5, 9, 22.5};
    for (int i = 0; i < fovs.size(); ++i)
        QTest::newRow(qPrintable(fovs[i])) << fovs[i] << scales[i];
}

void TestDatedRequests::planetScale()
{
    QFETCH(QString, fov);
    QFETCH(double, scale);
    QCOMPARE(PlanetViewScale(fov), scale);
}

void TestDatedRequests::planetInfo()
{
    // The exposure line depends only on the brightness flag. The equipment line ends with the
    // simulator site taken from Settings, which hostsComeFromTheSettings changes.
    InfoLines info = PlanetViewInfoLines("Jupiter", false);
    QCOMPARE((QStringList{info.author, info.object, info.equipment, info.exposure, info.credits}),
             (QStringList{"NASA JPL - Solar System Simulator", "Jupiter", "Virtual\r\nhttps://space.jpl.nasa.gov/",
                          "Normal brightness", "Credits to JPL NASA SSS"}));
    QCOMPARE(PlanetViewInfoLines("Moon", true).exposure, QString("Extra brightness"));
    QCOMPARE(PlanetBodyCode("Venus"), 299);
    QCOMPARE(PlanetBodyCode("Uranus"), 799);
    // Pluto has no body code, so building its URL must raise KorvaneError instead of producing a
    // query.
    QVERIFY_THROWS_EXCEPTION(KorvaneError, PlanetViewUrl("Pluto", utc(2024, 1, 1, 0, 0), "1", false));
}

// The checkbox indexes map to query parts: 0 coords, 1 moonp, 2 deep, 3 to 5 the three const
// items, 6 starn, 7 starb, 8 showmb/showmd and 9 flip. limag is always present. The fov position
// sets it, from 11.0 at position 0 down in 0.5 steps to 7.0 at position 8, and 5.0 at position 9.
void TestDatedRequests::skyMapOptions_data()
{
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<int>("fovPosition");
    QTest::addColumn<QString>("part");

    const QList<bool> defaults = {true, true, true, true, true, true, true, true, true, false};
    QTest::newRow("defaults at 25")
        << defaults << 4
        << "&coords=on&moonp=on&deep=on&deepm=12.0&consto=on&constn=on&constb=on&limag=9.0"
           "&starn=on&starnm=3.0&starb=on&starbm=6.0&showmb=-1.5&showmd=5.0";
    QTest::newRow("nothing at 5") << only({}) << 0 << "&limag=11.0";
    // A list shorter than ten entries is accepted, and its missing boxes count as unchecked.
    QTest::newRow("empty list at 50") << QList<bool>() << 9 << "&limag=5.0";
    // The paired rows sit on either side of a threshold change. deepm drops from 12.0 at position
    // 4 to 9.0 at position 5, and starnm, showmd and starbm likewise change between positions 2, 3
    // and 4.
    QTest::newRow("deep sky at 30") << only({2}) << 5 << "&deep=on&deepm=9.0&limag=8.5";
    QTest::newRow("deep sky at 25") << only({2}) << 4 << "&deep=on&deepm=12.0&limag=9.0";
    QTest::newRow("names and magnitudes at 15") << only({6, 8}) << 2
                                                << "&limag=10.0&starn=on&starnm=6.0&showmb=-1.5&showmd=7.0";
    QTest::newRow("names and magnitudes at 20") << only({6, 8}) << 3
                                                << "&limag=9.5&starn=on&starnm=3.0&showmb=-1.5&showmd=5.0";
    QTest::newRow("Bayer codes at 20") << only({7}) << 3 << "&limag=9.5&starb=on&starbm=8.0";
    QTest::newRow("Bayer codes at 25") << only({7}) << 4 << "&limag=9.0&starb=on&starbm=6.0";
    QTest::newRow("south up last") << only({0, 9}) << 8 << "&coords=on&limag=7.0&flip=on";
    QTest::newRow("magnitude at 10") << only({}) << 1 << "&limag=10.5";
    QTest::newRow("magnitude at 35") << only({}) << 6 << "&limag=8.0";
    QTest::newRow("magnitude at 40") << only({}) << 7 << "&limag=7.5";
}

void TestDatedRequests::skyMapOptions()
{
    QFETCH(QList<bool>, checked);
    QFETCH(int, fovPosition);
    QFETCH(QString, part);
    QCOMPARE(SkyMapOptions(checked, fovPosition), part);
}

void TestDatedRequests::skyMapUrl_data()
{
    QTest::addColumn<SkyMapRequest>("in");
    QTest::addColumn<QString>("query");

    const QList<bool> defaults = {true, true, true, true, true, true, true, true, true, false};
    QTest::newRow("worked example")
        << SkyMapRequest{utc(2024, 7, 12, 23, 7, 42), 12.5, -30.25, "25", SkyMapOptions(defaults, 4), 0}
        << "date=1&utc=2024%2F07%2F12+23%3A07%3A00&jd=2450859.37154&lon=12.50h&lat=30.25&ns=South&fov=25%25B0"
           "&coords=on&moonp=on&deep=on&deepm=12.0&consto=on&constn=on&constb=on&limag=9.0&starn=on&starnm=3.0"
           "&starb=on&starbm=6.0&showmb=-1.5&showmd=5.0&imgsize=1024&dynimg=y&fontscale=1.0&scheme=0&elements=";
    // A declination of exactly 0 counts as North, and 5.575 is written with two decimals as 5.58.
    QTest::newRow("equator is north, night vision")
        << SkyMapRequest{utc(2025, 1, 2, 3, 4), 5.575, 0.0, "5", SkyMapOptions({}, 0), 3}
        << "date=1&utc=2025%2F01%2F02+03%3A04%3A00&jd=2450859.37154&lon=5.58h&lat=0.00&ns=North&fov=5%25B0"
           "&limag=11.0&imgsize=1024&dynimg=y&fontscale=1.0&scheme=3&elements=";
    // Values are rounded to two decimals without any clamping, so 23.999 is written as 24.00h and
    // 89.996 as 90.00. The jd value is the same in all three rows whatever the time.
    QTest::newRow("north, two decimals")
        << SkyMapRequest{utc(2024, 12, 31, 0, 0), 23.999, 89.996, "50", SkyMapOptions(only({9}), 9), 1}
        << "date=1&utc=2024%2F12%2F31+00%3A00%3A00&jd=2450859.37154&lon=24.00h&lat=90.00&ns=North&fov=50%25B0"
           "&limag=5.0&flip=on&imgsize=1024&dynimg=y&fontscale=1.0&scheme=1&elements=";
}

void TestDatedRequests::skyMapUrl()
{
    QFETCH(SkyMapRequest, in);
    QFETCH(QString, query);
    QCOMPARE(SkyMapUrl(in), "https://www.fourmilab.ch/cgi-bin/Yourtel?" + query);
}

void TestDatedRequests::skyMapScaleAndInfo()
{
    // The scale is the fov in degrees times 3600 divided by the 1024-pixel picture size: 25 × 3600
    // / 1024 = 87.890625. German and US locales give the same numbers for whole-number text.
    QCOMPARE(SkyMapScale("25", QLocale::c()), 87.890625);
    QCOMPARE(SkyMapScale("5", QLocale(QLocale::German, QLocale::Germany)), 17.578125);
    QCOMPARE(SkyMapScale("50", QLocale(QLocale::English, QLocale::UnitedStates)), 175.78125);
    QVERIFY_THROWS_EXCEPTION(KorvaneError, SkyMapScale("x", QLocale::c()));
    // fovPosition 10 lies past the ten positions that skyMapOptions_data uses, so SkyMapOptions
    // must raise KorvaneError.
    QVERIFY_THROWS_EXCEPTION(KorvaneError, SkyMapOptions({}, 10));

    const InfoLines info = SkyMapInfoLines();
    QCOMPARE((QStringList{info.author, info.object, info.equipment, info.exposure, info.credits}),
             (QStringList{"Fourmilab \"Your Sky\" by John Walker ", "Sky Map", "", "",
                          "Images Taken from\r\nhttps://www.fourmilab.ch/cgi-bin/Yourtel"}));
}

// Only the date and the hour reach the path, always with ":00". The third row shows that 14:37:12
// asks for T14:00.
void TestDatedRequests::moonUrl_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("path");
    QTest::newRow("example") << utc(2024, 7, 6, 5, 0) << "/api/dialamoon/2024-07-06T05:00";
    QTest::newRow("last hour of the year") << utc(2024, 12, 31, 23, 0) << "/api/dialamoon/2024-12-31T23:00";
    QTest::newRow("minutes never sent") << utc(2024, 3, 9, 14, 37, 12) << "/api/dialamoon/2024-03-09T14:00";
}

void TestDatedRequests::moonUrl()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, path);
    QCOMPARE(DialAMoonUrl(when), "https://svs.gsfc.nasa.gov" + path);
}

void TestDatedRequests::moonPicture()
{
    // The first argument picks north up and the second picks high resolution, which selects one of
    // four pictures. The scale depends only on the resolution, and MoonPictureMember gives the
    // name of the reply member that holds the picture.
    QCOMPARE(ChooseMoonPicture(true, false), MoonPicture::Image);
    QCOMPARE(ChooseMoonPicture(false, false), MoonPicture::SuImage);
    QCOMPARE(ChooseMoonPicture(true, true), MoonPicture::ImageHighres);
    QCOMPARE(ChooseMoonPicture(false, true), MoonPicture::SuImageHighres);
    QCOMPARE(MoonPictureScale(MoonPicture::SuImage), 2.86);
    QCOMPARE(MoonPictureScale(MoonPicture::SuImageHighres), 0.644);
    QCOMPARE(MoonPictureMember(MoonPicture::SuImageHighres), QString("su_image_highres"));
    QVERIFY(IsHighResolution(MoonPicture::ImageHighres));
    QVERIFY(!IsHighResolution(MoonPicture::Image));
}

// Each service gets its own loopback port, so the host in each URL shows which setting it came
// from. The URLs still start with https when the setting holds only host:port. The site, script
// and author settings change only the info line text.
void TestDatedRequests::hostsComeFromTheSettings()
{
    Settings custom;
    custom.soho = "127.0.0.1:1";
    custom.solarSystemSimulator = "127.0.0.1:2";
    custom.yourSky = "127.0.0.1:3";
    custom.dialAMoon = "127.0.0.1:4";
    custom.solarSystemSimulatorSite = "https://sss.test/";
    custom.yourSkyScript = "https://sky.test/cgi-bin/Yourtel";
    custom.yourSkyAuthor = "A. Author";
    installSettings(custom);
    // Position 1 is a realtime picture, so an empty date is enough here.
    QVERIFY(SolarImageUrl(1, {}).url.startsWith("https://127.0.0.1:1/data/"));
    QVERIFY(PlanetViewUrl("Moon", utc(2024, 1, 1, 0, 0), "1", false).startsWith("https://127.0.0.1:2/cgi-bin/"));
    // The fields follow the order used in skyMapUrl_data: time, RA in hours, declination, fov
    // text, options string and scheme.
    QVERIFY(SkyMapUrl({utc(2024, 1, 1, 0, 0), 0, 0, "5", "", 0}).startsWith("https://127.0.0.1:3/cgi-bin/Yourtel?"));
    QVERIFY(DialAMoonUrl(utc(2024, 1, 1, 0, 0)).startsWith("https://127.0.0.1:4/api/"));
    QCOMPARE(PlanetViewInfoLines("Moon", false).equipment, QString("Virtual\r\nhttps://sss.test/"));
    QCOMPARE(SkyMapInfoLines().author, QString("Fourmilab \"Your Sky\" by A. Author "));
    QCOMPARE(SkyMapInfoLines().credits, QString("Images Taken from\r\nhttps://sky.test/cgi-bin/Yourtel"));
}

// Only pure functions are called, so a non-GUI test application is enough.
QTEST_GUILESS_MAIN(TestDatedRequests)
#include "tst_datedrequests.moc"
