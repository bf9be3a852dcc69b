/*
 * Checks the functions that build survey requests without any network: the picture URL for each
 * survey, the Pan-STARRS1 file-table URL and the reading of its reply, the scale and cutout size
 * from a field text, the object line, the info lines and the HiPS credits. A Pan-STARRS1 picture
 * takes two steps: BuildPs1FileTableUrl asks for file names, ExtractPs1FileParameters turns the
 * reply into "&Blue=…&Green=…&Red=…", and BuildSurveyUrl appends that text unchanged. Hosts are
 * read from the installed Settings, so cleanup puts the defaults back after each test.
 */
#include "korvaneerror.h"
#include "settings.h"
#include "surveyrequest.h"
#include "surveytable.h"

#include <QLocale>
#include <QTest>

// Lets SurveyRequest be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(SurveyRequest)

// The survey requests as URL text, the Pan-STARRS1 file-table reading, the
// scale and the info lines of each survey.
class TestSurveyRequest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pictureUrl_data();
    void pictureUrl();
    void fitsPictureUrl_data();
    void fitsPictureUrl();
    void fileTableUrl_data();
    void fileTableUrl();
    void hostsComeFromTheSettings();
    void unknownSurveyIsAnError();
    void scale_data();
    void scale();
    void ps1FileParameters_data();
    void ps1FileParameters();
    void objectLine_data();
    void objectLine();
    void infoLines_data();
    void infoLines();
    void hipsCreditsOnePerIdentifier();
};

namespace {

// The default RA of 5.575 h times 15 gives the Position 83.625 seen in most expected URLs.
SurveyRequest request(const QString &survey, const QString &dataSet, int position, const QString &fov,
                      double raHours = 5.575, double decDeg = 22.017)
{
    return SurveyRequest{survey, dataSet, position, fov, raHours, decDeg};
}

// Three stack paths that differ only in their filter letter; they serve both as file-table content
// and as expected parameters.
const QString G = "/rings.v3.skycell/1784/059/rings.v3.skycell.1784.059.stk.g.unconv.fits";
const QString R = "/rings.v3.skycell/1784/059/rings.v3.skycell.1784.059.stk.r.unconv.fits";
const QString Z = "/rings.v3.skycell/1784/059/rings.v3.skycell.1784.059.stk.z.unconv.fits";

// The file table as the service writes it with sep=comma: titles, then one
// line per filter, the path after "stack" and a comma.
QString fileTable(const QStringList &paths)
{
    QString text = "projcell,subcell,ra,dec,filter,mjd,type,filename,shortname,badflag\n";
    for (const QString &path : paths) {
        // The third '.'-separated field from the end: for "…059.stk.g.unconv.fits" that is "g".
        const QString filter = path.section('.', -3, -3);
        // Each data line has the type "stack" followed by a comma and then the full path, which is
        // what the extraction looks for.
        text += "1784,059,83.625,22.017," + filter + ",0,stack," + path + "," + path.mid(path.lastIndexOf('/') + 1)
              + ",0\n";
    }
    return text;
}

} // namespace

void TestSurveyRequest::cleanup()
{
    // Runs after every test function, so the custom hosts of hostsComeFromTheSettings cannot reach
    // the tests that follow.
    installSettings(Settings());
}

