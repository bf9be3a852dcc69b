// View, overlay and pointer geometry of the image window, as worked examples.

#include "overlaygeometry.h"
#include "skyposition.h"
#include "statustexts.h"
#include "viewgeometry.h"

#include <QtTest>

using namespace viewgeometry;

// Worked examples of the image window's geometry, mostly in a 738 x 742 box: fitting and shaping
// the view, wheel zoom and its limits, recentring, the camera frame and its texts, and the
// pointer's flat sky mapping. initTestCase sets an English default locale, so number texts use a
// point unless a locale is passed.
class TestViewGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void fitAndShape_data();
    void fitAndShape();
    void wheel_data();
    void wheel();
    void zoomRoundTripAndLimits();
    void centreImage_data();
    void centreImage();
    void frame_data();
    void frame();
    void frameWithoutScaleOrPixels();
    void fovPanel_data();
    void fovPanel();
    void pointer_data();
    void pointer();
    void pointerAtPole();
};

void TestViewGeometry::fitAndShape_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shaped");

    // fitImage gives a 738 square here. A square picture keeps it and sits (742 - 738) / 2 = 2
    // down.
    QTest::newRow("square picture fills the width, top centred") << QSize(738, 742) << QSize(1800, 1800)
                                                                 << QRect(0, 2, 738, 738);
    // 738 × 768 / 1024 = 553.5, shown as 554, and (742 - 554) / 2 = 94.
    QTest::newRow("4:3 picture") << QSize(738, 742) << QSize(1024, 768) << QRect(0, 94, 738, 554);
    // 742 × 768 / 1024 = 556.5, shown as 556, and (738 - 556) / 2 = 91.
    QTest::newRow("tall picture, left centred") << QSize(738, 742) << QSize(768, 1024) << QRect(91, 0, 556, 742);
    // The shorter side is 600, and (900 - 600) / 2 = 150.
    QTest::newRow("wide box: square fits the height") << QSize(900, 600) << QSize(500, 500)
                                                      << QRect(150, 0, 600, 600);
    QTest::newRow("no pixels: the view stays") << QSize(738, 742) << QSize(0, 100) << QRect(0, 0, 738, 738);
}

void TestViewGeometry::fitAndShape()
{
    QFETCH(QSize, box);
    QFETCH(QSize, picture);
    QFETCH(QRect, shaped);
    const QRect fitted = fitImage(box);
    QCOMPARE(fitted.topLeft(), QPoint(0, 0));
    QCOMPARE(fitted.width(), fitted.height());
    // The fitted view is a square of the box's shorter side, placed at the origin.
    QCOMPARE(fitted.width(), qMin(box.width(), box.height()));
    QCOMPARE(shapeToPicture(fitted, picture, box), shaped);
}

void TestViewGeometry::wheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<QRect>("view");
    QTest::addColumn<QRect>("overlay");
    QTest::addColumn<QRect>("zoomedView");
    QTest::addColumn<QPoint>("overlayTopLeft");

    const QRect overlay(184, 248, 369, 246);
    // The view and the overlay both scale by 1.2 about the box middle (369, 371). The view's left
    // is 369 - 369 × 1.2 = -73.8, shown as -74, and its width is 885.6, shown as 886. The
    // overlay's left is 369 - 185 × 1.2 = 147 = 184 - 37.
    QTest::newRow("in from the fitted view") << 120 << QRect(0, 2, 738, 738) << overlay << QRect(-74, -72, 886, 886)
                                             << QPoint(184 - 37, 248 - 25);
    // Dividing by 1.2 returns the view to 738 at (0, 2). The overlay's left becomes 369 - 185 /
    // 1.2 ≈ 214.8, shown as 215.
    QTest::newRow("out back to the fitted view")
        << -120 << QRect(-74, -72, 886, 886) << overlay << QRect(0, 2, 738, 738) << QPoint(184 + 31, 248 + 20);
    // A zero delta counts as zooming out: 738 / 1.2 = 615, and 369 - 369 / 1.2 = 61.5, shown as
    // 62. The empty overlay keeps its top-left.
    QTest::newRow("zero delta zooms out") << 0 << QRect(0, 2, 738, 738) << QRect(10, 10, 0, 0)
                                          << QRect(62, 64, 615, 615) << QPoint(10, 10);
    // Only the sign of the delta matters. A step that starts under the limit is taken in full:
    // 7999 × 1.2 ≈ 9599.
    QTest::newRow("in from 7999 ends past the limit") << 1 << QRect(0, 0, 7999, 7999) << QRect()
                                                      << QRect(-74, -74, 9599, 9599) << QPoint(0, 0);
    // 401 / 1.2 ≈ 334, well under the 400 that would stop a further step.
    QTest::newRow("out from 401 ends past the limit") << -1 << QRect(0, 0, 401, 401) << QRect()
                                                      << QRect(62, 62, 334, 334) << QPoint(0, 0);
}

