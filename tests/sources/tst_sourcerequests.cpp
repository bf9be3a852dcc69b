// "Get Image" and "Get Map" of the Sun, Sol.Sys., Surveys and Sky Maps pages
// against the loopback server playing each service: the exact request lines,
// what the window shows after a success, and what stays after a failure.

#include "../picture/fitsfixture.h"
#include "wcsskymapping.h"
#include "numberbox.h"
#include "sourcepagesfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

class TestSourceRequests : public QObject
{
    Q_OBJECT

private slots:
    void surveys_data();
    void surveys();
    void surveyObjectLineFollowsTheSearch_data();
    void surveyObjectLineFollowsTheSearch();
    void surveyFrameAndPointer();
    void surveyFailureChangesNothing_data();
    void surveyFailureChangesNothing();
    void ps1FileTableFailureStillAsksForTheCutout();
    void surveyAsFitsBringsItsSkyMapping_data();
    void surveyAsFitsBringsItsSkyMapping();
    void fitsOnlyFromTheServicesThatDeliverIt();
    void sun_data();
    void sun();
    void planets_data();
    void planets();
    void sunAndPlanetFailuresKeepThePicture_data();
    void sunAndPlanetFailuresKeepThePicture();
    void skyMaps_data();
    void skyMaps();
    void skyMapFailureChangesNothing();
    void skyMapReplyIsReadWhateverItsStatus();
};

namespace {

const QByteArray &surveyJpeg()
{
    static const QByteArray bytes = jpegOf(1800, 1800, Qt::darkRed);
    return bytes;
}

const QByteArray &sunJpeg()
{
    static const QByteArray bytes = jpegOf(1024, 1024, Qt::yellow);
    return bytes;
}

const QByteArray &planetJpeg()
{
    static const QByteArray bytes = jpegOf(800, 800, Qt::darkCyan);
    return bytes;
}

const QByteArray &mapGif()
{
    static const QByteArray bytes = gifOf(1024, 1024);
    return bytes;
}

QString ps1Path(const QString &filter)
{
    return "/rings.v3.skycell/1784/059/rings.v3.skycell.1784.059.stk." + filter + ".unconv.fits";
}

// A file table as the service writes it: titles, then one line per filter.
QByteArray ps1Table(const QStringList &filters)
{
    QByteArray table = "projcell,subcell,ra,dec,filter,mjd,type,filename,shortname,badflag\n";
    for (const QString &filter : filters)
        table += "1784,059,83.625,22.017," + filter.toLatin1() + ",0,stack," + ps1Path(filter).toLatin1()
               + ",rings.v3.skycell.1784.059.stk." + filter.toLatin1() + ".unconv.fits,0\n";
    return table;
}

QString line(const QString &target)
{
    return "GET " + target + " HTTP/1.1";
}

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

InfoLines shownLines(TForm2 &w)
{
    return {w.ui.Label2->text(), w.ui.Label4->text(), w.ui.Label6->text(), w.ui.Label8->text(),
            w.ui.Label10->text()};
}

QStringList asList(const InfoLines &l)
{
    return {l.author, l.object, l.equipment, l.exposure, l.credits};
}

void serveAllPictures(SourcePagesFixture &f)
{
    f.tls.setBody("/current/cgi/runquery.pl", surveyJpeg());
    f.plain.setBody("/dr16/SkyServerWS/ImgCutout/getjpeg", surveyJpeg());
    f.tls.setBody("/cgi-bin/fitscut.cgi", surveyJpeg());
    f.tls.setBody("/hips-image-services/hips2fits", surveyJpeg());
    f.tls.setBody("/cgi-bin/wspace", planetJpeg());
    f.tls.setBody("/cgi-bin/Yourtel", mapGif());
}

void chooseSurvey(SourcePages &p, int survey, int dataSet, const QString &fov, double ra, double dec)
{
    p.surveys.form().ComboBox2->setCurrentIndex(survey);
    p.surveys.form().ComboBox3->setCurrentIndex(dataSet);
    p.surveys.form().ComboBox4->setCurrentText(fov);
    p.surveys.form().NumberBox1->setValue(ra);
    p.surveys.form().NumberBox2->setValue(dec);
}

} // namespace

// ---------------------------------------------------------------------------
// Surveys

