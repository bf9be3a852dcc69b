// Framing plans: written and read back whole, and every kind of bad file
// refused with a clear message.

#include "framingplan.h"
#include "korvaneerror.h"
#include "sexagesimal.h"
#include "skyprojection.h"

#include <QtTest>

using namespace framingplan;

namespace {
// A request of the form a saved plan carries for a SkyView picture; the bad-plan rows below edit
// exactly this line.
const QString SkyViewRequest = QStringLiteral(
    "https://skyview.gsfc.nasa.gov/current/cgi/runquery.pl?Position=83.625,22.017&Survey=DSS2 Red&Size=1"
    "&Pixels=1800,1800&Return=JPG");

// The panel list as the file keeps it: positions to a tenth of a second
// of time and a second of arc.
panellist::PanelList asWritten(panellist::PanelList list)
{
    // Each value goes through its text form and back, so the expected plan carries the same
    // rounding as one read from a file, and comparisons are exact.
    for (panellist::PanelPosition &row : list.rows) {
        row.centre.raDeg = *sexagesimal::parseRa(sexagesimal::raText(row.centre.raDeg));
        row.centre.decDeg = *sexagesimal::parseDec(sexagesimal::decText(row.centre.decDeg));
        row.angleDeg = *sexagesimal::parseAngle(sexagesimal::angleText(row.angleDeg));
    }
    return list;
}

// A 3 x 2 mosaic at 30 degrees on a one-degree DSS picture of M42.
FramingPlan surveyPlan()
{
    FramingPlan plan;
    // Non-ASCII letters and a dash check that names go through as UTF-8.
    plan.targetName = QStringLiteral("M 42 – Große Orionnebel");
    plan.source = PictureSource::SkyView;
    plan.request = SkyViewRequest;
    plan.hasSkyCoordinates = true;
    plan.centreRaDeg = 83.625;
    plan.centreDecDeg = 22.017;
    plan.scaleArcsecPerPixel = 2;
    plan.pixelWidth = 1800;
    plan.pixelHeight = 1800;
    plan.layout = {30, 3, 2, 20};
    plan.rotated = true;
    // Off the picture's centre of 900, 900, so the panel positions depend on it.
    plan.mosaicCentre = QPointF(912.25, 870.5);
    plan.sensor = QStringLiteral("TC-211");
    plan.fovXArcmin = 30.1234;
    plan.fovYArcmin = 20.5;
    plan.binning = 2;
    plan.focalLengthMm = 1409;
    plan.apertureMm = 400;
    // A tangent projection centred on the picture at 2"/px over 1800 x 1800 pixels gives the
    // panels their exact sky positions before rounding.
    const TanProjection tan({plan.centreRaDeg, plan.centreDecDeg}, 2, QSizeF(1800, 1800));
    // Dereferenced without a check: this layout and projection must yield a list.
    plan.panels = asWritten(*panellist::computePanelList(
        plan.layout, overlaygeometry::frameSides({plan.fovXArcmin, plan.fovYArcmin}, plan.rotated), plan.rotated,
        plan.mosaicCentre, plan.scaleArcsecPerPixel, tan));
    return plan;
}

QByteArray replaced(QByteArray text, const char *line, const char *by)
{
    // The whole line, newline included, is matched, so a key is never matched as the prefix of a
    // longer line. Replacing with "" leaves an empty line, so later line numbers in error messages
    // stay as in the good text.
    const QByteArray from = QByteArray(line) + '\n';
    if (!text.contains(from))
        qFatal("the sample plan has no line %s", line);
    return text.replace(from, QByteArray(by) + '\n');
}
} // namespace

class TestFramingPlan : public QObject
{
    Q_OBJECT

private slots:
    // A comma locale: numbers in the file keep their point.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void roundTrip();
    void catalogueAndSkyMapPlans();
    void ownFilePlan();
    void textsStayOnTheirLine();
    void numbersAreReadAsTheyAreWritten();
    void everyCutShortFileIsRefused();
    void badPlansAreRefused_data();
    void badPlansAreRefused();
    void hostComesFromTheSettings();
    void readPlanNamesTheFile();
    void oversizedFileIsNotRead();
    void documentedExampleReads();
};

