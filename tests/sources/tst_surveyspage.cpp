// "Get Image" of the Surveys page against the loopback server playing each
// survey service: the exact request lines, what the window shows after a
// success (a JPEG picture, or a FITS picture with its own sky coordinates),
// and what stays after a failure.

#include "skyprojection.h"
#include "../picture/fitsfixture.h"
#include "numberbox.h"
#include "sourcerequestsfixture.h"
#include "wcsskymapping.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Qt Test runs each slot of the form name_data first to fill a table of rows, then runs the slot
// of the same name without the suffix once per row, reading the row's columns with QFETCH; each
// test builds its own SourcePagesFixture, so no page or server state carries over between rows.
class TestSurveysPage : public QObject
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
};

namespace {

// The same path goes into the file table the fake service returns and into the cutout request the
// test expects, so the requests compare equal only if the page copies the file name from the table
// into the cutout request unchanged.
QString ps1Path(const QString &filter)
{
    return "/rings.v3.skycell/1784/059/rings.v3.skycell.1784.059.stk." + filter + ".unconv.fits";
}

// A file table as the service writes it: titles, then one line per filter.
QByteArray ps1Table(const QStringList &filters)
{
    QByteArray table = "projcell,subcell,ra,dec,filter,mjd,type,filename,shortname,badflag\n";
    // With an empty filter list only the title line is written, which gives the row where the
    // table has no line for the asked filter.
    for (const QString &filter : filters)
        table += "1784,059,83.625,22.017," + filter.toLatin1() + ",0,stack," + ps1Path(filter).toLatin1()
               + ",rings.v3.skycell.1784.059.stk." + filter.toLatin1() + ".unconv.fits,0\n";
    return table;
}

// The survey is set before the data set, since data-set indices such as 28 or 40 are valid only
// within the list of the chosen survey. RA is given in hours: 5.575 h becomes 83.625 degrees
// (5.575 × 15) in every request below.
void chooseSurvey(SourcePages &p, int survey, int dataSet, const QString &fov, double ra, double dec)
{
    p.surveys.form().ComboBox2->setCurrentIndex(survey);
    p.surveys.form().ComboBox3->setCurrentIndex(dataSet);
    p.surveys.form().ComboBox4->setCurrentText(fov);
    p.surveys.form().NumberBox1->setValue(ra);
    p.surveys.form().NumberBox2->setValue(dec);
}

} // namespace