void TestSourceRequests::surveys_data()
{
    QTest::addColumn<int>("survey");
    QTest::addColumn<int>("dataSet");
    QTest::addColumn<QString>("fov");
    QTest::addColumn<double>("dec");
    QTest::addColumn<QByteArray>("fileTable");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QStringList>("info"); // Object is checked apart

    const QString object;
    const QStringList skyView = {"Space Telescope Science Institute", object,
                                 "Palomar Observatory, Southern Sky Atlas, UK Schmidt Telescope", "",
                                 "Credits to NASA Skyview\r\nInternet Visual telescope"};
    auto withExposure = [](QStringList info, const QString &exposure) {
        info[3] = exposure;
        return info;
    };
    const QString run = "/current/cgi/runquery.pl?";
    QTest::newRow("DSS2 Red, 1 degree")
        << 0 << 3 << "1" << 22.017 << QByteArray()
        << QStringList{line(run + "Position=83.625,22.017&Survey=DSS2%20Red&Size=1&Pixels=1800,1800&Return=JPG")}
        << 2.0 << withExposure(skyView, "DSS2 Red");
    QTest::newRow("DSS, half a degree")
        << 0 << 0 << "0.5" << 22.017 << QByteArray()
        << QStringList{line(run + "Position=83.625,22.017&Survey=DSS&Size=0.5&Pixels=1800,1800&Return=JPG")}
        << 1.0 << withExposure(skyView, "DSS");
    QTest::newRow("WISE 3.4, 3 degrees, south")
        << 1 << 0 << "3" << -5.391 << QByteArray()
        << QStringList{line(run + "Position=83.625,-5.391&Survey=WISE%203.4&Size=3&Pixels=1800,1800&Return=JPG")}
        << 6.0
        << QStringList{"NASA", object, "NASA Infrared Astronomy Space Telescope", "WISE 3.4",
                       "Credits to NASA Skyview\r\nInternet Visual telescope"};

    const QStringList sdss = {"Sloan Digital Sky Survey (SDSS)", object, "SDSS Telescope Apache Point Observatory",
                              "", "Credits Skyserver\r\nSDSS"};
    const QString cutout = "/dr16/SkyServerWS/ImgCutout/getjpeg?ra=83.625&dec=22.017&scale=2.000&height=1800&width=1800";
    QTest::newRow("SDSS Only") << 2 << 0 << "1" << 22.017 << QByteArray() << QStringList{line(cutout)} << 2.0
                               << sdss;
    QTest::newRow("SDSS G Grid") << 2 << 1 << "1" << 22.017 << QByteArray() << QStringList{line(cutout + "&opt=G")}
                                 << 2.0 << sdss;

    const QStringList ps1 = {"Institute for Astronomy, Univer. of Hawaii", object, "", "PAN-STARRS1 Survey",
                             "https://outerspace.stsci.edu/display/PANSTARRS/\r\ndue"};
    const QString table = "/cgi-bin/ps1filenames.py?ra=83.625&dec=22.017&sep=comma&filters=";
    const QString fits = "/cgi-bin/fitscut.cgi?ra=83.625&dec=22.017&size=";
    auto withEquipment = [](QStringList info, const QString &equipment) {
        info[2] = equipment;
        return info;
    };
    QTest::newRow("Pan-STARRS1 Colors grz")
        << 3 << 5 << "1" << 22.017 << ps1Table({"g", "r", "z"})
        << QStringList{line(table + "grz"),
                       line(fits + "14400&Output_Size=1800&format=jpg&Blue=" + ps1Path("g") + "&Green=" + ps1Path("r")
                            + "&Red=" + ps1Path("z"))}
        << 2.0 << withEquipment(ps1, "Colors grz");
    QTest::newRow("Pan-STARRS1 Mono i, 2 degrees")
        << 3 << 2 << "2" << 22.017 << ps1Table({"i"})
        << QStringList{line(table + "i"), line(fits + "28800&Output_Size=1800&format=jpg&Red=" + ps1Path("i"))}
        << 4.0 << withEquipment(ps1, "Mono i");
    QTest::newRow("Pan-STARRS1 table without a row for the filter")
        << 3 << 0 << "0.5" << 22.017 << ps1Table({})
        << QStringList{line(table + "g"), line(fits + "7200&Output_Size=1800&format=jpg&Red=")} << 1.0
        << withEquipment(ps1, "Mono g");

    QTest::newRow("Alasky HiPS NEOWISER W1")
        << 4 << 28 << "1" << 22.017 << QByteArray()
        << QStringList{line("/hips-image-services/hips2fits?hips=CDS/P/NEOWISER/W1&width=1800&height=1800&fov=1"
                            "&projection=TAN&ra=83.625&dec=22.017&format=jpg")}
        << 2.0
        << QStringList{"Survey Provided by Alasky HiPS", object, "Alasky HiPS", "CDS/P/NEOWISER/W1",
                       "CDS Aladin Sky Atlas, Unistra/CNRS\r\nUniversity of Massachusetts & IPAC/Caltech"};
    QTest::newRow("Alasky HiPS CTA-FRAM")
        << 4 << 40 << "2" << 22.017 << QByteArray()
        << QStringList{line("/hips-image-services/hips2fits?hips=fzu.cz/P/CTA-FRAM/survey/color&width=1800"
                            "&height=1800&fov=2&projection=TAN&ra=83.625&dec=22.017&format=jpg")}
        << 4.0
        << QStringList{"Survey Provided by Alasky HiPS", object, "Alasky HiPS", "fzu.cz/P/CTA-FRAM/survey/color",
                       "CDS Aladin Sky Atlas, Unistra/CNRS\r\nInstitute of Physics, Czech Academy of Sciences"};
}