void TestFramingPlan::roundTrip()
{
    const FramingPlan plan = surveyPlan();
    const QByteArray text = planText(plan);
    // Scale is written with six decimals and Angle with one; the Mosaic row begins with an RA
    // written as hh:mm.
    QVERIFY(text.contains("Scale=2.000000\n"));
    QVERIFY(text.contains("Angle=30.0\n"));
    QVERIFY(text.contains("Mosaic=05:3"));
    QVERIFY(text.endsWith("[End]\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m42.korvaneplan"));
    writePlan(path, plan);
    // Written to a file and read back, the plan must equal the original in every field, rounded
    // panels included.
    QCOMPARE(readPlan(path, Settings()), plan);
    // Windows line ends and a byte-order mark, as an editor may leave them.
    QByteArray edited = "\xEF\xBB\xBF" + text;
    edited.replace("\n", "\r\n");
    // The UTF-8 byte-order mark and CR LF line ends are accepted and give the same plan.
    QCOMPARE(parsePlan(edited, Settings()), plan);
}

void TestFramingPlan::catalogueAndSkyMapPlans()
{
    FramingPlan catalogue = surveyPlan();
    catalogue.source = PictureSource::Catalogue;
    catalogue.request = QStringLiteral("m42");
    // Without sky coordinates the panel list is empty, and the file records that as Positions=none
    // on the last line before [End].
    catalogue.hasSkyCoordinates = false;
    catalogue.panels = {};
    const QByteArray text = planText(catalogue);
    QVERIFY(text.contains("Positions=none\n[End]\n"));
    QCOMPARE(parsePlan(text, Settings()), catalogue);

    FramingPlan skyMap = surveyPlan();
    skyMap.source = PictureSource::YourSky;
    skyMap.request = QStringLiteral("https://www.fourmilab.ch/cgi-bin/Yourtel?date=1&utc=2024%2F07%2F12+23%3A07%3A00"
                                    "&fov=25%25B0&imgsize=1024&elements=");
    // A sky-map picture's panels are marked approximate, and the flag is written and read back.
    skyMap.panels.approximate = true;
    QVERIFY(planText(skyMap).contains("Positions=approximate\n"));
    QCOMPARE(parsePlan(planText(skyMap), Settings()), skyMap);
}

// A plan on the user's own solved file: format 2, the file by its absolute
// path and digest, the solved sky as header cards.
void TestFramingPlan::ownFilePlan()
{
    FramingPlan plan = surveyPlan();
    plan.source = PictureSource::File;
    plan.request = QStringLiteral("/home/ana/Astro/M 42 – Nacht 3/-light 001.jpg");
    // 64 lowercase hex characters, the form the checks below require of a SHA-256 digest.
    plan.fileDigest = QByteArray(64, 'c');
    // Two 80-character header cards; the padding of the last card is trimmed when written, which
    // is why cardsLine below uses trimmed().
    plan.solvedCards = QByteArray("CTYPE1  = 'RA---TAN'").leftJustified(80) + QByteArray("CRVAL1  = 83.6").leftJustified(80);
    const QByteArray text = planText(plan);
    QVERIFY(text.contains("Format=2\n"));
    QCOMPARE(parsePlan(text, Settings()), plan);
    // A survey plan is still written as format 1.
    QVERIFY(planText(surveyPlan()).contains("Format=1\n"));

    const QByteArray digestLine = "Digest=" + plan.fileDigest;
    const QByteArray cardsLine = "SolvedSky=" + plan.solvedCards.trimmed();
    // Each row gives one edit of the good text and a fragment the error message must contain.
    const struct
    {
        QByteArray from, to;
        const char *reason;
    } bad[] = {
        {"Format=2", "Format=1", "a plan on the user's own picture file is of format 2"},
        {digestLine, "Digest=" + QByteArray(63, 'c'), "is not a SHA-256"},
        {digestLine, "Digest=" + QByteArray(64, 'C'), "is not a SHA-256"},
        {cardsLine, cardsLine + "\xc3\xa9", "SolvedSky is not up to 200 FITS header cards"},
        {cardsLine, "SolvedSky=" + QByteArray(201 * 80, 'A'), "SolvedSky is not up to 200 FITS header cards"},
        {"Request=/home", "Request=home", "is not an absolute path"},
    };
    for (const auto &c : bad) {
        QByteArray edited = text;
        // Fails if the line to edit is not present, so a row cannot pass without its edit being
        // made.
        QVERIFY2(edited.contains(c.from), c.from.constData());
        edited.replace(c.from, c.to);
        try {
            parsePlan(edited, Settings());
            QFAIL(c.reason);
        } catch (const KorvaneError &error) {
            QVERIFY2(error.message().contains(QLatin1String(c.reason)), qPrintable(error.message()));
        }
    }
}

