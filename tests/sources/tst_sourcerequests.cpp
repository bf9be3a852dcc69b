// "Get Image" and "Get Map" of the Sun, Sol.Sys. and Sky Maps pages against
// the loopback server playing each service: the exact request lines, what
// the window shows after a success, and what stays after a failure. The
// Surveys page has tests of its own.

#include "numberbox.h"
#include "sourcerequestsfixture.h"
#include "utctime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>

// Qt Test runs each private slot as a test; a slot named X_data fills the rows that X then reads
// with QFETCH, so each row builds its own fixture and window from scratch.
class TestSourceRequests : public QObject
{
    Q_OBJECT

private slots:
    void sun_data();
    void sun();
    void planets_data();
    void planets();
    void sunAndPlanetFailuresKeepThePicture_data();
    void sunAndPlanetFailuresKeepThePicture();
    void skyMaps_data();
    void skyMaps();
    void skyMapFailureChangesNothing();
    void skyMapErrorStatusIsSaid_data();
    void skyMapErrorStatusIsSaid();
};

// ---------------------------------------------------------------------------
// Sun and planets

void TestSourceRequests::sun_data()
{
    // dataSet is the index chosen in ComboBox11, target the exact path the loopback server must
    // receive, and scale the arcseconds per pixel the window must record for that choice.
    QTest::addColumn<int>("dataSet");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("scale");

    // Index 0 puts the date into the file name: 5 August 2024 becomes the suffix 20240805.
    QTest::newRow("archive, 5 August 2024")
        << 0 << QDate(2024, 8, 5) << "/data/synoptic/sunspots_earth/sunspots_1024_20240805.jpg" << 2.135;
    QTest::newRow("archive, 20 January 2006")
        << 0 << QDate(2006, 1, 20) << "/data/synoptic/sunspots_earth/sunspots_1024_20060120.jpg" << 2.135;
    // The realtime choices always ask for latest.jpg, so the date set on the page never reaches
    // the path.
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
    // A fixed clock one hour ahead of UTC, so the result does not depend on when the test runs.
    f.now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::OffsetFromUTC, 3600);
    serveAllPictures(f);
    // The expected path serves the Sun JPEG, which is where the 1024x1024 size checked below comes
    // from.
    f.tls.setBody(target, sunJpeg());
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // A survey first: its sky coordinates must not carry over to the Sun.
    p.surveys.form().Button1->click();
    QVERIFY(w.SetCoordinate1->isEnabled());
    p.sun.form().DateTimePicker4->setDate(date);
    p.sun.form().ComboBox11->setCurrentIndex(dataSet);
    p.sun.form().Button10->click();

    // An empty list means the request raised no message box.
    QCOMPARE(f.scripted.shown, QStringList());
    // Only the last line is checked, because the survey request made first is in the log as well.
    QCOMPARE(f.tls.requestLines().last(), line(target));
    QCOMPARE(w.Image1->pictureSize(), QSize(1024, 1024));
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, scale);
    QCOMPARE(asList(shownLines(w)),
             QStringList({"esa and Nasa", "Sun", "SOHO (Solar and Heliospheric Obervatory)",
                          p.sun.form().ComboBox11->currentText(), "Credits to esa and NASA SOHO"}));
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x1024"));
    // Moving the mouse over a picture without sky coordinates leaves pane 3 empty.
    w.Image1MouseMove(QPoint(10, 10));
    QCOMPARE(w.statusText(3), QString());
}