void TestSourceRequests::surveys()
{
    QFETCH(int, survey);
    QFETCH(int, dataSet);
    QFETCH(QString, fov);
    QFETCH(double, dec);
    QFETCH(QByteArray, fileTable);
    QFETCH(QStringList, lines);
    QFETCH(double, scale);
    QFETCH(QStringList, info);

    SourcePagesFixture f;
    serveAllPictures(f);
    f.tls.setBody("/cgi-bin/ps1filenames.py", fileTable);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    chooseSurvey(p, survey, dataSet, fov, 5.575, dec);
    p.surveys.form().Button1->click();

    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.requests(), lines);
    QCOMPARE(w.Image1->pictureSize(), QSize(1800, 1800));
    QCOMPARE(w.CurrentImage.ScaleArcsecPerPixel, scale);
    QVERIFY(w.CurrentImage.HasSkyCoordinates);
    QCOMPARE(w.CurrentImage.CentreRaDeg, 5.575 * 15);
    QCOMPARE(w.CurrentImage.CentreDecDeg, dec);
    QVERIFY(w.SetCoordinate1->isEnabled());
    info[1] = "RA 5.575 Dec " + QString::number(dec, 'f', 3);
    QCOMPARE(asList(shownLines(w)), info);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1800x1800"));
    QCOMPARE(w.statusText(1), "Arcsec/pix. " + QString::number(scale, 'f', 3));
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
}

void TestSourceRequests::surveyObjectLineFollowsTheSearch_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("raShift");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("position");

    const QString m31 = "M 31 Andromeda Galaxy\r\nAndromeda (mag 3.4)";
    QTest::newRow("found object") << "en_US" << 0.0 << m31 << "Position=10.680,41.269";
    QTest::newRow("just within") << "en_US" << 0.0039 << m31 << "Position=10.738,41.269";
    QTest::newRow("moved 0.004 h") << "en_US" << 0.004 << "RA 0.716 Dec 41.269" << "Position=10.740,41.269";
    QTest::newRow("comma locale") << "de_DE" << 0.004 << "RA 0,716 Dec 41,269" << "Position=10.740,41.269";
}

void TestSourceRequests::surveyObjectLineFollowsTheSearch()
{
    QFETCH(QString, locale);
    QFETCH(double, raShift);
    QFETCH(QString, object);
    QFETCH(QString, position);

    SourcePagesFixture f;
    serveAllPictures(f);
    QLocale::setDefault(QLocale(locale));
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Edit1->setText(QStringLiteral("M31"));
    p.surveys.form().Button2->click();
    QCOMPARE(p.surveys.form().NumberBox1->value(), 0.712);
    p.surveys.form().NumberBox1->setValue(0.712 + raShift);
    p.surveys.form().Button1->click();

    QCOMPARE(w.ui.Label4->text(), object);
    QCOMPARE(f.requests(), QStringList{line("/current/cgi/runquery.pl?" + position
                                            + "&Survey=DSS&Size=1&Pixels=1800,1800&Return=JPG")});
}

void TestSourceRequests::surveyFrameAndPointer()
{
    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV (°): 1.00x1.00"));

    // The camera's 30' x 20' at 2"/px: 900 x 600 of the 1800 pixels, shown 738 wide.
    w.ui.CheckBox1->click();
    QCOMPARE(w.PaintBox1->size(), QSize(369, 246));

    w.Image1MouseMove(QPoint(369, 369));
    QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 5.575 / +22.017 738"));
    w.Image1MouseMove(QPoint(0, 0));
    w.ui.SelectImgSource->setCurrentIndex(4);
    w.SetCoordinate1->trigger();
    QCOMPARE(p.surveys.form().NumberBox2->text(), QStringLiteral("+22.517"));
    QCOMPARE(p.surveys.form().NumberBox1->text(), QStringLiteral("05.611"));
}