void TestFramingPlan::textsStayOnTheirLine()
{
    FramingPlan plan = surveyPlan();
    // Line breaks, CR LF, tab and the Unicode line separator become blanks when written, so a name
    // cannot open a new line or section in the file.
    plan.targetName = QStringLiteral("M 42\n[End]\r\nSensor=evil\tx");
    plan.sensor = QStringLiteral("  TC-211\u2028  ");
    const FramingPlan back = parsePlan(planText(plan), Settings());
    // Each control character becomes one blank: "\n" gives one and "\r\n" gives two.
    QCOMPARE(back.targetName, QStringLiteral("M 42 [End]  Sensor=evil x"));
    // Blanks at either end are trimmed away, the converted U+2028 included.
    QCOMPARE(back.sensor, QStringLiteral("TC-211"));
    // Read, control characters are blanks as well, so the plan writes back
    // as it was read.
    const QByteArray withNul = QByteArray(planText(surveyPlan())).replace("Sensor=TC-211", QByteArray("Sensor=TC-211\0\0x", 16));
    QCOMPARE(parsePlan(withNul, Settings()).sensor, QStringLiteral("TC-211  x"));
}

void TestFramingPlan::numbersAreReadAsTheyAreWritten()
{
    // A centre typed as 24 h is written as 0 h, so the file reads back.
    FramingPlan plan = surveyPlan();
    // 360 degrees of RA is written as 0, and a scale with digits past the sixth decimal is written
    // at six.
    plan.centreRaDeg = 360;
    plan.scaleArcsecPerPixel = 2.00000049;
    const FramingPlan back = parsePlan(planText(plan), Settings());
    QCOMPARE(back.centreRaDeg, 0.0);
    QCOMPARE(back.scaleArcsecPerPixel, 2.0);
    // Read to the file's decimals: a value that would round to 360, or to
    // a scale of 0, is refused rather than written back unreadable.
    const QByteArray good = planText(surveyPlan());
    // 359.9999999 rounds to 360.000000 at six decimals and 0.0000001 to 0.000000, both out of
    // range once rounded, so they are refused as read.
    QVERIFY_THROWS_EXCEPTION(KorvaneError, parsePlan(replaced(good, "CentreRA=83.625000", "CentreRA=359.9999999"),
                                                     Settings()));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, parsePlan(replaced(good, "Scale=2.000000", "Scale=0.0000001"),
                                                     Settings()));
    // 912.2504999 rounds to 912.250 at three decimals, so the plan reads as 912.25 and writes back
    // the same.
    const FramingPlan fine = parsePlan(replaced(good, "CentreX=912.250", "CentreX=912.2504999"), Settings());
    QCOMPARE(fine.mosaicCentre.x(), 912.25);
    QCOMPARE(parsePlan(planText(fine), Settings()), fine);
}

void TestFramingPlan::everyCutShortFileIsRefused()
{
    // Cut anywhere before its last line, a plan is refused, never read as
    // a smaller one.
    const QByteArray text = planText(surveyPlan());
    const qsizetype end = text.lastIndexOf("[End]");
    // Every prefix up to three bytes past the start of "[End]" is tried, from the empty text on.
    for (qsizetype cut = 0; cut < end + 4; ++cut) {
        try {
            parsePlan(text.left(cut), Settings());
            QFAIL(qPrintable(QStringLiteral("a plan cut after %1 bytes was read").arg(cut)));
        } catch (const KorvaneError &) {
        }
    }
    // The whole text less its final line feed.
    QCOMPARE(parsePlan(text.left(end + 5), Settings()), surveyPlan()); // only the last line feed missing
}