void TestViewGeometry::wheel()
{
    QFETCH(int, delta);
    QFETCH(QRect, view);
    QFETCH(QRect, overlay);
    QFETCH(QRect, zoomedView);
    QFETCH(QPoint, overlayTopLeft);
    const ZoomStep step = wheelZoom(delta, view, QSize(738, 742), overlay);
    QVERIFY(step.changed);
    QCOMPARE(step.view, zoomedView);
    QCOMPARE(step.overlayTopLeft, overlayTopLeft);
}

void TestViewGeometry::zoomRoundTripAndLimits()
{
    const QSize box(738, 742);
    const QRect overlay(100, 100, 60, 40);
    // Both views are at least 8000 wide, and the second is only 10 high, so in these cases the
    // width alone stops the zoom.
    for (const QRect &stopped : {QRect(5, 5, 8000, 8000), QRect(5, 5, 9000, 10)}) {
        const ZoomStep step = zoomIn(stopped, box, overlay);
        QVERIFY(!step.changed);
        QCOMPARE(step.view, stopped);
        // A step that changes nothing leaves the overlay where it was.
        QCOMPARE(step.overlayTopLeft, overlay.topLeft());
    }
    // Likewise at most 400 wide stops zooming out, even for a view 5000 high.
    for (const QRect &stopped : {QRect(5, 5, 400, 400), QRect(5, 5, 12, 5000)}) {
        const ZoomStep step = zoomOut(stopped, box, overlay);
        QVERIFY(!step.changed);
        QCOMPARE(step.view, stopped);
    }

    // Wheeling in to the limit and back keeps the middle of the box on the
    // same picture point, within the rounding drift of the steps.
    QRect view = shapeToPicture(fitImage(box), QSize(1800, 1800), box);
    int steps = 0;
    // Each changed step counts once. From 738, fourteen steps of 1.2 reach 9478; 738 × 1.2^14
    // would be about 9475, and the rest is rounding per step.
    for (ZoomStep s = zoomIn(view, box, overlay); s.changed; s = zoomIn(view, box, overlay), ++steps)
        view = s.view;
    QCOMPARE(steps, 14);
    QCOMPARE(view.width(), 9478);
    for (ZoomStep s = zoomOut(view, box, overlay); s.changed; s = zoomOut(view, box, overlay))
        view = s.view;
    // Zooming out stops at the first width of 400 or less; the last step from just above 400 lands
    // above 330.
    QVERIFY(view.width() <= 400 && view.width() > 330);
    // The box middle (369, 371) must still lie halfway across the view after the round trip.
    const QPointF middleFraction((369 - view.left()) / double(view.width()), (371 - view.top()) / double(view.height()));
    QVERIFY(qAbs(middleFraction.x() - 0.5) < 0.01);
    QVERIFY(qAbs(middleFraction.y() - 0.5) < 0.01);
}

void TestViewGeometry::centreImage_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("topLeft");

    QTest::newRow("even box, pointer at half + (41, 5): no move") << QSize(738, 742) << QPoint(410, 376)
                                                                  << QPoint(-74, -72);
    QTest::newRow("pointer at the box's corner") << QSize(738, 742) << QPoint(0, 0) << QPoint(-74 + 410, -72 + 376);
    QTest::newRow("odd box rounds halves to even") << QSize(739, 743) << QPoint(410, 376) << QPoint(-74, -72);
    QTest::newRow("odd box, other parity") << QSize(741, 745) << QPoint(410, 376) << QPoint(-72, -70);
}