void TestSourceRequests::surveyFailureChangesNothing_data()
{
    QTest::addColumn<LoopbackServer::Reply>("reply");
    QTest::addColumn<QString>("message");

    QTest::newRow("not found") << LoopbackServer::Reply{404, "Not Found", {}, "<html>gone</html>"}
                               << "message: Error: Not Found";
    QTest::newRow("service error") << LoopbackServer::Reply{500, "Internal Server Error", {}, {}}
                                   << "message: Error: Internal Server Error";
    QTest::newRow("error page with status 200")
        << LoopbackServer::Reply{200, "OK", {}, "<html>No survey data here</html>"}
        << "message: Error loading image: ";
    // The right Content-Length, a picture that stops a third of the way in.
    const QByteArray whole = sunJpeg();
    QTest::newRow("picture cut short with status 200")
        << LoopbackServer::Reply{200, "OK", {}, whole.left(whole.size() / 3)}
        << "message: Error loading image: The JPEG picture is cut short";
}

void TestSourceRequests::surveyFailureChangesNothing()
{
    QFETCH(LoopbackServer::Reply, reply);
    QFETCH(QString, message);

    SourcePagesFixture f;
    serveAllPictures(f);
    f.tls.setBody("/data/realtime/c3/1024/latest.jpg", sunJpeg());
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // A solar picture first, then a survey picture that fails.
    p.sun.form().ComboBox11->setCurrentIndex(8);
    p.sun.form().Button10->click();
    const QStringList before = windowState(w);

    f.tls.setReply("/current/cgi/runquery.pl", reply);
    chooseSurvey(p, 0, 3, "2", 12.0, -30.0);
    p.surveys.form().Button1->click();

    QCOMPARE(f.scripted.shown.size(), 1);
    QVERIFY2(f.scripted.shown[0].startsWith(message), qPrintable(f.scripted.shown[0]));
    QCOMPARE(windowState(w), before);
}

void TestSourceRequests::ps1FileTableFailureStillAsksForTheCutout()
{
    SourcePagesFixture f;
    serveAllPictures(f);
    f.tls.setReply("/cgi-bin/ps1filenames.py", {503, "Service Unavailable", {}, "busy"});
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    chooseSurvey(p, 3, 5, "1", 5.575, 22.017);
    p.surveys.form().Button1->click();

    QCOMPARE(f.scripted.shown, QStringList{"message: Error: Service Unavailable"});
    QCOMPARE(f.requests(),
             QStringList({line("/cgi-bin/ps1filenames.py?ra=83.625&dec=22.017&sep=comma&filters=grz"),
                          line("/cgi-bin/fitscut.cgi?ra=83.625&dec=22.017&size=14400&Output_Size=1800&format=jpg"
                               "&Blue=&Green=&Red=")}));
    QCOMPARE(w.ui.Label6->text(), QStringLiteral("Colors grz"));
    QVERIFY(w.CurrentImage.HasSkyCoordinates);

    // Both failing: two messages for one click, and nothing changes.
    const QStringList before = windowState(w);
    f.tls.setReply("/cgi-bin/fitscut.cgi", {404, "Not Found", {}, {}});
    p.surveys.form().ComboBox3->setCurrentIndex(0);
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.shown, QStringList({"message: Error: Service Unavailable",
                                            "message: Error: Service Unavailable", "message: Error: Not Found"}));
    QCOMPARE(windowState(w), before);
}

// ---------------------------------------------------------------------------
// Sun and planets

void TestSourceRequests::sun_data()
{
    QTest::addColumn<int>("dataSet");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("scale");

    QTest::newRow("archive, 5 August 2024")
        << 0 << QDate(2024, 8, 5) << "/data/synoptic/sunspots_earth/sunspots_1024_20240805.jpg" << 2.135;
    QTest::newRow("archive, 20 January 2006")
        << 0 << QDate(2006, 1, 20) << "/data/synoptic/sunspots_earth/sunspots_1024_20060120.jpg" << 2.135;
    QTest::newRow("EIT 304") << 4 << QDate(2024, 8, 5) << "/data/realtime/eit_304/1024/latest.jpg" << 2.5;
    QTest::newRow("SDO/HMI Magnetogram") << 6 << QDate(2020, 2, 2) << "/data/realtime/hmi_mag/1024/latest.jpg"
                                         << 1.94;
    QTest::newRow("LASCO C3, whatever the date") << 8 << QDate(2010, 3, 4) << "/data/realtime/c3/1024/latest.jpg"
                                                 << 12.0;
}

