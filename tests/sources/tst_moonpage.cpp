// The Moon page end to end: the Dial-a-Moon reply and the chosen picture
// from the loopback server, the info lines in a point and a comma locale,
// and each failure of the reply and of the picture.

#include "sourcepagesfixture.h"
#include "utctime.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>

// Drives the Moon page through its widgets against the TLS loopback server. Each slot builds its
// own SourcePagesFixture, so served bodies and recorded requests never carry over between slots.
// f.scripted.shown collects every box the window shows as "message: ..." or "error: ..." text, and
// an empty list means no box appeared.
class TestMoonPage : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void infoLines_data();
    void infoLines();
    void replyFailures_data();
    void replyFailures();
    void unreachableServerShowsTwoBoxes();
    void pictureFailures_data();
    void pictureFailures();
};

namespace {

const QByteArray &moonJpeg()
{
    // 730×730 matches the width given for "image" in moonReply. Being static, the same bytes are
    // both served and compared.
    static const QByteArray bytes = jpegOf(730, 730, Qt::lightGray);
    return bytes;
}

const QByteArray &moonTiff()
{
    // The TIFF has a different size from the JPEG, so the picture size shows which file was
    // loaded. tmp.tif is compared byte for byte with these bytes.
    static const QByteArray bytes = tiffOf(512, 400);
    return bytes;
}

// A reply with every member the page reads, and the four pictures on the
// loopback server.
QJsonObject moonReply(const LoopbackServer &server)
{
    // These values produce ExpectedObject and ExpectedCredits. The age 27.456 becomes "27.5 days",
    // phase 3.04 becomes "3.0%", diameter 1861.7 becomes "1862", distance 385123.4 becomes
    // "385,123", posangle 355.96 becomes "356.0°", and the time text is copied unchanged.
    QJsonObject reply{
        {"time", "06 Jul 2024 05:00 UT"}, {"phase", 3.04},         {"obscuration", 0.0},   {"age", 27.456},
        {"diameter", 1861.7},           {"distance", 385123.4},    {"j2000_ra", 6.512},    {"j2000_dec", 23.71},
        {"subsolar_lon", -81.5},        {"subsolar_lat", 1.2},     {"subearth_lon", 5.3},  {"subearth_lat", -6.4},
        {"posangle", 355.96},           {"filename", "moon.1234.jpg"},
    };
    // The picture URLs point back to the same server, so fetching the picture is also a loopback
    // request.
    reply["image"] = QJsonObject{{"url", server.url("/moon/image.jpg")}, {"width", 730}};
    reply["image_highres"] = QJsonObject{{"url", server.url("/moon/image_highres.tif")}};
    reply["su_image"] = QJsonObject{{"url", server.url("/moon/su_image.jpg")}};
    reply["su_image_highres"] = QJsonObject{{"url", server.url("/moon/su_image_highres.tif")}};
    return reply;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

void serveMoon(SourcePagesFixture &f, const QJsonObject &reply)
{
    // The reply is served only at the 05:00 path. Any slot that picks another hour must also
    // register its own path.
    f.tls.setBody("/api/dialamoon/2024-07-06T05:00", json(reply));
    for (const char *name : {"/moon/image.jpg", "/moon/su_image.jpg"})
        f.tls.setBody(name, moonJpeg());
    for (const char *name : {"/moon/image_highres.tif", "/moon/su_image_highres.tif"})
        f.tls.setBody(name, moonTiff());
}

// The window after a survey picture, so that the Moon's clearing of the sky
// coordinates shows.
TForm2 &openAfterASurvey(SourcePagesFixture &f)
{
    f.tls.setBody("/current/cgi/runquery.pl", jpegOf(1800, 1800, Qt::darkRed));
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().Button1->click();
    f.tls.setBody("/current/cgi/runquery.pl", {});
    // Stops the test at once if the survey picture is missing. Without sky coordinates to begin
    // with, the later checks that the Moon clears them would prove nothing.
    if (!w.shown().CurrentImage.HasSkyCoordinates)
        qFatal("the survey picture did not arrive");
    return w;
}

// This is the point-locale form: one decimal for age and phase, the diameter rounded to a whole
// number, and a CR LF between the two lines.
const QString ExpectedObject = QStringLiteral("Moon 27.5 days (UTC 06 Jul 2024 05:00 UT)\r\nPhase 3.0%   -   Diam. 1862 ArcSec");
const QString ExpectedCredits = QStringLiteral("Distance 385,123 km\r\nPosition Angle 356.0°");

} // namespace

// The rows cover all four combinations of orientation and resolution. Each combination fixes the
// picture path, the scale and the size. Only the hour is sent, so 14:37 asks for T14:00 and 00:59
// asks for T00:00.
void TestMoonPage::pictures_data()
{
    QTest::addColumn<QDateTime>("picked");
    QTest::addColumn<bool>("northUp");
    QTest::addColumn<bool>("highResolution");
    QTest::addColumn<QString>("replyPath");
    QTest::addColumn<QString>("picturePath");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size");

    QTest::newRow("north up, 6 July 2024 05 h") << utc(2024, 7, 6, 5, 0) << true << false
                                                << "/api/dialamoon/2024-07-06T05:00" << "/moon/image.jpg" << 2.86
                                                << QSize(730, 730);
    QTest::newRow("north down, 31 December 2024 23 h")
        << utc(2024, 12, 31, 23, 0) << false << false << "/api/dialamoon/2024-12-31T23:00" << "/moon/su_image.jpg"
        << 2.86 << QSize(730, 730);
    QTest::newRow("north up, labelled, minutes not sent")
        << utc(2024, 7, 6, 14, 37) << true << true << "/api/dialamoon/2024-07-06T14:00" << "/moon/image_highres.tif"
        << 0.644 << QSize(512, 400);
    QTest::newRow("north down, labelled") << utc(2011, 1, 1, 0, 59) << false << true
                                          << "/api/dialamoon/2011-01-01T00:00" << "/moon/su_image_highres.tif"
                                          << 0.644 << QSize(512, 400);
}

void TestMoonPage::pictures()
{
    QFETCH(QDateTime, picked);
    QFETCH(bool, northUp);
    QFETCH(bool, highResolution);
    QFETCH(QString, replyPath);
    QFETCH(QString, picturePath);
    QFETCH(double, scale);
    QFETCH(QSize, size);

    SourcePagesFixture f;
    serveMoon(f, moonReply(f.tls));
    // serveMoon registers only the 05:00 reply. The row's own path is added here because it is the
    // one the page will request.
    f.tls.setBody(replyPath, json(moonReply(f.tls)));
    TForm2 &w = openAfterASurvey(f);
    SourcePages &p = *f.pages;
    // Counts the survey requests already made, so that only the two Moon requests are compared.
    const int before = f.tls.requestLines().size();
    p.moon.form().DateTimePicker1->setDateTime(picked);
    (northUp ? p.moon.form().RadioButton1 : p.moon.form().RadioButton2)->setChecked(true);
    p.moon.form().CheckBox4->setChecked(highResolution);
    p.moon.form().Button6->click();

    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.tls.requestLines().mid(before), QStringList({"GET " + replyPath + " HTTP/1.1",
                                                            "GET " + picturePath + " HTTP/1.1"}));
    QCOMPARE(w.Image1->pictureSize(), size);
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, scale);
    // The Moon picture has no sky coordinates, so they are cleared and the coordinate menu item is
    // turned off, although the survey had both.
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    QCOMPARE(w.Label2->text(), QStringLiteral("NASA SVS"));
    QCOMPARE(w.Label4->text(), ExpectedObject);
    QCOMPARE(w.Label6->text(), QString());
    QCOMPARE(w.Label8->text(), QString());
    QCOMPARE(w.Label10->text(), ExpectedCredits);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. %1x%2").arg(size.width()).arg(size.height()));
    // The scale is shown with three decimals, so 2.86 appears as "2.860".
    QCOMPARE(w.statusText(1), "Arcsec/pix. " + QString::number(scale, 'f', 3));
    // The labelled picture stays in the working directory as "tmp.tif".
    QFile tmp(f.path(QStringLiteral("tmp.tif")));
    // Only a high-resolution picture is written to tmp.tif, and its contents must be exactly the
    // TIFF that was served.
    QCOMPARE(tmp.exists(), highResolution);
    if (highResolution) {
        QVERIFY(tmp.open(QIODevice::ReadOnly));
        QCOMPARE(tmp.readAll(), moonTiff());
    }
}