void TestSurveysPage::surveys_data()
{
    QTest::addColumn<int>("survey");
    QTest::addColumn<int>("dataSet");
    QTest::addColumn<QString>("fov");
    QTest::addColumn<double>("dec");
    QTest::addColumn<QByteArray>("fileTable");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("scale");
    // The Object line is the only entry that depends on the row's declination, so surveys() builds
    // it itself.
    QTest::addColumn<QStringList>("info"); // Object is checked apart

    // An empty placeholder at index 1 of each info list, replaced in surveys() by the RA/Dec text.
    const QString object;
    const QStringList skyView = {"Space Telescope Science Institute", object,
                                 "Palomar Observatory, Southern Sky Atlas, UK Schmidt Telescope", "",
                                 "Credits to NASA Skyview\r\nInternet Visual telescope"};
    // Rows of the same survey differ only in the entry at index 3, so each row copies the shared
    // list and changes just that entry.
    auto withExposure = [](QStringList info, const QString &exposure) {
        info[3] = exposure;
        return info;
    };
    const QString run = "/current/cgi/runquery.pl?";
    // The scale is the field over the 1800 pixels: 1 degree is 3600 arcsec, and 3600 / 1800 = 2.0
    // arcsec per pixel; half a degree gives 1.0 and 3 degrees give 6.0.
    QTest::newRow("DSS2 Red, 1 degree")
        << 0 << 3 << "1" << 22.017 << QByteArray()
        << QStringList{line(run + "Position=83.625,22.017&Survey=DSS2%20Red&Size=1&Pixels=1800,1800&Return=JPG")}
        << 2.0 << withExposure(skyView, "DSS2 Red");
    QTest::newRow("DSS, half a degree")
        << 0 << 0 << "0.5" << 22.017 << QByteArray()
        << QStringList{line(run + "Position=83.625,22.017&Survey=DSS&Size=0.5&Pixels=1800,1800&Return=JPG")}
        << 1.0 << withExposure(skyView, "DSS");
    // A southern declination keeps its minus sign in the Position parameter.
    QTest::newRow("WISE 3.4, 3 degrees, south")
        << 1 << 0 << "3" << -5.391 << QByteArray()
        << QStringList{line(run + "Position=83.625,-5.391&Survey=WISE%203.4&Size=3&Pixels=1800,1800&Return=JPG")}
        << 6.0
        << QStringList{"NASA", object, "NASA Infrared Astronomy Space Telescope", "WISE 3.4",
                       "Credits to NASA Skyview\r\nInternet Visual telescope"};

    const QStringList sdss = {"Sloan Digital Sky Survey (SDSS)", object, "SDSS Telescope Apache Point Observatory",
                              "", "Credits Skyserver\r\nSDSS"};
    // The scale in this request is written with three decimals (2.000), while the size in pixels
    // is fixed at 1800 by 1800.
    const QString cutout = "/dr16/SkyServerWS/ImgCutout/getjpeg?ra=83.625&dec=22.017&scale=2.000&height=1800&width=1800";
    QTest::newRow("SDSS Only") << 2 << 0 << "1" << 22.017 << QByteArray() << QStringList{line(cutout)} << 2.0
                               << sdss;
    // The second data set differs from the first only by the added opt=G parameter.
    QTest::newRow("SDSS G Grid") << 2 << 1 << "1" << 22.017 << QByteArray() << QStringList{line(cutout + "&opt=G")}
                                 << 2.0 << sdss;

    const QStringList ps1 = {"Institute for Astronomy, Univer. of Hawaii", object, "", "PAN-STARRS1 Survey",
                             "https://outerspace.stsci.edu/display/PANSTARRS/\r\ndue"};
    const QString table = "/cgi-bin/ps1filenames.py?ra=83.625&dec=22.017&sep=comma&filters=";
    const QString fits = "/cgi-bin/fitscut.cgi?ra=83.625&dec=22.017&size=";
    // The Pan-STARRS1 rows differ from each other only in the entry at index 2.
    auto withEquipment = [](QStringList info, const QString &equipment) {
        info[2] = equipment;
        return info;
    };
    // Two requests per click: the file table for the filters first, then the cutout built from the
    // file names in that table. The size grows by 14400 per degree of field (0.5 gives 7200, 2
    // gives 28800). With three filters, g goes to Blue, r to Green and z to Red.
    QTest::newRow("Pan-STARRS1 Colors grz")
        << 3 << 5 << "1" << 22.017 << ps1Table({"g", "r", "z"})
        << QStringList{line(table + "grz"),
                       line(fits + "14400&Output_Size=1800&format=jpg&Blue=" + ps1Path("g") + "&Green=" + ps1Path("r")
                            + "&Red=" + ps1Path("z"))}
        << 2.0 << withEquipment(ps1, "Colors grz");
    // A single filter is sent only as Red.
    QTest::newRow("Pan-STARRS1 Mono i, 2 degrees")
        << 3 << 2 << "2" << 22.017 << ps1Table({"i"})
        << QStringList{line(table + "i"), line(fits + "28800&Output_Size=1800&format=jpg&Red=" + ps1Path("i"))}
        << 4.0 << withEquipment(ps1, "Mono i");
    // When the table has no line for the filter, the cutout is still requested, with an empty Red
    // value.
    QTest::newRow("Pan-STARRS1 table without a row for the filter")
        << 3 << 0 << "0.5" << 22.017 << ps1Table({})
        << QStringList{line(table + "g"), line(fits + "7200&Output_Size=1800&format=jpg&Red=")} << 1.0
        << withEquipment(ps1, "Mono g");

    // For these rows the field is sent as chosen, with the TAN projection and no size in pixels
    // besides width and height.
    QTest::newRow("Alasky HiPS NEOWISER W1")
        << 4 << 28 << "1" << 22.017 << QByteArray()
        << QStringList{line("/hips-image-services/hips2fits?hips=CDS/P/NEOWISER/W1&width=1800&height=1800&fov=1"
                            "&projection=TAN&ra=83.625&dec=22.017&format=jpg")}
        << 2.0
        << QStringList{"Survey Provided by Alasky HiPS", object, "Alasky HiPS", "CDS/P/NEOWISER/W1",
                       "CDS Aladin Sky Atlas, Unistra/CNRS\r\nUniversity of Massachusetts & IPAC/Caltech"};
    // Index 40 is the last entry of the 41 in the HiPS list.
    QTest::newRow("Alasky HiPS CTA-FRAM")
        << 4 << 40 << "2" << 22.017 << QByteArray()
        << QStringList{line("/hips-image-services/hips2fits?hips=fzu.cz/P/CTA-FRAM/survey/color&width=1800"
                            "&height=1800&fov=2&projection=TAN&ra=83.625&dec=22.017&format=jpg")}
        << 4.0
        << QStringList{"Survey Provided by Alasky HiPS", object, "Alasky HiPS", "fzu.cz/P/CTA-FRAM/survey/color",
                       "CDS Aladin Sky Atlas, Unistra/CNRS\r\nInstitute of Physics, Czech Academy of Sciences"};
}