void TestSurveyRequest::pictureUrl_data()
{
    QTest::addColumn<SurveyRequest>("in");
    QTest::addColumn<QString>("ps1Parameters");
    QTest::addColumn<QString>("url");

    // SkyView gets the position in degrees with three decimals, the field text as given for Size,
    // and always 1800,1800 pixels.
    const QString skyView = "https://skyview.gsfc.nasa.gov/current/cgi/runquery.pl?";
    QTest::newRow("DSS2 Red, 1 degree")
        << request("Digitized Sky Survey", "DSS2 Red", 3, "1") << QString()
        << skyView + "Position=83.625,22.017&Survey=DSS2 Red&Size=1&Pixels=1800,1800&Return=JPG";
    // RA 0.1 h becomes 1.500 degrees; a negative Dec keeps its sign.
    QTest::newRow("WISE, south, 0.5 degree")
        << request("Wide-field Infrared", "WISE 3.4", 0, "0.5", 0.1, -5.391) << QString()
        << skyView + "Position=1.500,-5.391&Survey=WISE 3.4&Size=0.5&Pixels=1800,1800&Return=JPG";

    const QString sdss = "http://skyserver.sdss.org/dr16/SkyServerWS/ImgCutout/getjpeg?";
    // SDSS scale is arcseconds per pixel: one degree over 1800 pixels is 2.000 and three degrees
    // 6.000. "SDSS Only" adds no opt, while in these rows the other data sets add their leading
    // letter.
    QTest::newRow("SDSS Only") << request("Sloan Digital Sky Survey", "SDSS Only", 0, "1") << QString()
                               << sdss + "ra=83.625&dec=22.017&scale=2.000&height=1800&width=1800";
    QTest::newRow("SDSS grid") << request("Sloan Digital Sky Survey", "G Grid", 1, "1") << QString()
                               << sdss + "ra=83.625&dec=22.017&scale=2.000&height=1800&width=1800&opt=G";
    QTest::newRow("SDSS inverted, 3 degrees")
        << request("Sloan Digital Sky Survey", "I Inverted Image", 10, "3") << QString()
        << sdss + "ra=83.625&dec=22.017&scale=6.000&height=1800&width=1800&opt=I";

    const QString cutout = "https://ps1images.stsci.edu/cgi-bin/fitscut.cgi?";
    // The size is the field times 14400 (one degree gives 14400), and ps1Parameters follow
    // format=jpg unchanged.
    QTest::newRow("PS1 colours") << request("Pan-STARRS1", "Colors grz", 5, "1")
                                 << "&Blue=" + G + "&Green=" + R + "&Red=" + Z
                                 << cutout + "ra=83.625&dec=22.017&size=14400&Output_Size=1800&format=jpg&Blue=" + G
                                        + "&Green=" + R + "&Red=" + Z;
    QTest::newRow("PS1 mono, 2 degrees") << request("Pan-STARRS1", "Mono i", 2, "2") << "&Red=" + G
                                         << cutout + "ra=83.625&dec=22.017&size=28800&Output_Size=1800&format=jpg&Red="
                                                + G;
    // After a failed table "&Red=" has no path, and the URL still carries the empty parameter.
    QTest::newRow("PS1 after a failed table") << request("Pan-STARRS1", "Mono g", 0, "0.5") << "&Red="
                                              << cutout + "ra=83.625&dec=22.017&size=7200&Output_Size=1800&format=jpg&Red=";

    QTest::newRow("HiPS NEOWISE")
        << request("Alasky HiPS", "CDS/P/NEOWISER/W1", 28, "1") << QString()
        << "https://alasky.cds.unistra.fr/hips-image-services/hips2fits?hips=CDS/P/NEOWISER/W1"
           "&width=1800&height=1800&fov=1&projection=TAN&ra=83.625&dec=22.017&format=jpg";
    // 23.99 h × 15 = 359.850, and Dec -89.9 is written with three decimals as -89.900.
    QTest::newRow("HiPS CTA-FRAM")
        << request("Alasky HiPS", "fzu.cz/P/CTA-FRAM/survey/color", 40, "3", 23.99, -89.9) << QString()
        << "https://alasky.cds.unistra.fr/hips-image-services/hips2fits?hips=fzu.cz/P/CTA-FRAM/survey/color"
           "&width=1800&height=1800&fov=3&projection=TAN&ra=359.850&dec=-89.900&format=jpg";
}

void TestSurveyRequest::pictureUrl()
{
    QFETCH(SurveyRequest, in);
    QFETCH(QString, ps1Parameters);
    QFETCH(QString, url);
    QCOMPARE(BuildSurveyUrl(in, ps1Parameters), url);
}

void TestSurveyRequest::fitsPictureUrl_data()
{
    QTest::addColumn<SurveyRequest>("in");
    QTest::addColumn<bool>("canReturnFits");
    QTest::addColumn<QString>("url");

    // Takes a copy of the request and only switches its format to FITS.
    const auto fits = [](SurveyRequest r) {
        r.format = SurveyPictureFormat::Fits;
        return r;
    };
    QTest::newRow("SkyView") << fits(request("Digitized Sky Survey", "DSS2 Red", 3, "1")) << true
                             << "https://skyview.gsfc.nasa.gov/current/cgi/runquery.pl?"
                                "Position=83.625,22.017&Survey=DSS2 Red&Size=1&Pixels=1800,1800&Return=FITS";
    QTest::newRow("hips2fits") << fits(request("Alasky HiPS", "CDS/P/NEOWISER/W1", 28, "1")) << true
                               << "https://alasky.cds.unistra.fr/hips-image-services/hips2fits?hips=CDS/P/NEOWISER/W1"
                                  "&width=1800&height=1800&fov=1&projection=TAN&ra=83.625&dec=22.017&format=fits";
    // SDSS and Pan-STARRS1 report they cannot return FITS, and their URLs stay the same as for
    // JPEG even with the FITS format set.
    QTest::newRow("SDSS stays JPEG") << fits(request("Sloan Digital Sky Survey", "SDSS Only", 0, "1")) << false
                                     << "http://skyserver.sdss.org/dr16/SkyServerWS/ImgCutout/getjpeg?"
                                        "ra=83.625&dec=22.017&scale=2.000&height=1800&width=1800";
    QTest::newRow("Pan-STARRS1 stays JPEG")
        << fits(request("Pan-STARRS1", "Mono i", 2, "2")) << false
        << "https://ps1images.stsci.edu/cgi-bin/fitscut.cgi?ra=83.625&dec=22.017&size=28800&Output_Size=1800"
           "&format=jpg&Red=" + G;
}