void TestViewGeometry::centreImage()
{
    QFETCH(QSize, box);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, topLeft);
    // Every row starts from the same zoomed 886 view at (-74, -72); only the box and the pointer
    // change.
    QCOMPARE(centreImageAt(QRect(-74, -72, 886, 886), box, pointer), topLeft);
}

void TestViewGeometry::frame_data()
{
    QTest::addColumn<double>("fovX");
    QTest::addColumn<double>("fovY");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QSize>("displayed");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("centred");
    QTest::addColumn<QString>("sizeText");

    // A picture of 1800 x 1800 pixels at 2 arc-seconds per pixel in a 738 x 742 box.
    QTest::newRow("30x20 fitted") << 30.0 << 20.0 << false << QSize(738, 738) << QSize(369, 246) << QPoint(184, 248)
                                  << "30.0x20.0 (')";
    // Rotation swaps the sides to 20 x 30. With 1800 pixels at 2 arc-seconds per pixel the picture
    // spans 60 arc-minutes, so the frame is 738 × 20 / 60 = 246 by 369. It sits at (738 - 246) / 2
    // = 246 and (742 - 369) / 2 = 186.5, shown as 186.
    QTest::newRow("30x20 rotated") << 30.0 << 20.0 << true << QSize(738, 738) << QSize(246, 369) << QPoint(246, 186)
                                   << "20.0x30.0 (')";
    // At 1476 displayed pixels, 30 arc-minutes is 738 wide, which fills the box width, so the left
    // is 0.
    QTest::newRow("zoomed twice as large doubles the frame")
        << 30.0 << 20.0 << false << QSize(1476, 1476) << QSize(738, 492) << QPoint(0, 125) << "30.0x20.0 (')";
    // 738 × 399.9 / 60 ≈ 4918.8, shown as 4919, which is far larger than the box, so the top-left
    // is negative. The sides here add up to 599.9 arc-minutes, and in the next row to 600.
    QTest::newRow("just below 600 arc-minutes") << 399.9 << 200.0 << false << QSize(738, 738) << QSize(4919, 2460)
                                                << QPoint(-2090, -859) << "399.9x200.0 (')";
    // 400 / 60 ≈ 6.67 and 200 / 60 ≈ 3.33 degrees.
    QTest::newRow("600 arc-minutes: degrees") << 400.0 << 200.0 << false << QSize(738, 738) << QSize(4920, 2460)
                                              << QPoint(-2091, -859) << QString::fromUtf8("6.67x3.33 (°)");
}

void TestViewGeometry::frame()
{
    QFETCH(double, fovX);
    QFETCH(double, fovY);
    QFETCH(bool, rotated);
    QFETCH(QSize, displayed);
    QFETCH(QSize, frame);
    QFETCH(QPoint, centred);
    QFETCH(QString, sizeText);

    const auto sides = overlaygeometry::frameSides(CameraOpticsData{fovX, fovY}, rotated);
    const auto size = overlaygeometry::frameSize(sides, 2.0, QSize(1800, 1800), displayed);
    QVERIFY(size);
    QCOMPARE(*size, frame);
    QCOMPARE(overlaygeometry::centredFrame(QSize(738, 742), size), centred);
    QCOMPARE(overlaygeometry::frameSizeText(sides), sizeText);
    // The same text with a German locale differs only in its decimal comma.
    QCOMPARE(overlaygeometry::frameSizeText(sides, QLocale(QLocale::German)),
             QString(sizeText).replace(QLatin1Char('.'), QLatin1Char(',')));
}