void TestSurveysPage::surveys()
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
    // Only the Pan-STARRS1 rows ask for this path; the other rows serve an empty table that is
    // never requested.
    f.tls.setBody("/cgi-bin/ps1filenames.py", fileTable);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    chooseSurvey(p, survey, dataSet, fov, 5.575, dec);
    p.surveys.form().Button1->click();

    // An empty list means no message box was shown during the click.
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.requests(), lines);
    QCOMPARE(w.Image1->pictureSize(), QSize(1800, 1800));
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, scale);
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);
    // The centre is kept in degrees, so the 5.575 h entered become 83.625.
    QCOMPARE(w.shown().CurrentImage.CentreRaDeg, 5.575 * 15);
    QCOMPARE(w.shown().CurrentImage.CentreDecDeg, dec);
    QVERIFY(w.SetCoordinate1->isEnabled());
    // With no object found by a search, the Object line shows the asked RA in hours and the Dec
    // with three decimals.
    info[1] = "RA 5.575 Dec " + QString::number(dec, 'f', 3);
    QCOMPARE(asList(shownLines(w)), info);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1800x1800"));
    QCOMPARE(w.statusText(1), "Arcsec/pix. " + QString::number(scale, 'f', 3));
    // The 1800-pixel picture is shown at 738 by 738 pixels in the window.
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
}

void TestSurveysPage::surveyObjectLineFollowsTheSearch_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("raShift");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("position");

    const QString m31 = "M 31 Andromeda Galaxy\r\nAndromeda (mag 3.4)";
    QTest::newRow("found object") << "en_US" << 0.0 << m31 << "Position=10.680,41.269";
    // A shift of 0.0039 h still counts as the found object, while 0.004 h replaces the name with
    // the coordinates, so the limit lies between these two values.
    QTest::newRow("just within") << "en_US" << 0.0039 << m31 << "Position=10.738,41.269";
    QTest::newRow("moved 0.004 h") << "en_US" << 0.004 << "RA 0.716 Dec 41.269" << "Position=10.740,41.269";
    // The label follows the default locale and shows decimal commas, while the request keeps
    // decimal points whatever the locale.
    QTest::newRow("comma locale") << "de_DE" << 0.004 << "RA 0,716 Dec 41,269" << "Position=10.740,41.269";
}