void TestSurveyRequest::fitsPictureUrl()
{
    QFETCH(SurveyRequest, in);
    QFETCH(QString, url);
    // QTEST compares with the named column directly, without a QFETCH.
    QTEST(SurveyCanReturnFits(in.survey), "canReturnFits");
    QCOMPARE(BuildSurveyUrl(in, "&Red=" + G), url);
}

void TestSurveyRequest::fileTableUrl_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("filters");
    // Positions 0 to 5 map to these filters; position 5 asks for g, r and z in one table.
    const char *const names[] = {"g", "r", "i", "z", "y", "grz"};
    for (int position = 0; position < 6; ++position)
        QTest::newRow(names[position]) << position << QString(names[position]);
}

void TestSurveyRequest::fileTableUrl()
{
    QFETCH(int, position);
    QFETCH(QString, filters);
    QVERIFY(SurveyNeedsFileTable("Pan-STARRS1"));
    QCOMPARE(BuildPs1FileTableUrl(request("Pan-STARRS1", "", position, "1")),
             "https://ps1images.stsci.edu/cgi-bin/ps1filenames.py?ra=83.625&dec=22.017&sep=comma&filters="
                 + filters);
}

void TestSurveyRequest::hostsComeFromTheSettings()
{
    Settings custom;
    custom.skyView = "127.0.0.1:8443";
    custom.skyServer = "127.0.0.1:8080";
    custom.panStarrs = "ps1.test";
    custom.hips2Fits = "hips.test";
    installSettings(custom);
    QVERIFY(BuildSurveyUrl(request("Digitized Sky Survey", "DSS", 0, "1"))
                .startsWith("https://127.0.0.1:8443/current/cgi/runquery.pl?"));
    QVERIFY(BuildSurveyUrl(request("Sloan Digital Sky Survey", "SDSS Only", 0, "1"))
                .startsWith("http://127.0.0.1:8080/dr16/"));
    QVERIFY(BuildPs1FileTableUrl(request("Pan-STARRS1", "Mono g", 0, "1")).startsWith("https://ps1.test/cgi-bin/"));
    QVERIFY(BuildSurveyUrl(request("Pan-STARRS1", "Mono g", 0, "1")).startsWith("https://ps1.test/cgi-bin/fitscut"));
    QVERIFY(BuildSurveyUrl(request("Alasky HiPS", "CDS/P/DSS2/red", 17, "1")).startsWith("https://hips.test/hips-"));
}

void TestSurveyRequest::unknownSurveyIsAnError()
{
    // An unknown survey, or a Pan-STARRS1 position past the six filter choices, throws
    // KorvaneError instead of returning a URL.
    QVERIFY_THROWS_EXCEPTION(KorvaneError, BuildSurveyUrl(request("Palomar", "DSS", 0, "1")));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, BuildSurveyUrl(request("Pan-STARRS1", "Mono w", 6, "1")));
    QVERIFY(!SurveyNeedsFileTable("Alasky HiPS"));
}

void TestSurveyRequest::scale_data()
{
    QTest::addColumn<QString>("fov");
    QTest::addColumn<double>("scale");
    QTest::addColumn<qint64>("ps1Size");
    // SurveyScale gives arcseconds per pixel over 1800 pixels: 0.5 degree is 1800 arcseconds, so
    // 1.0. Ps1CutoutSize is the field times 14400: 0.5 gives 7200.
    QTest::newRow("0.5") << "0.5" << 1.0 << qint64(7200);
    QTest::newRow("1") << "1" << 2.0 << qint64(14400);
    QTest::newRow("2") << "2" << 4.0 << qint64(28800);
    QTest::newRow("3") << "3" << 6.0 << qint64(43200);
    // A decimal comma is read the same as a point.
    QTest::newRow("comma text") << "0,5" << 1.0 << qint64(7200);
}