void TestViewGeometry::frameWithoutScaleOrPixels()
{
    const overlaygeometry::FrameSides sides{30, 20};
    // A zero scale, a zero picture width and a zero displayed height each give no frame.
    QVERIFY(!overlaygeometry::frameSize(sides, 0, QSize(1800, 1800), QSize(738, 738)));
    QVERIFY(!overlaygeometry::frameSize(sides, 2, QSize(0, 1800), QSize(738, 738)));
    QVERIFY(!overlaygeometry::frameSize(sides, 2, QSize(1800, 1800), QSize(738, 0)));
    // With no frame size, the centring point is the box middle (369, 371).
    QCOMPARE(overlaygeometry::centredFrame(QSize(738, 742), std::nullopt), QPoint(369, 371));
    // a field far wider than any screen stays a whole number of pixels
    const auto huge = overlaygeometry::frameSize({1e12, 1}, 1e-9, QSize(1, 1), QSize(9600, 9600));
    // The width is checked to be exactly 1,000,000 pixels.
    QVERIFY(huge && huge->width() == 1000000);
    // The scale text keeps three decimals: 1.23456 becomes 1.235, and 0.0005 becomes 0.000.
    QCOMPARE(overlaygeometry::scalePanelText(0.0005), QStringLiteral("Arcsec/pix. 0.000"));
    QCOMPARE(overlaygeometry::scalePanelText(1.23456), QStringLiteral("Arcsec/pix. 1.235"));
}

void TestViewGeometry::fovPanel_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<QString>("text");

    // Each width and height pair adds up to a boundary value, here 20.25, then 20, 1.5 and 0.1
    // degrees. 8.25 must come out as 8.2.
    QTest::newRow("above 20: one decimal, halves to even") << 12.0 << 8.25 << QString::fromUtf8("Image FOV (°): 12.0x8.2");
    QTest::newRow("exactly 20: two decimals") << 10.0 << 10.0 << QString::fromUtf8("Image FOV (°): 10.00x10.00");
    QTest::newRow("1800 px at 2\"/px") << 1.0 << 1.0 << QString::fromUtf8("Image FOV (°): 1.00x1.00");
    QTest::newRow("exactly 1.5: arc-minutes") << 1.0 << 0.5 << QStringLiteral("Image FOV ('): 60.0x30.0");
    // 1024 arc-seconds ≈ 17.07 arc-minutes and 768 arc-seconds = 12.8 arc-minutes.
    QTest::newRow("placeholder 1024x768 at 1\"/px") << 1024 / 3600.0 << 768 / 3600.0
                                                    << QStringLiteral("Image FOV ('): 17.1x12.8");
    // 0.05 degree is 180 arc-seconds.
    QTest::newRow("exactly 0.1: arc-seconds") << 0.05 << 0.05 << QStringLiteral("Image FOV (\"): 180.0x180.0");
    QTest::newRow("no picture") << 0.0 << 0.0 << QStringLiteral("Image FOV (\"): 0.0x0.0");
}

void TestViewGeometry::fovPanel()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(QString, text);
    QCOMPARE(statustexts::pictureFovText(w, h), text);
    QCOMPARE(statustexts::resolutionText(1024, 768), QStringLiteral("Image Resol. 1024x768"));
}