void TestSurveysPage::surveyObjectLineFollowsTheSearch()
{
    QFETCH(QString, locale);
    QFETCH(double, raShift);
    QFETCH(QString, object);
    QFETCH(QString, position);

    SourcePagesFixture f;
    serveAllPictures(f);
    // The default locale is set before the window opens, so the pages are built with it.
    QLocale::setDefault(QLocale(locale));
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Edit1->setText(QStringLiteral("M31"));
    p.surveys.form().Button2->click();
    // The search fills RA with M31's position in hours, rounded to three decimals.
    QCOMPARE(p.surveys.form().NumberBox1->value(), 0.712);
    p.surveys.form().NumberBox1->setValue(0.712 + raShift);
    p.surveys.form().Button1->click();

    QCOMPARE(w.Label4->text(), object);
    QCOMPARE(f.requests(), QStringList{line("/current/cgi/runquery.pl?" + position
                                            + "&Survey=DSS&Size=1&Pixels=1800,1800&Return=JPG")});
}

void TestSurveysPage::surveyFrameAndPointer()
{
    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    // With no choice changed, the default field of view is 1 degree.
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV (°): 1.00x1.00"));

    // The camera's 30' x 20' at 2"/px: 900 x 600 of the 1800 pixels, shown 738 wide.
    w.frames().CheckBox1->click();
    QCOMPARE(w.frames().PaintBox1->size(), QSize(369, 246));

    // 369,369 is the middle of the 738-pixel display, so the pointer reads the asked centre; the
    // text ends with the display width.
    w.Image1MouseMove(QPoint(369, 369));
    QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 5.575 / +22.017 738"));
    // The top-left corner lies half the 1-degree field north and east of the centre, so
    // SetCoordinate1 writes Dec +22.517 (22.017 + 0.5) and RA about 0.036 h larger, 05.611.
    w.Image1MouseMove(QPoint(0, 0));
    w.SelectImgSource->setCurrentIndex(4);
    w.SetCoordinate1->trigger();
    QCOMPARE(p.surveys.form().NumberBox2->text(), QStringLiteral("+22.517"));
    QCOMPARE(p.surveys.form().NumberBox1->text(), QStringLiteral("05.611"));
}

void TestSurveysPage::surveyFailureChangesNothing_data()
{
    QTest::addColumn<LoopbackServer::Reply>("reply");
    QTest::addColumn<QString>("message");

    // Each row makes the survey request fail in a different way; the expected text is matched only
    // as the start of the message shown.
    QTest::newRow("not found") << LoopbackServer::Reply{404, "Not Found", {}, "<html>gone</html>"}
                               << "message: Error: Not Found";
    QTest::newRow("service error") << LoopbackServer::Reply{500, "Internal Server Error", {}, {}}
                                   << "message: Error: Internal Server Error";
    // A 200 status alone is not enough: a body that is no picture still fails when it is loaded.
    QTest::newRow("error page with status 200")
        << LoopbackServer::Reply{200, "OK", {}, "<html>No survey data here</html>"}
        << "message: Error loading image: ";
    // The right Content-Length, a picture that stops a third of the way in.
    const QByteArray whole = sunJpeg();
    QTest::newRow("picture cut short with status 200")
        << LoopbackServer::Reply{200, "OK", {}, whole.left(whole.size() / 3)}
        << "message: Error loading image: The JPEG picture is cut short";
}

void TestSurveysPage::surveyFailureChangesNothing()
{
    QFETCH(LoopbackServer::Reply, reply);
    QFETCH(QString, message);

    SourcePagesFixture f;
    serveAllPictures(f);
    // A picture on this path lets the Sun page show something first, so the later failure has a
    // shown picture it must leave alone.
    f.tls.setBody("/data/realtime/c3/1024/latest.jpg", sunJpeg());
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // A solar picture first, then a survey picture that fails.
    p.sun.form().ComboBox11->setCurrentIndex(8);
    p.sun.form().Button10->click();
    // A snapshot of the window taken before the failing click, compared afterwards.
    const QStringList before = windowState(w);

    // Only the survey service's path gets the failing reply; all other paths keep serving
    // pictures.
    f.tls.setReply("/current/cgi/runquery.pl", reply);
    // Coordinates and field differ from the shown picture, so any part applied before the failure
    // would alter the window state.
    chooseSurvey(p, 0, 3, "2", 12.0, -30.0);
    p.surveys.form().Button1->click();

    // Exactly one message per failed click.
    QCOMPARE(f.scripted.shown.size(), 1);
    QVERIFY2(f.scripted.shown[0].startsWith(message), qPrintable(f.scripted.shown[0]));
    QCOMPARE(windowState(w), before);
}