void TestSurveyRequest::scale()
{
    QFETCH(QString, fov);
    QFETCH(double, scale);
    QFETCH(qint64, ps1Size);
    QCOMPARE(SurveyScale(fov), scale);
    QCOMPARE(Ps1CutoutSize(fov), ps1Size);
}

void TestSurveyRequest::ps1FileParameters_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("parameters");

    // The first three data lines go to Blue, Green and Red in the order they arrive; their filter
    // letters play no part.
    QTest::newRow("colours in reply order") << fileTable({G, R, Z}) << 5
                                            << "&Blue=" + G + "&Green=" + R + "&Red=" + Z;
    QTest::newRow("mono takes the first line") << fileTable({G}) << 2 << "&Red=" + G;
    QTest::newRow("mono ignores later lines") << fileTable({R, Z}) << 0 << "&Red=" + R;
    // The parameter names are always written even when there are no paths, which leaves their
    // values empty.
    QTest::newRow("title line only") << fileTable({}) << 0 << "&Red=";
    QTest::newRow("title line only, colours") << fileTable({}) << 5 << "&Blue=&Green=&Red=";
    QTest::newRow("empty reply (failed table)") << QString() << 5 << "&Blue=&Green=&Red=";
    // Without a line feed the whole text is taken as the data line, so "stack," + G still yields
    // G.
    QTest::newRow("no line feed keeps the text whole") << "stack," + G << 1 << "&Red=" + G;
    // Only the first line for a colour pair: the later takes run out of text.
    QTest::newRow("colours with one line") << fileTable({G}) << 5 << "&Blue=" + G + "&Green=&Red=";
    // No "stack": p = 0, so the path starts at 6 and runs to the ".fits".
    QTest::newRow("no stack word") << "titles\nabcdefgh/x.fits,0\n" << 0 << "&Red=fgh/x.fits";
    // No ".fits": q = 0, a negative length, an empty path.
    QTest::newRow("no fits suffix") << "titles\n1,stack,/a/b.fit\n" << 0 << "&Red=";
    // ".fits" before "stack": negative length again.
    QTest::newRow("fits before stack") << "titles\nx.fits,stack,/a\n" << 0 << "&Red=";
    // The path ends at ".fits", so the carriage return before each line feed never gets into it.
    QTest::newRow("Windows line ends") << "titles\r\n1,stack,/a/b.fits,0\r\n" << 0 << "&Red=/a/b.fits";
}

void TestSurveyRequest::ps1FileParameters()
{
    QFETCH(QString, reply);
    QFETCH(int, position);
    QFETCH(QString, parameters);
    QCOMPARE(ExtractPs1FileParameters(reply, position), parameters);
}

void TestSurveyRequest::objectLine_data()
{
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::addColumn<double>("foundRa");
    QTest::addColumn<double>("foundDec");
    QTest::addColumn<QString>("foundText");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("line");

    // A comma locale is used to check that the coordinates follow the locale's decimal sign.
    const QLocale point(QLocale::English, QLocale::UnitedStates);
    const QLocale comma(QLocale::German, QLocale::Germany);
    // The found text is returned only when the position is close enough to the found one;
    // otherwise RA and Dec are written with three decimals.
    QTest::newRow("found object") << 5.575 << 22.017 << 5.575 << 22.017 << "M1 Crab Nebula" << point
                                  << "M1 Crab Nebula";
    // 0.0035 away in both RA and Dec still counts as the object, while 0.004 h in the next row
    // does not, so the limit lies between them.
    QTest::newRow("just inside") << 5.5785 << 22.0205 << 5.575 << 22.017 << "M1" << point << "M1";
    QTest::newRow("RA moved 0.004 h") << 5.579 << 22.017 << 5.575 << 22.017 << "M1" << point
                                      << "RA 5.579 Dec 22.017";
    QTest::newRow("Dec moved") << 5.575 << 22.1 << 5.575 << 22.017 << "M1" << point << "RA 5.575 Dec 22.100";
    // The German locale writes decimal commas, and Dec keeps its minus sign.
    QTest::newRow("comma locale") << 5.575 << -22.017 << 0.0 << 0.0 << "" << comma << "RA 5,575 Dec -22,017";
    // Before any search the found position is 0,0 with empty text; a position this close returns
    // that empty text rather than coordinates.
    QTest::newRow("before any search, near zero") << 0.002 << -0.003 << 0.0 << 0.0 << "" << point << "";
}