void TestSourceRequests::planets_data()
{
    // target indexes ComboBox7 and fov indexes ComboBox8; query is the text that must follow
    // "/cgi-bin/wspace?".
    QTest::addColumn<int>("target");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<int>("fov");
    QTest::addColumn<bool>("bright");
    QTest::addColumn<QString>("query");
    QTest::addColumn<double>("scale");

    // Worked scale: rfov=1 is 3600 arcseconds over the 800-pixel picture, 4.5 arcseconds per
    // pixel; 0.01 gives 0.045, 0.1 gives 0.45 and 5 gives 22.5.
    QTest::newRow("Moon, 7 July 2024 00:00")
        << 0 << utc(2024, 7, 7, 0, 0) << 6 << false
        << "tbody=301&vbody=399&month=07&day=07&year=2024&hour=00&minute=00&fovmul=1&rfov=1&bfov=50&showac=1" << 4.5;
    // Checking CheckBox3 adds only "&brite=1" before "&showac=1"; the rest matches the row above.
    QTest::newRow("extra brightness")
        << 0 << utc(2024, 7, 7, 0, 0) << 6 << true
        << "tbody=301&vbody=399&month=07&day=07&year=2024&hour=00&minute=00&fovmul=1&rfov=1&bfov=50&brite=1&showac=1"
        << 4.5;
    // Month, day, hour and minute always take two digits: 1 December at 09:09 becomes
    // month=12&day=01&hour=09&minute=09.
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
    // The query is compared as one string, so the order of its parameters is tested too.
    QCOMPARE(f.tls.requestLines().last(), line("/cgi-bin/wspace?" + query));
    QCOMPARE(w.Image1->pictureSize(), QSize(800, 800));
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, scale);
    QCOMPARE(asList(shownLines(w)),
             QStringList({"NASA JPL - Solar System Simulator", p.solSys.form().ComboBox7->currentText(),
                          "Virtual\r\nhttps://space.jpl.nasa.gov/", bright ? "Extra brightness" : "Normal brightness",
                          "Credits to JPL NASA SSS"}));
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    // The 800x800 picture is laid out at 738x738 from offset 0,2 rather than at full size.
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
}