void TestMoonPage::infoLines_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("phase");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("credits");

    // In de_DE the decimal mark is a comma and grouping uses a point. The last row shows a
    // distance of 1406697.0 written in exponent form, while 385123.4 is written grouped.
    QTest::newRow("point locale") << "en_US" << 3.04 << 385123.4 << ExpectedObject << ExpectedCredits;
    QTest::newRow("comma locale")
        << "de_DE" << 3.04 << 385123.4
        << "Moon 27,5 days (UTC 06 Jul 2024 05:00 UT)\r\nPhase 3,0%   -   Diam. 1862 ArcSec"
        << "Distance 385.123 km\r\nPosition Angle 356,0°";
    QTest::newRow("full Moon, far") << "en_US" << 100.0 << 1406697.0
                                    << "Moon 27.5 days (UTC 06 Jul 2024 05:00 UT)\r\nPhase 100.0%   -   Diam. 1862 ArcSec"
                                    << "Distance 1.40670E+6 km\r\nPosition Angle 356.0°";
}

void TestMoonPage::infoLines()
{
    QFETCH(QString, locale);
    QFETCH(double, phase);
    QFETCH(double, distance);
    QFETCH(QString, object);
    QFETCH(QString, credits);

    SourcePagesFixture f;
    // The page formats its numbers with the default locale, so the default is set before the
    // window opens.
    QLocale::setDefault(QLocale(locale));
    QJsonObject reply = moonReply(f.tls);
    reply["phase"] = phase;
    reply["distance"] = distance;
    serveMoon(f, reply);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // 05:12 still asks for the 05:00 reply because the minutes are never sent, and that is the
    // only reply registered.
    p.moon.form().DateTimePicker1->setDateTime(utc(2024, 7, 6, 5, 12));
    p.moon.form().Button6->click();

    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(w.Label4->text(), object);
    QCOMPARE(w.Label10->text(), credits);
}