void TestSurveysPage::ps1FileTableFailureStillAsksForTheCutout()
{
    SourcePagesFixture f;
    serveAllPictures(f);
    // The file table fails while the cutout service still answers.
    f.tls.setReply("/cgi-bin/ps1filenames.py", {503, "Service Unavailable", {}, "busy"});
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    chooseSurvey(p, 3, 5, "1", 5.575, 22.017);
    p.surveys.form().Button1->click();

    // The table error is shown, yet the cutout is requested with empty file names and its picture
    // is still shown.
    QCOMPARE(f.scripted.shown, QStringList{"message: Error: Service Unavailable"});
    QCOMPARE(f.requests(),
             QStringList({line("/cgi-bin/ps1filenames.py?ra=83.625&dec=22.017&sep=comma&filters=grz"),
                          line("/cgi-bin/fitscut.cgi?ra=83.625&dec=22.017&size=14400&Output_Size=1800&format=jpg"
                               "&Blue=&Green=&Red=")}));
    QCOMPARE(w.Label6->text(), QStringLiteral("Colors grz"));
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);

    // Both failing: two messages for one click, and nothing changes.
    const QStringList before = windowState(w);
    // Now both requests fail.
    f.tls.setReply("/cgi-bin/fitscut.cgi", {404, "Not Found", {}, {}});
    // Data set 0 is a single filter, so this click sends a table request for g.
    p.surveys.form().ComboBox3->setCurrentIndex(0);
    p.surveys.form().Button1->click();
    // The list of shown messages grows across the test: the first entry comes from the earlier
    // click, the other two from this one, in request order.
    QCOMPARE(f.scripted.shown, QStringList({"message: Error: Service Unavailable",
                                            "message: Error: Service Unavailable", "message: Error: Not Found"}));
    QCOMPARE(windowState(w), before);
}

void TestSurveysPage::surveyAsFitsBringsItsSkyMapping_data()
{
    QTest::addColumn<int>("survey");
    QTest::addColumn<int>("dataSet");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("request");
    // FITS is asked with Return=FITS instead of Return=JPG; the rest of the request stays the
    // same.
    QTest::newRow("SkyView DSS2 Red")
        << 0 << 3 << "/current/cgi/runquery.pl"
        << line("/current/cgi/runquery.pl?Position=83.625,22.017&Survey=DSS2%20Red&Size=1&Pixels=1800,1800&Return=FITS");
    // For this service FITS is asked with format=fits.
    QTest::newRow("hips2fits NEOWISER W1")
        << 4 << 28 << "/hips-image-services/hips2fits"
        << line("/hips-image-services/hips2fits?hips=CDS/P/NEOWISER/W1&width=1800&height=1800&fov=1"
                "&projection=TAN&ra=83.625&dec=22.017&format=fits");
}