void TestFramingPlan::badPlansAreRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QByteArray good = planText(surveyPlan());

    // Each row pairs a faulty text with a fragment of the expected message, some with the line
    // number the fault is on.
    QTest::newRow("empty file") << QByteArray() << "no [End] line";
    QTest::newRow("not a plan") << QByteArray("[Hosts]\nSkyView=x\n") << "unknown section [Hosts]";
    QTest::newRow("another INI") << QByteArray("[Target]\nName=x\n") << "does not start with [Plan]";
    QTest::newRow("newer format") << replaced(good, "Format=1", "Format=3") << "line 3: the plan is of format 3, "
                                                                                "written by a newer Korvane";
    QTest::newRow("own file's format on a survey") << replaced(good, "Format=1", "Format=2")
                                                   << "line 3: a plan of format 2 is one on the user's own picture file";
    QTest::newRow("own file's key on a survey")
        << replaced(good, "SkyCoordinates=yes", "Digest=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nSkyCoordinates=yes")
        << "unknown key \"Digest\" in [Picture]";
    QTest::newRow("unknown format") << replaced(good, "Format=1", "Format=one") << "unknown plan format \"one\"";
    QTest::newRow("unknown key") << replaced(good, "Binning=2", "Binning=2\nColour=red")
                                 << "unknown key \"Colour\" in [Camera]";
    QTest::newRow("unknown section") << replaced(good, "[Camera]", "[Mount]\n[Camera]") << "unknown section [Mount]";
    QTest::newRow("key given twice") << replaced(good, "Binning=2", "Binning=2\nBinning=1")
                                     << "Binning is given twice in [Camera]";
    QTest::newRow("header missing") << replaced(good, "[Framing]", "") << "line 16: unknown key \"Angle\" in [Picture]";
    QTest::newRow("section missing")
        << QByteArray(good).remove(good.indexOf("[Framing]"), good.indexOf("[Camera]") - good.indexOf("[Framing]"))
        << "the plan is incomplete: [Framing] is missing";
    QTest::newRow("section repeated") << QByteArray(good).replace("[End]", "[Camera]\n[End]")
                                      << "[Camera] is repeated or out of order";
    QTest::newRow("key missing") << replaced(good, "Aperture=400.00", "") << "[Camera] has no Aperture";
    QTest::newRow("line without =") << replaced(good, "Binning=2", "Binning 2") << "is not a key=value line";
    QTest::newRow("header not closed") << replaced(good, "[Camera]", "[Camera") << "has no closing bracket";
    QTest::newRow("text after the end") << good + "Name=x\n" << "text after [End]";
    QTest::newRow("not UTF-8") << replaced(good, "Sensor=TC-211", "Sensor=TC\xff" "211") << "not UTF-8";

    QTest::newRow("scale not a number") << replaced(good, "Scale=2.000000", "Scale=abc")
                                        << "Scale \"abc\" is not a number";
    QTest::newRow("scale with exponent") << replaced(good, "Scale=2.000000", "Scale=2e0") << "is not a number";
    QTest::newRow("scale with comma") << replaced(good, "Scale=2.000000", "Scale=2,0") << "is not a number";
    QTest::newRow("scale zero") << replaced(good, "Scale=2.000000", "Scale=0") << "Scale 0 is outside more than 0";
    QTest::newRow("scale negative") << replaced(good, "Scale=2.000000", "Scale=-2") << "Scale -2 is outside";
    QTest::newRow("RA 360") << replaced(good, "CentreRA=83.625000", "CentreRA=360") << "CentreRA 360 is outside";
    QTest::newRow("Dec 91") << replaced(good, "CentreDec=22.017000", "CentreDec=91") << "CentreDec 91 is outside";
    QTest::newRow("width 0") << replaced(good, "Width=1800", "Width=0") << "Width 0 is outside 1 to 65535";
    // Too large for the number type, so it is reported as not a whole number rather than as out of
    // range.
    QTest::newRow("height huge") << replaced(good, "Height=1800", "Height=99999999999")
                                 << "is not a whole number";
    // An angle must stay below 360 and have one decimal.
    QTest::newRow("angle a whole turn") << replaced(good, "Angle=30.0", "Angle=360.0") << "Angle \"360.0\"";
    QTest::newRow("angle two decimals") << replaced(good, "Angle=30.0", "Angle=30.05") << "Angle \"30.05\"";
    QTest::newRow("eleven panels") << replaced(good, "PanelsAcross=3", "PanelsAcross=11")
                                   << "PanelsAcross 11 is outside 1 to 10";
    QTest::newRow("no panels") << replaced(good, "PanelsDown=2", "PanelsDown=0") << "PanelsDown 0 is outside";
    QTest::newRow("overlap 50.5") << replaced(good, "Overlap=20.0", "Overlap=50.5") << "Overlap 50.5 is outside";
    QTest::newRow("rotated maybe") << replaced(good, "Rotated=yes", "Rotated=maybe") << "neither yes nor no";
    QTest::newRow("binning 5") << replaced(good, "Binning=2", "Binning=5") << "Binning 5 is outside 1 to 4";
    QTest::newRow("fov not a number") << replaced(good, "FovX=30.1234", "FovX=nan") << "FovX \"nan\"";
    QTest::newRow("centre far away") << replaced(good, "CentreX=912.250", "CentreX=2000000") << "CentreX";

    QTest::newRow("unknown source") << replaced(good, "Source=SkyView", "Source=Stellarium")
                                    << "unknown picture source \"Stellarium\"";
    QTest::newRow("sky coordinates on a Sun picture")
        << replaced(replaced(good, "Source=SkyView", "Source=Soho"), qPrintable("Request=" + SkyViewRequest),
                    "Request=https://soho.nascom.nasa.gov/x.jpg")
        << "pictures from Soho have no sky coordinates";
    // A SkyView picture with sky coordinates must list exact positions.
    QTest::newRow("positions do not fit") << replaced(good, "Positions=exact", "Positions=approximate")
                                          << "Positions \"approximate\" does not fit the picture (expected exact)";
    // The last panel's row of the sample, "6=hh:mm:ss.s,+dd:mm:ss,a.a".
    const qsizetype row6 = good.indexOf("\n6=") + 1;
    const QByteArray panel6 = good.mid(row6, good.indexOf('\n', row6) - row6);
    QTest::newRow("panel row missing") << replaced(good, panel6.constData(), "") << "[Panels] lists 6 of 7 rows";
    // mid(2) drops the leading "6=" so the row's values can be given another number.
    QTest::newRow("panel row extra") << replaced(good, panel6.constData(), (panel6 + "\n7=" + panel6.mid(2)).constData())
                                     << "lists more rows than the mosaic has panels";
    QTest::newRow("panel rows out of order")
        << replaced(good, panel6.constData(), ("9=" + panel6.mid(2)).constData()) << "has \"9\" where 6 belongs";
    QTest::newRow("panel RA malformed") << replaced(good, panel6.constData(), "6=5:34:30.0,+22:01:01,30.0")
                                        << "panel 6: the RA \"5:34:30.0\" is not hh:mm:ss.s";
    QTest::newRow("panel with two fields") << replaced(good, panel6.constData(), "6=05:34:30.0,+22:01:01")
                                           << "panel 6 is not \"RA,Dec,Angle\"";

    // Requests that must never be asked: only the named service's own host.
    const auto withRequest = [&good](const char *request) {
        return replaced(good, qPrintable("Request=" + SkyViewRequest), qPrintable(QStringLiteral("Request=") + request));
    };
    // A request must go to the named service's host exactly: not a longer host that starts with
    // it, not one after a user name, not another port, and only over http or https.
    QTest::newRow("another host") << withRequest("https://evil.example/current/cgi/runquery.pl?Position=1,2")
                                  << "goes to evil.example, not to the SkyView host skyview.gsfc.nasa.gov";
    QTest::newRow("host as a prefix of another")
        << withRequest("https://skyview.gsfc.nasa.gov.evil.example/x") << "goes to skyview.gsfc.nasa.gov.evil.example";
    QTest::newRow("user name before the host") << withRequest("https://skyview.gsfc.nasa.gov@evil.example/x")
                                               << "carries a user name";
    QTest::newRow("another service's host") << withRequest("https://alasky.cds.unistra.fr/hips-image-services/hips2fits")
                                            << "goes to alasky.cds.unistra.fr, not to the SkyView host";
    QTest::newRow("another port") << withRequest("https://skyview.gsfc.nasa.gov:8443/x")
                                  << "goes to skyview.gsfc.nasa.gov:8443";
    QTest::newRow("a local file") << withRequest("file:///etc/passwd") << "not an http or https address";
    QTest::newRow("no host") << withRequest("https:///current/cgi/runquery.pl") << "goes to no host";
    QTest::newRow("not an address") << withRequest("runquery.pl?Position=1,2") << "not an http or https address";
    // Every other field is made fit for a catalogue picture, so the only fault left is the path in
    // the request.
    QTest::newRow("catalogue picture with a path")
        << replaced(replaced(replaced(replaced(good, "Source=SkyView", "Source=Catalogue"),
                                      qPrintable("Request=" + SkyViewRequest), "Request=../../etc/passwd"),
                             "SkyCoordinates=yes", "SkyCoordinates=no"),
                    "Positions=exact", "Positions=none")
        << "path separator";
}