void TestSourceRequests::sunAndPlanetFailuresKeepThePicture_data()
{
    QTest::addColumn<bool>("sun");
    QTest::addColumn<LoopbackServer::Reply>("reply");
    QTest::addColumn<QString>("message");

    // Two kinds of failure: a 404 status, and a 200 status whose HTML body cannot be read as a
    // picture.
    const LoopbackServer::Reply missing{404, "Not Found", {}, "no picture for that day"};
    const LoopbackServer::Reply notJpeg{200, "OK", {}, "<html>maintenance</html>"};
    // Matched by prefix, so the text after "Error loading image: " can vary.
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
    // Both routes get the same reply, so one table serves the Sun and the planet rows.
    f.tls.setReply("/data/synoptic/sunspots_earth/sunspots_1024_20240805.jpg", reply);
    f.tls.setReply("/cgi-bin/wspace", reply);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    // A wheel delta of 120 zooms in, which the next check proves by a width above 738.
    w.ScrollBox1MouseWheel(120); // zoomed in: the failed request still fits the view
    QVERIFY(w.Image1->width() > 738);
    // The state with the survey picture shown, compared entry by entry after the failure.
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
        // Index 8 is the 5 degree field (see planets_data), so the expected scale is 22.5; index 0
        // of ComboBox7, the Moon, is left as it is.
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
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, scale);
    QStringList after = windowState(w);
    // Entry 5: the scale takes the failed request's value, while the centre (5.575 h × 15 =
    // 83.625, Dec 22.017) and the sky and popup flags remain those of the survey.
    QCOMPARE(after.mid(5, 1), QStringList("scale " + QString::number(scale) + ", centre 83.625 22.017, sky 1, popup 1"));
    // Entry 6 keeps everything before ", view" and only the view changes to 0,2 738x738, which
    // undoes the zoom.
    QCOMPARE(after[6], before[6].section(", view", 0, 0) + ", view 0,2 738x738");
    // The resolution still reports the 1800x1800 survey picture, not the size of the request that
    // failed.
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1800x1800"));
    QCOMPARE(w.statusText(1), "Arcsec/pix. " + QString::number(scale, 'f', 3));
    // The field is pixels times scale: 1800 × 2.135 / 3600 = 1.0675, shown as 1.07; 1800 × 22.5 /
    // 3600 = 11.25, shown as 11.2.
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
    // The loop below reads exactly ten characters, one for each CheckListBox1 item in order.
    QTest::addColumn<QString>("options"); // one character per option: x checked
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QString>("query");
    QTest::addColumn<double>("scale");

    // tail stops at "scheme=", so each row appends the ComboBox1 index and then "&elements=".
    const QString tail = "&imgsize=1024&dynimg=y&fontscale=1.0&scheme=";
    // Worked scale: 25 degrees is 90000 arcseconds over 1024 pixels, 87.890625; 5 degrees gives
    // 17.578125 and 50 gives 175.78125. RA 12.5 is written lon=12.50h and Dec -30.25 as lat=30.25
    // with ns=South.
    QTest::newRow("12 July 2024, defaults")
        << utc(2024, 7, 12, 23, 7) << 12.5 << -30.25 << 4 << "xxxxxxxxx." << 0
        << "date=1&utc=2024%2F07%2F12+23%3A07%3A00&jd=2450859.37154&lon=12.50h&lat=30.25&ns=South&fov=25%25B0"
           "&coords=on&moonp=on&deep=on&deepm=12.0&consto=on&constn=on&constb=on&limag=9.0&starn=on&starnm=3.0"
           "&starb=on&starbm=6.0&showmb=-1.5&showmd=5.0"
               + tail + "0&elements="
        << 87.890625;
    // RA 5.575 is rounded to lon=5.58h, and Dec 0 counts as North; with no option checked only
    // limag remains between fov and the tail.
    QTest::newRow("no options, 5 degrees, on the equator")
        << utc(2024, 1, 2, 3, 4) << 5.575 << 0.0 << 0 << ".........." << 0
        << "date=1&utc=2024%2F01%2F02+03%3A04%3A00&jd=2450859.37154&lon=5.58h&lat=0.00&ns=North&fov=5%25B0&limag=11.0"
               + tail + "0&elements="
        << 17.578125;
    // Dec 89.999 is rounded to lat=90.00; the tenth item alone adds flip=on, and scheme 3 ends the
    // tail.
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
    // All ten items are set, so no row depends on how the page checks them by default.
    for (int i = 0; i < 10; ++i)
        p.skyMaps.form().CheckListBox1->item(i)->setCheckState(options[i] == u'x' ? Qt::Checked : Qt::Unchecked);
    p.skyMaps.form().ComboBox1->setCurrentIndex(scheme);
    p.skyMaps.form().Button8->click();

    QCOMPARE(f.scripted.shown, QStringList());
    // The fixed escapes ("%2F", "%3A", "%25B0") reach the server unchanged.
    QCOMPARE(f.tls.requestLines(), QStringList{line("/cgi-bin/Yourtel?" + query)});
    QCOMPARE(w.Image1->pictureSize(), QSize(1024, 1024));
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, scale);
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(w.SetCoordinate1->isEnabled());
    // The centre is stored in degrees: hours × 15, so 12.5 h gives 187.5.
    QCOMPARE(w.shown().CurrentImage.CentreRaDeg, ra * 15);
    QCOMPARE(w.shown().CurrentImage.CentreDecDeg, dec);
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
    // Taken after the survey picture, so the comparisons below cover a window that already shows
    // something.
    const QStringList before = windowState(w);

    // A 200 status with an HTML body, which cannot be decoded as a picture.
    f.tls.setReply("/cgi-bin/Yourtel", {200, "OK", {}, "<html>Your Sky is resting</html>"});
    p.skyMaps.form().Button8->click();
    QCOMPARE(f.scripted.shown.size(), 1);
    QVERIFY2(f.scripted.shown.first().startsWith("message: Error loading image: "), qPrintable(f.scripted.shown.first()));
    // A failed sky map changes nothing, not even the scale or the view that the Sun and planet
    // failures replace.
    QCOMPARE(windowState(w), before);

    // A server that is not there: the client's error, and again nothing changes.
    Settings hosts = settings();
    hosts.yourSky = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    // The new host holds for the next click; every other setting is copied from settings().
    installSettings(hosts);
    p.skyMaps.form().Button8->click();
    // Each failure adds exactly one message, so the count goes from 1 to 2.
    QCOMPARE(f.scripted.shown.size(), 2);
    QVERIFY2(f.scripted.shown.last().startsWith("message: Error loading image: "), qPrintable(f.scripted.shown.last()));
    QCOMPARE(windowState(w), before);
}

void TestSourceRequests::skyMapErrorStatusIsSaid_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("500") << 500 << QByteArray("Internal Server Error");
    QTest::newRow("404") << 404 << QByteArray("Not Found");
}

void TestSourceRequests::skyMapErrorStatusIsSaid()
{
    // An error status with a map for its body (a server's stock picture): the
    // status is said, as the other pictures' routines say it, and the
    // window stays as it was.
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    SourcePagesFixture f;
    serveAllPictures(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    const QStringList before = windowState(w);
    // The body is a valid map, so only the status can make this a failure.
    f.tls.setReply("/cgi-bin/Yourtel", {status, reason, {}, mapGif()});
    p.skyMaps.form().Button8->click();
    // Exactly one message, built from the reason phrase: a 404 gives "message: Error: Not Found".
    QCOMPARE(f.scripted.shown, QStringList{"message: Error: " + QString::fromLatin1(reason)});
    QCOMPARE(windowState(w), before);
}

QTEST_MAIN(TestSourceRequests)
#include "tst_sourcerequests.moc"