void TestSourceRequests::sun()
{
    QFETCH(int, dataSet);
    QFETCH(QDate, date);
    QFETCH(QString, target);
    QFETCH(double, scale);

    SourcePagesFixture f;
    f.now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::OffsetFromUTC, 3600);
    serveAllPictures(f);
    f.tls.setBody(target, sunJpeg());
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // A survey first: its sky coordinates must not carry over to the Sun.
    p.surveys.form().Button1->click();
    QVERIFY(w.SetCoordinate1->isEnabled());
    p.sun.form().DateTimePicker4->setDate(date);
    p.sun.form().ComboBox11->setCurrentIndex(dataSet);
    p.sun.form().Button10->click();

    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.tls.requestLines().last(), line(target));
    QCOMPARE(w.Image1->pictureSize(), QSize(1024, 1024));
    QCOMPARE(w.CurrentImage.ScaleArcsecPerPixel, scale);
    QCOMPARE(asList(shownLines(w)),
             QStringList({"esa and Nasa", "Sun", "SOHO (Solar and Heliospheric Obervatory)",
                          p.sun.form().ComboBox11->currentText(), "Credits to esa and NASA SOHO"}));
    QVERIFY(!w.CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x1024"));
    w.Image1MouseMove(QPoint(10, 10));
    QCOMPARE(w.statusText(3), QString());
}

void TestSourceRequests::planets_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<int>("fov");
    QTest::addColumn<bool>("bright");
    QTest::addColumn<QString>("query");
    QTest::addColumn<double>("scale");

    QTest::newRow("Moon, 7 July 2024 00:00")
        << 0 << utc(2024, 7, 7, 0, 0) << 6 << false
        << "tbody=301&vbody=399&month=07&day=07&year=2024&hour=00&minute=00&fovmul=1&rfov=1&bfov=50&showac=1" << 4.5;
    QTest::newRow("extra brightness")
        << 0 << utc(2024, 7, 7, 0, 0) << 6 << true
        << "tbody=301&vbody=399&month=07&day=07&year=2024&hour=00&minute=00&fovmul=1&rfov=1&bfov=50&brite=1&showac=1"
        << 4.5;
    QTest::newRow("Mercury, 0.01 degree")
        << 1 << utc(2031, 12, 1, 9, 9) << 0 << false
        << "tbody=199&vbody=399&month=12&day=01&year=2031&hour=09&minute=09&fovmul=1&rfov=0.01&bfov=50&showac=1"
        << 0.045;
    QTest::newRow("Mars in the afternoon")
        << 3 << utc(2025, 1, 16, 15, 5) << 3 << false
        << "tbody=499&vbody=399&month=01&day=16&year=2025&hour=15&minute=05&fovmul=1&rfov=0.1&bfov=50&showac=1"
        << 0.45;
    QTest::newRow("Neptune, 5 degrees")
        << 7 << utc(1970, 1, 1, 0, 0) << 8 << true
        << "tbody=899&vbody=399&month=01&day=01&year=1970&hour=00&minute=00&fovmul=1&rfov=5&bfov=50&brite=1&showac=1"
        << 22.5;
}

void TestSourceRequests::planets()
{
    QFETCH(int, target);
    QFETCH(QDateTime, when);
    QFETCH(int, fov);
    QFETCH(bool, bright);
    QFETCH(QString, query);
    QFETCH(double, scale);

    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    p.solSys.form().ComboBox7->setCurrentIndex(target);
    p.solSys.form().DateTimePicker2->setDateTime(when);
    p.solSys.form().ComboBox8->setCurrentIndex(fov);
    p.solSys.form().CheckBox3->setChecked(bright);
    p.solSys.form().Button7->click();

    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.tls.requestLines().last(), line("/cgi-bin/wspace?" + query));
    QCOMPARE(w.Image1->pictureSize(), QSize(800, 800));
    QCOMPARE(w.CurrentImage.ScaleArcsecPerPixel, scale);
    QCOMPARE(asList(shownLines(w)),
             QStringList({"NASA JPL - Solar System Simulator", p.solSys.form().ComboBox7->currentText(),
                          "Virtual\r\nhttps://space.jpl.nasa.gov/", bright ? "Extra brightness" : "Normal brightness",
                          "Credits to JPL NASA SSS"}));
    QVERIFY(!w.CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
}