void TestViewGeometry::pointer_data()
{
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<double>("expectedRa");
    QTest::addColumn<double>("expectedDec");
    QTest::addColumn<QString>("text");

    // 1 x 1 degree shown at 738 x 738.
    QTest::newRow("centre") << 83.625 << 22.017 << QPointF(369, 369) << 83.625 << 22.017
                            << "Pointer RA/Dec. 5.575 / +22.017 738";
    // 369 pixels is half a degree. Divided by cos 22.017 ≈ 0.92707, that gives an RA offset of
    // 0.5393, so 83.625 + 0.5393 = 84.1643, and 84.1643 / 15 ≈ 5.611 h.
    QTest::newRow("top-left: east is left") << 83.625 << 22.017 << QPointF(0, 0) << 84.1643 << 22.517
                                            << "Pointer RA/Dec. 5.611 / +22.517 738";
    QTest::newRow("bottom-right") << 83.625 << 22.017 << QPointF(738, 738) << 83.0857 << 21.517
                                  << "Pointer RA/Dec. 5.539 / +21.517 738";
    // 89.8 + 0.5 = 90.3 is reflected to 89.7, and here the right ascension stays at 10.
    QTest::newRow("beyond the north pole folds back") << 10.0 << 89.8 << QPointF(369, 0) << 10.0 << 89.7
                                                      << "Pointer RA/Dec. 0.667 / +89.700 738";
    QTest::newRow("beyond the south pole folds back") << 10.0 << -89.8 << QPointF(369, 738) << 10.0 << -89.7
                                                      << "Pointer RA/Dec. 0.667 / -89.700 738";
    // 0.1 - 0.5 = -0.4 wraps to 359.6, and 359.6 / 15 ≈ 23.973 h.
    QTest::newRow("west of RA 0 wraps") << 0.1 << 0.0 << QPointF(738, 369) << 359.6 << 0.0
                                        << "Pointer RA/Dec. 23.973 / +0.000 738";
    QTest::newRow("east of RA 360 wraps") << 359.9 << 0.0 << QPointF(0, 369) << 0.4 << 0.0
                                          << "Pointer RA/Dec. 0.027 / +0.000 738";
    QTest::newRow("negative declination") << 0.0 << -0.25 << QPointF(369, 369) << 0.0 << -0.25
                                          << "Pointer RA/Dec. 0.000 / -0.250 738";
}

void TestViewGeometry::pointer()
{
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(QPointF, pointer);
    QFETCH(double, expectedRa);
    QFETCH(double, expectedDec);
    QFETCH(QString, text);

    CurrentImageData image;
    image.HasSkyCoordinates = true;
    image.CentreRaDeg = ra;
    image.CentreDecDeg = dec;
    image.FovWidthDeg = image.FovHeightDeg = 1.0;
    const auto sky = skyposition::pointerSky(image, QSize(738, 738), pointer);
    QVERIFY(sky);
    QVERIFY2(qAbs(sky->raDeg - expectedRa) < 1e-4, qPrintable(QString::number(sky->raDeg, 'f', 6)));
    // The expected right ascensions are rounded to four decimals, hence the looser 1e-4 there,
    // while declination is held to 1e-9.
    QVERIFY2(qAbs(sky->decDeg - expectedDec) < 1e-9, qPrintable(QString::number(sky->decDeg, 'f', 6)));
    QCOMPARE(skyposition::pointerText(*sky, 738), text);

    image.HasSkyCoordinates = false;
    QVERIFY(!skyposition::pointerSky(image, QSize(738, 738), pointer));
}

void TestViewGeometry::pointerAtPole()
{
    CurrentImageData image;
    image.HasSkyCoordinates = true;
    image.CentreRaDeg = 150;
    image.FovWidthDeg = image.FovHeightDeg = 2.0;
    // The last value puts the cosine of the declination near zero, where a sideways offset grows
    // without bound.
    for (double pole : {90.0, -90.0, 89.9999999999}) {
        image.CentreDecDeg = pole;
        for (const QPointF p : {QPointF(0, 0), QPointF(738, 369), QPointF(100, 700)}) {
            const auto sky = skyposition::pointerSky(image, QSize(738, 738), p);
            QVERIFY(sky);
            QVERIFY(sky->raDeg >= 0 && sky->raDeg <= 360);
            QVERIFY(qAbs(sky->decDeg) <= 90);
        }
    }
    image.CentreDecDeg = 90;
    // At exactly 90, a pointer straight left of the middle reads the centre's 150 unchanged.
    QCOMPARE(skyposition::pointerSky(image, QSize(738, 738), QPointF(0, 369))->raDeg, 150.0);
    // close to the pole the offset spans many turns and still lands in range
    image.CentreDecDeg = 89.99999;
    const auto near = skyposition::pointerSky(image, QSize(738, 738), QPointF(0, 369));
    QVERIFY(near && near->raDeg >= 0 && near->raDeg <= 360);
    // A zero-width control gives no position.
    QVERIFY(!skyposition::pointerSky(image, QSize(0, 738), QPointF(0, 0)));
}

QTEST_GUILESS_MAIN(TestViewGeometry)
#include "tst_viewgeometry.moc"