void TestSurveysPage::surveyAsFitsBringsItsSkyMapping()
{
    QFETCH(int, survey);
    QFETCH(int, dataSet);
    QFETCH(QString, path);
    QFETCH(QString, request);
    SourcePagesFixture f;
    serveAllPictures(f);
    // A FITS file whose own sky coordinates are centred on the asked position; it is served on
    // this row's path.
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
    // The size comes from the served FITS file, not from the 1800 pixels asked for.
    QCOMPARE(w.Image1->pictureSize(), QSize(180, 180));
    // A WcsSkyMapping is used only when the reply carries its own sky coordinates.
    const auto *own = dynamic_cast<const WcsSkyMapping *>(w.shown().skyMapping().get());
    QVERIFY(own);
    const PictureWcs &wcs = own->wcs();
    // About 20 arcsec per pixel, read from the file: 180 pixels × 20 arcsec make the 1 degree
    // asked for.
    QVERIFY(std::fabs(w.shown().CurrentImage.ScaleArcsecPerPixel - 20) < 0.01);
    // The centre is taken from the file's coordinates, not from the asked value.
    QCOMPARE(w.shown().CurrentImage.CentreRaDeg, wcs.centre().raDeg);
    QVERIFY(w.SetCoordinate1->isEnabled());
    // The Object line is still built from the asked coordinates.
    QCOMPARE(w.Label4->text(), QStringLiteral("RA 5.575 Dec 22.017"));
    w.Image1MouseMove(QPoint(0, 0));
    // The reply's own positions are exact: the middle of the screen pixel,
    // in hours, minutes and seconds.
    const auto corner = wcs.pixelToSky(
        displayedToPicture(QPointF(0.5, 0.5), w.Image1->pictureSize(), w.Image1->size()));
    // pixelToSky can give no result, so the value is checked before it is used.
    QVERIFY(corner);
    QCOMPARE(w.statusText(3), skyposition::exactPointerText({corner->raDeg, corner->decDeg}, w.Image1->width()));

    // A reply that is no FITS picture: the message, and the picture stays.
    f.tls.setBody(path.toLatin1(), surveyJpeg());
    const QStringList before = windowState(w);
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.texts("message").size(), 1);
    QVERIFY2(f.scripted.texts("message").first().startsWith("Error loading image: "),
             qPrintable(f.scripted.texts("message").first()));
    QCOMPARE(windowState(w), before);
    // The file's own sky mapping also stays in place after the failure.
    QVERIFY(dynamic_cast<const WcsSkyMapping *>(w.shown().skyMapping().get()));

    // A FITS reply without sky coordinates: the asked centre and scale, and
    // the gnomonic projection about them.
    fitsfixture::Image plain;
    // 16-bit integers, 90 by 90, every value 500, with no sky keywords in the header.
    plain.bitpix = 16;
    plain.axes = {90, 90};
    plain.raw.assign(90 * 90, 500);
    f.tls.setBody(path.toLatin1(), fitsfixture::bytesOf(plain));
    p.surveys.form().Button1->click();
    // This reply loads without a message; the count stays at the one from the JPEG reply.
    QCOMPARE(f.scripted.texts("message").size(), 1);
    QCOMPARE(w.Image1->pictureSize(), QSize(90, 90));
    QCOMPARE(w.shown().CurrentImage.CentreRaDeg, 5.575 * 15);
    // Without sky keywords, the scale is the asked one (1 degree over 1800 pixels), though the
    // picture is only 90 pixels wide.
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, 2.0);
    // A sky mapping exists, but it is not taken from the file.
    QVERIFY(w.shown().skyMapping() && !dynamic_cast<const WcsSkyMapping *>(w.shown().skyMapping().get()));
}

void TestSurveysPage::fitsOnlyFromTheServicesThatDeliverIt()
{
    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // The box is checked before the survey is changed, to show that a JPEG-only service disables
    // the box without unchecking it.
    p.surveys.form().CheckBoxSurveysFits->setChecked(true);
    chooseSurvey(p, 2, 0, "1", 5.575, 22.017); // SDSS: JPEG only
    QVERIFY(!p.surveys.form().CheckBoxSurveysFits->isEnabled());
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.shown, QStringList());
    // Although FITS was checked, the request is for a JPEG.
    QVERIFY(f.requests().first().contains("/getjpeg"));
    QVERIFY(!dynamic_cast<const WcsSkyMapping *>(w.shown().skyMapping().get()));
    chooseSurvey(p, 0, 0, "1", 5.575, 22.017);
    // Back on a service that delivers FITS, the box is enabled again and still checked.
    QVERIFY(p.surveys.form().CheckBoxSurveysFits->isEnabled() && p.surveys.form().CheckBoxSurveysFits->isChecked());
}

QTEST_MAIN(TestSurveysPage)
#include "tst_surveyspage.moc"