void TestFramingPlan::badPlansAreRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    try {
        parsePlan(text, Settings());
        QFAIL("the plan was read");
    } catch (const KorvaneError &error) {
        // The message must contain the fragment; it does not have to equal it.
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestFramingPlan::hostComesFromTheSettings()
{
    // Pointed at a loopback server, SkyView's host is that server's, and the
    // public host is then no longer asked.
    Settings loopback;
    // Host and port as one string, matched against the request's own.
    loopback.skyView = QStringLiteral("127.0.0.1:8443");
    FramingPlan plan = surveyPlan();
    plan.request = QStringLiteral("https://127.0.0.1:8443/current/cgi/runquery.pl?Position=83.625,22.017");
    QCOMPARE(parsePlan(planText(plan), loopback), plan);
    // With the setting changed, the public host is refused; without it, the loopback host is
    // refused.
    QVERIFY_THROWS_EXCEPTION(KorvaneError, parsePlan(planText(surveyPlan()), loopback));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, parsePlan(planText(plan), Settings()));
}

void TestFramingPlan::readPlanNamesTheFile()
{
    QTemporaryDir dir;
    try {
        readPlan(dir.filePath(QStringLiteral("missing.korvaneplan")), Settings());
        QFAIL("a missing file was read");
    } catch (const KorvaneError &error) {
        // Only the file's name appears in the message, not its directory.
        QVERIFY2(error.message().startsWith(QStringLiteral("The framing plan \"missing.korvaneplan\" cannot be read: ")),
                 qPrintable(error.message()));
    }
    QFile bad(dir.filePath(QStringLiteral("bad.korvaneplan")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(replaced(planText(surveyPlan()), "Binning=2", "Binning=9"));
    bad.close();
    try {
        readPlan(bad.fileName(), Settings());
        QFAIL("a bad plan was read");
    } catch (const KorvaneError &error) {
        // Content faults are reported as "was not opened" with the line number; missing files as
        // "cannot be read".
        QCOMPARE(error.message(), QStringLiteral("The framing plan \"bad.korvaneplan\" was not opened: line 27: "
                                                 "Binning 9 is outside 1 to 4."));
    }
}

void TestFramingPlan::oversizedFileIsNotRead()
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.korvaneplan")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The filler alone already exceeds LargestPlanBytes, so the file is refused by size although a
    // good plan follows.
    big.write(QByteArray("# ") + QByteArray(LargestPlanBytes, 'x') + "\n" + planText(surveyPlan()));
    big.close();
    QVERIFY_THROWS_EXCEPTION(KorvaneError, readPlan(big.fileName(), Settings()));
}

void TestFramingPlan::documentedExampleReads()
{
    // The example of the format's description is a plan as written.
    QFile doc(QStringLiteral(KORVANE_SOURCE_DIR "/docs/framing-plan.md"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QByteArray text = doc.readAll();
    // The example is the text between the first "```" line and the next one.
    const qsizetype start = text.indexOf("```\n") + 4;
    const QByteArray example = text.mid(start, text.indexOf("```\n", start) - start);
    const FramingPlan plan = parsePlan(example, Settings());
    QCOMPARE(plan.layout, (mosaicgeometry::MosaicLayout{30, 3, 2, 20}));
    // Writing the parsed plan must give back the example byte for byte.
    QCOMPARE(planText(plan), example);
}

// No widgets are used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestFramingPlan)
#include "tst_framingplan.moc"