void TestMoonPage::replyFailures_data()
{
    QTest::addColumn<QString>("edit"); // of a full reply; empty: `raw` is the reply
    QTest::addColumn<LoopbackServer::Reply>("raw");
    QTest::addColumn<bool>("northUp");
    QTest::addColumn<QStringList>("shown");

    const LoopbackServer::Reply none;
    QTest::newRow("reply without subearth_lat")
        << "drop subearth_lat" << none << true << QStringList{"error: Value 'subearth_lat' not found"};
    QTest::newRow("phase as text") << "phase as text" << none << true
                                   << QStringList{"error: Value 'phase' is not a number"};
    QTest::newRow("south-up picture missing") << "drop su_image" << none << false
                                              << QStringList{"error: Value 'su_image' not found"};
    // Only the member for the chosen orientation is read. Dropping su_image while north up is
    // chosen shows no box and still loads the picture.
    QTest::newRow("north-up picture missing is no matter") << "drop su_image" << none << true << QStringList();
    QTest::newRow("picture without url") << "image without url" << none << true
                                         << QStringList{"error: Value 'url' not found"};
    QTest::newRow("picture that is no object") << "image as text" << none << true
                                               << QStringList{"error: Value 'image' is not an object"};
    // A body that is not JSON gives a message box, and valid JSON that is not an object gives an
    // error box. A 500 status gives two boxes: the status phrase first, then the download message.
    QTest::newRow("no JSON") << "" << LoopbackServer::Reply{200, "OK", {}, "<html>Dial-a-Moon is resting</html>"}
                             << true << QStringList{"message: Error Downloading Json Data"};
    QTest::newRow("JSON but no object") << "" << LoopbackServer::Reply{200, "OK", {}, "[1, 2, 3]"} << true
                                        << QStringList{"error: The Dial-a-Moon reply is not a JSON object"};
    QTest::newRow("service error")
        << "" << LoopbackServer::Reply{500, "Internal Server Error", {}, "{}"} << true
        << QStringList{"message: Error: Internal Server Error", "message: Error Downloading Json Data"};
}

void TestMoonPage::replyFailures()
{
    QFETCH(QString, edit);
    QFETCH(LoopbackServer::Reply, raw);
    QFETCH(bool, northUp);
    QFETCH(QStringList, shown);

    SourcePagesFixture f;
    serveMoon(f, moonReply(f.tls));
    if (edit.isEmpty()) {
        // setReply replaces the whole reply, status line included, not just the body.
        f.tls.setReply("/api/dialamoon/2024-07-06T05:00", raw);
    } else {
        QJsonObject reply = moonReply(f.tls);
        if (edit.startsWith("drop "))
            reply.remove(edit.mid(5));
        else if (edit == "phase as text")
            reply["phase"] = "3.04";
        else if (edit == "image without url")
            reply["image"] = QJsonObject{{"address", f.tls.url("/moon/image.jpg")}};
        else if (edit == "image as text")
            reply["image"] = f.tls.url("/moon/image.jpg");
        f.tls.setBody("/api/dialamoon/2024-07-06T05:00", json(reply));
    }
    TForm2 &w = openAfterASurvey(f);
    SourcePages &p = *f.pages;
    const QStringList before = windowState(w);
    const int requestsBefore = f.tls.requestLines().size();
    p.moon.form().RadioButton2->setChecked(!northUp);
    p.moon.form().Button6->click();

    QCOMPARE(f.scripted.shown, shown);
    // With no box, the north-up 730×730 JPEG must have loaded.
    if (shown.isEmpty()) {
        QCOMPARE(w.Image1->pictureSize(), QSize(730, 730));
        return;
    }
    // Nothing changes, and no picture is asked for.
    QCOMPARE(f.tls.requestLines().mid(requestsBefore),
             QStringList{QStringLiteral("GET /api/dialamoon/2024-07-06T05:00 HTTP/1.1")});
    QCOMPARE(windowState(w), before);
}