void TestSourceRequests::sunAndPlanetFailuresKeepThePicture_data()
{
    QTest::addColumn<bool>("sun");
    QTest::addColumn<LoopbackServer::Reply>("reply");
    QTest::addColumn<QString>("message");

    const LoopbackServer::Reply missing{404, "Not Found", {}, "no picture for that day"};
    const LoopbackServer::Reply notJpeg{200, "OK", {}, "<html>maintenance</html>"};
    QTest::newRow("Sun, no picture for the date") << true << missing << "message: Error: Not Found";
    QTest::newRow("Sun, error page") << true << notJpeg << "message: Error loading image: ";
    QTest::newRow("planet, not found") << false << missing << "message: Error: Not Found";
    QTest::newRow("planet, error page") << false << notJpeg << "message: Error loading image: ";
}

void TestSourceRequests::sunAndPlanetFailuresKeepThePicture()
{
    QFETCH(bool, sun);
    QFETCH(LoopbackServer::Reply, reply);
    QFETCH(QString, message);

    SourcePagesFixture f;
    f.now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::OffsetFromUTC, 3600);
    serveAllPictures(f);
    f.tls.setReply("/data/synoptic/sunspots_earth/sunspots_1024_20240805.jpg", reply);
    f.tls.setReply("/cgi-bin/wspace", reply);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    w.ScrollBox1MouseWheel(120); // zoomed in: the failed request still fits the view
    QVERIFY(w.Image1->width() > 738);
    const QStringList before = windowState(w);

    InfoLines expected;
    double scale = 0;
    if (sun) {
        p.sun.form().DateTimePicker4->setDate(QDate(2024, 8, 5));
        p.sun.form().Button10->click();
        expected = {"esa and Nasa", "Sun", "SOHO (Solar and Heliospheric Obervatory)", "Nasa Soho Images Archive",
                    "Credits to esa and NASA SOHO"};
        scale = 2.135;
    } else {
        p.solSys.form().ComboBox8->setCurrentIndex(8);
        p.solSys.form().Button7->click();
        expected = {"NASA JPL - Solar System Simulator", "Moon", "Virtual\r\nhttps://space.jpl.nasa.gov/",
                    "Normal brightness", "Credits to JPL NASA SSS"};
        scale = 22.5;
    }

    QCOMPARE(f.scripted.shown.size(), 1);
    QVERIFY2(f.scripted.shown[0].startsWith(message), qPrintable(f.scripted.shown[0]));
    // The scale and the lines describe the request; the survey picture, its
    // sky coordinates and the popup item stay; the view is fitted again.
    QCOMPARE(asList(shownLines(w)), asList(expected));
    QCOMPARE(w.CurrentImage.ScaleArcsecPerPixel, scale);
    QStringList after = windowState(w);
    QCOMPARE(after.mid(5, 1), QStringList("scale " + QString::number(scale) + ", centre 83.625 22.017, sky 1, popup 1"));
    QCOMPARE(after[6], before[6].section(", view", 0, 0) + ", view 0,2 738x738");
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1800x1800"));
    QCOMPARE(w.statusText(1), "Arcsec/pix. " + QString::number(scale, 'f', 3));
    QCOMPARE(w.statusText(2), sun ? QStringLiteral("Image FOV (°): 1.07x1.07") : QStringLiteral("Image FOV (°): 11.2x11.2"));
}

// ---------------------------------------------------------------------------
// Sky maps