void TestSurveyRequest::objectLine()
{
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(double, foundRa);
    QFETCH(double, foundDec);
    QFETCH(QString, foundText);
    QFETCH(QLocale, locale);
    QFETCH(QString, line);
    QCOMPARE(SurveyObjectLine(ra, dec, foundRa, foundDec, foundText, locale), line);
}

void TestSurveyRequest::infoLines_data()
{
    QTest::addColumn<SurveyRequest>("in");
    // The order compared is author, equipment, exposure, credits; the object line is checked on
    // its own.
    QTest::addColumn<QStringList>("lines"); // author, equipment, exposure, credits

    QTest::newRow("DSS") << request("Digitized Sky Survey", "DSS1 Blue", 1, "1")
                         << QStringList{"Space Telescope Science Institute",
                                        "Palomar Observatory, Southern Sky Atlas, UK Schmidt Telescope", "DSS1 Blue",
                                        "Credits to NASA Skyview\r\nInternet Visual telescope"};
    QTest::newRow("WISE") << request("Wide-field Infrared", "WISE 12", 2, "1")
                          << QStringList{"NASA", "NASA Infrared Astronomy Space Telescope", "WISE 12",
                                         "Credits to NASA Skyview\r\nInternet Visual telescope"};
    QTest::newRow("SDSS") << request("Sloan Digital Sky Survey", "G Grid", 1, "1")
                          << QStringList{"Sloan Digital Sky Survey (SDSS)", "SDSS Telescope Apache Point Observatory",
                                         "", "Credits Skyserver\r\nSDSS"};
    // For Pan-STARRS1 the data set name is in equipment and the survey name in exposure.
    QTest::newRow("PS1") << request("Pan-STARRS1", "Mono g", 0, "1")
                         << QStringList{"Institute for Astronomy, Univer. of Hawaii", "Mono g", "PAN-STARRS1 Survey",
                                        "https://outerspace.stsci.edu/display/PANSTARRS/\r\ndue"};
    QTest::newRow("HiPS") << request("Alasky HiPS", "CDS/P/NEOWISER/W1", 28, "1")
                          << QStringList{"Survey Provided by Alasky HiPS", "Alasky HiPS", "CDS/P/NEOWISER/W1",
                                         "CDS Aladin Sky Atlas, Unistra/CNRS\r\n"
                                         "University of Massachusetts && IPAC/Caltech"};
}

void TestSurveyRequest::infoLines()
{
    QFETCH(SurveyRequest, in);
    QFETCH(QStringList, lines);
    // "M1" must come back unchanged as the object line.
    const InfoLines info = SurveyInfoLines(in, "M1");
    QCOMPARE((QStringList{info.author, info.equipment, info.exposure, info.credits}), lines);
    QCOMPARE(info.object, QString("M1"));
}

void TestSurveyRequest::hipsCreditsOnePerIdentifier()
{
    // ids and credits are paired by index: the credit text each identifier must give.
    const QStringList ids = {
        "CDS/P/2MASS/color", "CDS/P/DESI-Legacy-Surveys/DR10/g", "CDS/P/DM/I/355/gaiadr3",
        "CDS/P/DSS2/NIR", "CDS/P/GALEXGR6/AIS/FUV", "CDS/P/GALEXGR6_7/color", "CDS/P/MAMA/srcj",
        "CDS/P/PanSTARRS/DR1/color-i-r-g", "fzu.cz/P/CTA-FRAM/survey/V"};
    const QStringList credits = {
        "University of Massachusetts && IPAC/Caltech", "DESI Imaging Legacy Surveys", "ESA/Gaia mission/DPAC",
        "STScI NASA", "STScI NASA", "STScI NASA", "Observatoire de Paris", "PS1 Science Consortium",
        "Institute of Physics, Czech Academy of Sciences"};
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(HipsDataCredits(ids[i]), credits[i]);

    // Every entry of the list earns exactly one credit text.
    const QStringList hips = ComboBox2ChangeItems("Alasky HiPS").value();
    // The count pins the list, so an entry added to it has to map to one of the credit texts
    // above.
    QCOMPARE(hips.size(), 41);
    for (const QString &id : hips)
        QVERIFY2(credits.contains(HipsDataCredits(id)), qPrintable(id));
}

QTEST_GUILESS_MAIN(TestSurveyRequest)
#include "tst_surveyrequest.moc"