void TestMoonPage::unreachableServerShowsTwoBoxes()
{
    SourcePagesFixture f;
    TForm2 &w = openAfterASurvey(f);
    SourcePages &p = *f.pages;
    const QStringList before = windowState(w);
    Settings hosts = settings();
    // The host is changed after the window opens, so this relies on the page reading the setting
    // when the button is clicked. closedPort gives a port where nothing listens.
    hosts.dialAMoon = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    installSettings(hosts);
    p.moon.form().Button6->click();

    QCOMPARE(f.scripted.shown.size(), 2);
    QVERIFY2(f.scripted.shown[0].startsWith("message: Error downloading : "), qPrintable(f.scripted.shown[0]));
    // The download message must carry a reason after its fixed prefix.
    QVERIFY(f.scripted.shown[0].size() > QString("message: Error downloading : ").size());
    QCOMPARE(f.scripted.shown[1], QStringLiteral("message: Error Downloading Json Data"));
    QCOMPARE(windowState(w), before);
}

void TestMoonPage::pictureFailures_data()
{
    QTest::addColumn<bool>("highResolution");
    QTest::addColumn<LoopbackServer::Reply>("reply");
    QTest::addColumn<QStringList>("shown");

    // These failures come after a good reply. A normal picture gives one box from the loader. A
    // high-resolution picture is first saved to tmp.tif, so a 404 gives two boxes, and JPEG bytes
    // saved as tmp.tif give an error that names the file. Only the prefixes are fixed, because the
    // loader's reason text can vary.
    const LoopbackServer::Reply missing{404, "Not Found", {}, "gone"};
    QTest::newRow("picture not found") << false << missing << QStringList{"message: Error: Not Found"};
    QTest::newRow("picture is an error page")
        << false << LoopbackServer::Reply{200, "OK", {}, "<html>oops</html>"}
        << QStringList{"message: Error loading image: "};
    QTest::newRow("picture cut short with status 200")
        << false << LoopbackServer::Reply{200, "OK", {}, moonJpeg().left(moonJpeg().size() / 3)}
        << QStringList{"message: Error loading image: The JPEG picture is cut short"};
    QTest::newRow("labelled picture not found")
        << true << missing
        << QStringList{"message: Error: Not Found", "message: Error downloading image from server"};
    QTest::newRow("tmp.tif that is no TIFF") << true << LoopbackServer::Reply{200, "OK", {}, moonJpeg()}
                                             << QStringList{"error: Error loading image tmp.tif: "};
}

void TestMoonPage::pictureFailures()
{
    QFETCH(bool, highResolution);
    QFETCH(LoopbackServer::Reply, reply);
    QFETCH(QStringList, shown);

    SourcePagesFixture f;
    serveMoon(f, moonReply(f.tls));
    // Both north-up pictures get the failing reply, while the south-up ones stay good. The
    // orientation is left as the page opens, so the failure is only seen if the page starts north
    // up.
    f.tls.setReply("/moon/image.jpg", reply);
    f.tls.setReply("/moon/image_highres.tif", reply);
    TForm2 &w = openAfterASurvey(f);
    SourcePages &p = *f.pages;
    const QStringList before = windowState(w);
    p.moon.form().CheckBox4->setChecked(highResolution);
    p.moon.form().Button6->click();

    // The number of boxes is compared first, so that the loop below never indexes past either
    // list.
    QCOMPARE(f.scripted.shown.size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(f.scripted.shown[i].startsWith(shown[i]), qPrintable(f.scripted.shown[i]));
    // The scale and the lines already describe the Moon; the survey picture,
    // its sky coordinates and the popup item stay.
    const double scale = highResolution ? 0.644 : 2.86;
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, scale);
    QCOMPARE(w.Label4->text(), ExpectedObject);
    QCOMPARE(w.Label10->text(), ExpectedCredits);
    const QStringList after = windowState(w);
    // windowState puts the five labels first, so entry 5 is the scale line, entry 6 the picture
    // line and entry 7 the first status text.
    QCOMPARE(after[5], "scale " + QString::number(scale) + ", centre 83.625 22.017, sky 1, popup 1");
    QCOMPARE(after[6], before[6]);
    QCOMPARE(after[7], before[7]);
}

// The page creates widgets, so a full QApplication is needed instead of a non-GUI one.
QTEST_MAIN(TestMoonPage)
#include "tst_moonpage.moc"