void TestSourceRequests::skyMaps_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::addColumn<int>("fov");
    QTest::addColumn<QString>("options"); // one character per option: x checked
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QString>("query");
    QTest::addColumn<double>("scale");

    const QString tail = "&imgsize=1024&dynimg=y&fontscale=1.0&scheme=";
    QTest::newRow("12 July 2024, defaults")
        << utc(2024, 7, 12, 23, 7) << 12.5 << -30.25 << 4 << "xxxxxxxxx." << 0
        << "date=1&utc=2024%2F07%2F12+23%3A07%3A00&jd=2450859.37154&lon=12.50h&lat=30.25&ns=South&fov=25%25B0"
           "&coords=on&moonp=on&deep=on&deepm=12.0&consto=on&constn=on&constb=on&limag=9.0&starn=on&starnm=3.0"
           "&starb=on&starbm=6.0&showmb=-1.5&showmd=5.0"
               + tail + "0&elements="
        << 87.890625;
    QTest::newRow("no options, 5 degrees, on the equator")
        << utc(2024, 1, 2, 3, 4) << 5.575 << 0.0 << 0 << ".........." << 0
        << "date=1&utc=2024%2F01%2F02+03%3A04%3A00&jd=2450859.37154&lon=5.58h&lat=0.00&ns=North&fov=5%25B0&limag=11.0"
               + tail + "0&elements="
        << 17.578125;
    QTest::newRow("South Up, night vision, 50 degrees")
        << utc(2030, 10, 20, 0, 59) << 0.0 << 89.999 << 9 << ".........x" << 3
        << "date=1&utc=2030%2F10%2F20+00%3A59%3A00&jd=2450859.37154&lon=0.00h&lat=90.00&ns=North&fov=50%25B0"
           "&limag=5.0&flip=on"
               + tail + "3&elements="
        << 175.78125;
}

void TestSourceRequests::skyMaps()
{
    QFETCH(QDateTime, when);
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(int, fov);
    QFETCH(QString, options);
    QFETCH(int, scheme);
    QFETCH(QString, query);
    QFETCH(double, scale);

    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.skyMaps.form().DateTimePicker3->setDateTime(when);
    p.skyMaps.form().NumberBox3->setValue(ra);
    p.skyMaps.form().NumberBox4->setValue(dec);
    p.skyMaps.form().ComboBox9->setCurrentIndex(fov);
    for (int i = 0; i < 10; ++i)
        p.skyMaps.form().CheckListBox1->item(i)->setCheckState(options[i] == u'x' ? Qt::Checked : Qt::Unchecked);
    p.skyMaps.form().ComboBox1->setCurrentIndex(scheme);
    p.skyMaps.form().Button8->click();

    QCOMPARE(f.scripted.shown, QStringList());
    // The fixed escapes ("%2F", "%3A", "%25B0") reach the server unchanged.
    QCOMPARE(f.tls.requestLines(), QStringList{line("/cgi-bin/Yourtel?" + query)});
    QCOMPARE(w.Image1->pictureSize(), QSize(1024, 1024));
    QCOMPARE(w.CurrentImage.ScaleArcsecPerPixel, scale);
    QVERIFY(w.CurrentImage.HasSkyCoordinates);
    QVERIFY(w.SetCoordinate1->isEnabled());
    QCOMPARE(w.CurrentImage.CentreRaDeg, ra * 15);
    QCOMPARE(w.CurrentImage.CentreDecDeg, dec);
    QCOMPARE(asList(shownLines(w)), QStringList({"Fourmilab \"Your Sky\" by John Walker ", "Sky Map", "", "",
                                                 "Images Taken from\r\nhttps://www.fourmilab.ch/cgi-bin/Yourtel"}));
}

void TestSourceRequests::skyMapFailureChangesNothing()
{
    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    const QStringList before = windowState(w);

    f.tls.setReply("/cgi-bin/Yourtel", {200, "OK", {}, "<html>Your Sky is resting</html>"});
    p.skyMaps.form().Button8->click();
    QCOMPARE(f.scripted.texts("error").size(), 1);
    QCOMPARE(f.scripted.shown.size(), 1);
    QCOMPARE(windowState(w), before);

    // A server that is not there: the client's error, and again nothing changes.
    Settings hosts = settings();
    hosts.yourSky = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    installSettings(hosts);
    p.skyMaps.form().Button8->click();
    QCOMPARE(f.scripted.texts("error").size(), 2);
    QCOMPARE(windowState(w), before);
}

void TestSourceRequests::skyMapReplyIsReadWhateverItsStatus()
{
    SourcePagesFixture f;
    f.tls.setReply("/cgi-bin/Yourtel", {404, "Not Found", {}, mapGif()});
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.skyMaps.form().Button8->click();
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(w.Image1->pictureSize(), QSize(1024, 1024));
    QCOMPARE(w.CurrentImage.ScaleArcsecPerPixel, 87.890625);
}


// ---------------------------------------------------------------------------
// Surveys as FITS

void TestSourceRequests::surveyAsFitsBringsItsSkyMapping_data()
{
    QTest::addColumn<int>("survey");
    QTest::addColumn<int>("dataSet");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("request");
    QTest::newRow("SkyView DSS2 Red")
        << 0 << 3 << "/current/cgi/runquery.pl"
        << line("/current/cgi/runquery.pl?Position=83.625,22.017&Survey=DSS2%20Red&Size=1&Pixels=1800,1800&Return=FITS");
    QTest::newRow("hips2fits NEOWISER W1")
        << 4 << 28 << "/hips-image-services/hips2fits"
        << line("/hips-image-services/hips2fits?hips=CDS/P/NEOWISER/W1&width=1800&height=1800&fov=1"
                "&projection=TAN&ra=83.625&dec=22.017&format=fits");
}

void TestSourceRequests::surveyAsFitsBringsItsSkyMapping()
{
    QFETCH(int, survey);
    QFETCH(int, dataSet);
    QFETCH(QString, path);
    QFETCH(QString, request);
    SourcePagesFixture f;
    serveAllPictures(f);
    const QByteArray fits = fitsfixture::surveyFits(83.625, 22.017);
    QVERIFY(!fits.isEmpty());
    f.tls.setBody(path.toLatin1(), fits);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    QVERIFY(!p.surveys.form().CheckBoxSurveysFits->isChecked()); // JPG unless asked
    chooseSurvey(p, survey, dataSet, "1", 5.575, 22.017);
    QVERIFY(p.surveys.form().CheckBoxSurveysFits->isEnabled());
    p.surveys.form().CheckBoxSurveysFits->setChecked(true);
    p.surveys.form().Button1->click();

    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.requests(), QStringList{request});
    QCOMPARE(w.Image1->pictureSize(), QSize(180, 180));
    const auto *own = dynamic_cast<const WcsSkyMapping *>(w.skyMapping().get());
    QVERIFY(own);
    const PictureWcs &wcs = own->wcs();
    QVERIFY(std::fabs(w.CurrentImage.ScaleArcsecPerPixel - 20) < 0.01);
    QCOMPARE(w.CurrentImage.CentreRaDeg, wcs.centre().raDeg);
    QVERIFY(w.SetCoordinate1->isEnabled());
    QCOMPARE(w.ui.Label4->text(), QStringLiteral("RA 5.575 Dec 22.017"));
    w.Image1MouseMove(QPoint(0, 0));
    const auto corner = wcs.pixelToSky(QPointF(0, 0));
    QVERIFY(corner);
    QCOMPARE(w.statusText(3), skyposition::pointerText({corner->raDeg, corner->decDeg}, w.Image1->width()));

    // A reply that is no FITS picture: the message, and the picture stays.
    f.tls.setBody(path.toLatin1(), surveyJpeg());
    const QStringList before = windowState(w);
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.texts("message").size(), 1);
    QVERIFY2(f.scripted.texts("message").first().startsWith("Error loading image: "),
             qPrintable(f.scripted.texts("message").first()));
    QCOMPARE(windowState(w), before);
    QVERIFY(dynamic_cast<const WcsSkyMapping *>(w.skyMapping().get()));

    // A FITS reply without sky coordinates: the asked centre and scale, and
    // the gnomonic projection about them.
    fitsfixture::Image plain;
    plain.bitpix = 16;
    plain.axes = {90, 90};
    plain.raw.assign(90 * 90, 500);
    f.tls.setBody(path.toLatin1(), fitsfixture::bytesOf(plain));
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.texts("message").size(), 1);
    QCOMPARE(w.Image1->pictureSize(), QSize(90, 90));
    QCOMPARE(w.CurrentImage.CentreRaDeg, 5.575 * 15);
    QCOMPARE(w.CurrentImage.ScaleArcsecPerPixel, 2.0);
    QVERIFY(w.skyMapping() && !dynamic_cast<const WcsSkyMapping *>(w.skyMapping().get()));
}

void TestSourceRequests::fitsOnlyFromTheServicesThatDeliverIt()
{
    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().CheckBoxSurveysFits->setChecked(true);
    chooseSurvey(p, 2, 0, "1", 5.575, 22.017); // SDSS: JPEG only
    QVERIFY(!p.surveys.form().CheckBoxSurveysFits->isEnabled());
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.shown, QStringList());
    QVERIFY(f.requests().first().contains("/getjpeg"));
    QVERIFY(!dynamic_cast<const WcsSkyMapping *>(w.skyMapping().get()));
    chooseSurvey(p, 0, 0, "1", 5.575, 22.017);
    QVERIFY(p.surveys.form().CheckBoxSurveysFits->isEnabled() && p.surveys.form().CheckBoxSurveysFits->isChecked());
}

QTEST_MAIN(TestSourceRequests)
#include "tst_sourcerequests.moc"
