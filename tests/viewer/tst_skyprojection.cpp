// The gnomonic projection of survey pictures against wcslib, and the
// sexagesimal texts of sky positions.

#include "mirroredmapping.h"
#include "sexagesimal.h"
#include "skyposition.h"
#include "skyprojection.h"
#include "wcsreference.h"

#include <QtTest>

// Compares TanProjection with wcslib through WcsReference, then checks the sexagesimal texts and
// their parsers. Because initTestCase sets a German default locale, any text built from the
// default locale would show commas and fail.
class TestSkyProjection : public QObject
{
    Q_OBJECT

private slots:
    // A comma locale: the texts must keep their point.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void againstWcslib_data();
    void againstWcslib();
    void tangentPointIsThePictureCentre();
    void beyondTheHorizonHasNoPixel();
    void poleAsTangentPoint();
    void forImageNeedsSkyCoordinatesScaleAndPixels();
    void displayedAndPicturePoints();
    void eastIsClockwiseOnlyOnAMirroredPicture();

    void raText_data();
    void raText();
    void decText_data();
    void decText();
    void angles_data();
    void angles();
    void textsReadBack();
    void malformedTextsAreRefused_data();
    void malformedTextsAreRefused();
};

// Centres on the equator, at 45, at 89.9 and -89.9 and on a pole, at right
// ascension 0 and a few seconds short of 24 h; pictures of 0.1, 1 and 10
// degrees (1800 pixels, as the surveys deliver, and one oblong picture).
void TestSkyProjection::againstWcslib_data()
{
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::addColumn<double>("fieldDeg");
    QTest::addColumn<QSize>("picture");

    struct Centre
    {
        const char *name;
        double ra;
        double dec;
    };
    // The centres probe the right ascension wrap just below 360 and declinations close to and on
    // both poles, where north loses its direction on the tangent plane.
    const Centre centres[] = {
        {"ra 0 dec 0", 0, 0},
        {"M42-ish dec 45", 83.625, 45},
        {"near 24 h dec 45", 359.9958, 45},
        {"near 24 h dec 0", 359.99, 0},
        {"dec 89.9", 180, 89.9},
        {"ra 0 dec -89.9", 0, -89.9},
        {"near 24 h dec -89.9", 359.9958, -89.9},
        {"north pole", 10, 90},
        {"south pole", 200, -90},
    };
    // Nine centres times three fields give 27 square rows; with the oblong one there are 28.
    for (const Centre &c : centres)
        for (double field : {0.1, 1.0, 10.0})
            QTest::addRow("%s, %g deg", c.name, field) << c.ra << c.dec << field << QSize(1800, 1800);
    QTest::newRow("oblong 1024 x 700 sky map, 25 deg") << 187.5 << -30.25 << 25.0 << QSize(1024, 700);
}

void TestSkyProjection::againstWcslib()
{
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(double, fieldDeg);
    QFETCH(QSize, picture);
    // Arc-seconds per pixel come from the width. For 1 degree over 1800 pixels that is 3600 / 1800
    // = 2. The oblong row gives 25 × 3600 / 1024 ≈ 87.9, and its height uses the same scale.
    const double scale = fieldDeg * 3600 / picture.width();
    const TanProjection tan({ra, dec}, scale, QSizeF(picture));
    WcsReference wcs(ra, dec, scale, QSizeF(picture));

    const double w = picture.width();
    const double h = picture.height();
    // Corners of the picture, the middles of its edges, the centres of its
    // corner pixels, and points in between.
    const QPointF points[] = {{0, 0},         {w, 0},          {w, h},           {0, h},
                              {w / 2, 0},     {w, h / 2},      {w / 2, h},       {0, h / 2},
                              {0.5, 0.5},     {w - 0.5, h - 0.5}, {w / 3, h / 7}, {w * 0.8, h * 0.35}};
    // Each point is checked three ways: forward against wcslib, back to its pixel, and in its
    // north angle.
    for (const QPointF &p : points) {
        const auto [wRa, wDec] = wcs.sky(p);
        const std::optional<skyposition::SkyPoint> ours = tan.pixelToSky(p);
        QVERIFY(ours);
        // Right ascension must land in [0, 360) even for the 359.9958 centres, where points to the
        // east cross 0.
        QVERIFY2(ours->raDeg >= 0 && ours->raDeg < 360, qPrintable(QString::number(ours->raDeg)));
        const double apart = separationArcsec(ours->raDeg, ours->decDeg, wRa, wDec);
        // 0.1 arc-second is a twentieth of a pixel at 2 arc-seconds per pixel.
        QVERIFY2(apart < 0.1, qPrintable(QStringLiteral("(%1, %2): %3 arcsec from wcslib")
                                             .arg(p.x()).arg(p.y()).arg(apart)));

        // And back: wcslib's sky position of the point lands on the point.
        const std::optional<QPointF> pixel = tan.skyToPixel({wRa, wDec});
        QVERIFY(pixel);
        // Multiplying the pixel miss by the scale turns it into arc-seconds, so the round trip has
        // the same 0.1 arc-second bound.
        const double offPixels = std::hypot(pixel->x() - p.x(), pixel->y() - p.y());
        QVERIFY2(offPixels * scale < 0.1, qPrintable(QStringLiteral("(%1, %2) came back at (%3, %4)")
                                                         .arg(p.x()).arg(p.y()).arg(pixel->x()).arg(pixel->y())));

        // North as wcslib's own steps show it, except on the pole itself.
        if (std::abs(wDec) < 89.99999) {
            const std::optional<double> north = tan.northAngleDeg(p);
            QVERIFY(north);
            QVERIFY2(angleApart(*north, wcs.northAngle(p)) < 1e-4,
                     qPrintable(QStringLiteral("north at (%1, %2): %3, wcslib %4")
                                    .arg(p.x()).arg(p.y()).arg(*north).arg(wcs.northAngle(p))));
        }
    }
}

void TestSkyProjection::tangentPointIsThePictureCentre()
{
    const TanProjection tan({83.625, 22.017}, 2.0, QSizeF(1800, 1800));
    // For 1800 x 1800 the tangent pixel is half the size: (900, 900).
    QCOMPARE(tan.tangentPixel(), QPointF(900, 900));
    const skyposition::SkyPoint centre = *tan.pixelToSky(QPointF(900, 900));
    QCOMPARE(centre.raDeg, 83.625);
    QCOMPARE(centre.decDeg, 22.017);
    // At the tangent point north points straight up, so the angle is exactly 0.
    QCOMPARE(*tan.northAngleDeg(QPointF(900, 900)), 0.0);
    // East is to the left, north up: a pixel left of the centre has the
    // larger right ascension, one above the larger declination.
    QVERIFY(tan.pixelToSky(QPointF(800, 900))->raDeg > 83.625);
    QVERIFY(tan.pixelToSky(QPointF(900, 800))->decDeg > 22.017);
    // North leans towards the pole: left of the centre it turns clockwise.
    QVERIFY(*tan.northAngleDeg(QPointF(0, 900)) < 0);
    QVERIFY(!tan.isApproximate());
    // A projection built with Accuracy::Approximate reports it; the one above, built without the
    // argument, does not.
    QVERIFY(TanProjection({0, 0}, 1, QSizeF(10, 10), TanProjection::Accuracy::Approximate).isApproximate());
}

void TestSkyProjection::beyondTheHorizonHasNoPixel()
{
    const TanProjection tan({83.625, 22.017}, 2.0, QSizeF(1800, 1800));
    // A point 90 degrees or more from the tangent point has no place on the plane, so skyToPixel
    // gives nothing rather than a mirrored pixel.
    QVERIFY(!tan.skyToPixel({83.625 + 180, -22.017}));      // the opposite point
    QVERIFY(!tan.skyToPixel({83.625, 22.017 - 90}));        // exactly 90 degrees off
    QVERIFY(!tan.skyToPixel({83.625 + 95, 0}));             // beyond
    // At 80 degrees off, the point lies far outside the 1800-pixel picture yet still gets a pixel,
    // so skyToPixel does not clip to the picture.
    QVERIFY(tan.skyToPixel({83.625, 22.017 - 80}));         // far but on this side
}

void TestSkyProjection::poleAsTangentPoint()
{
    // On the pole every direction is south; north has no direction there.
    const TanProjection tan({10, 90}, 2.0, QSizeF(1800, 1800));
    QVERIFY(!tan.northAngleDeg(QPointF(900, 900)));
    QCOMPARE(tan.pixelToSky(QPointF(900, 900))->decDeg, 90.0);
    // On the pole itself the centre's hour circle runs up the picture, its
    // opposite down (FITS's default there); just off it, the other way.
    QCOMPARE(tan.pixelToSky(QPointF(900, 800))->raDeg, 10.0);
    // 100 pixels below the centre reads the centre's right ascension plus 180.
    QCOMPARE(tan.pixelToSky(QPointF(900, 1000))->raDeg, 190.0);
    const TanProjection offPole({10, 89.999}, 2.0, QSizeF(1800, 1800));
    // The centre is 0.001 degree below the pole. 100 pixels is 200 arc-seconds, about 0.056
    // degree, so a step down stays on RA 10 while a step up crosses the pole onto 190. qRound
    // absorbs the small offset from exactly 10 and 190.
    QCOMPARE(qRound(offPole.pixelToSky(QPointF(900, 1000))->raDeg), 10);
    QCOMPARE(qRound(offPole.pixelToSky(QPointF(900, 800))->raDeg), 190);
    // Away from the pole, north points at it.
    QCOMPARE(*tan.northAngleDeg(QPointF(900, 1000)), 0.0);
    // Above the pole's centre, north points back down the picture, at 180 or -180, hence the
    // absolute value.
    QCOMPARE(std::abs(*tan.northAngleDeg(QPointF(900, 800))), 180.0);
}

void TestSkyProjection::forImageNeedsSkyCoordinatesScaleAndPixels()
{
    CurrentImageData image;
    image.ScaleArcsecPerPixel = 2;
    image.CentreRaDeg = 83.625;
    image.CentreDecDeg = 22.017;
    image.PixelWidth = 1800;
    image.PixelHeight = 1200;
    // Without HasSkyCoordinates no projection is made, even with scale, centre and size set.
    QVERIFY(!TanProjection::forImage(image));
    image.HasSkyCoordinates = true;
    const std::optional<TanProjection> tan = TanProjection::forImage(image);
    QVERIFY(tan);
    // The tangent pixel is half of 1800 x 1200.
    QCOMPARE(tan->tangentPixel(), QPointF(900, 600));
    image.ScaleArcsecPerPixel = 0;
    // A zero scale is refused, and so is a zero height further down.
    QVERIFY(!TanProjection::forImage(image));
    image.ScaleArcsecPerPixel = 2;
    image.PixelHeight = 0;
    QVERIFY(!TanProjection::forImage(image));
}

void TestSkyProjection::displayedAndPicturePoints()
{
    // 1800 x 1800 shown at 738 x 738: the control's middle is the picture's.
    QCOMPARE(displayedToPicture(QPointF(369, 369), QSize(1800, 1800), QSize(738, 738)), QPointF(900, 900));
    // Shown at 738 wide, the control's right edge maps to the picture's full width of 1024.
    QCOMPARE(displayedToPicture(QPointF(738, 0), QSize(1024, 768), QSize(738, 554)), QPointF(1024, 0));
    QCOMPARE(pictureToDisplayed(QPointF(900, 900), QSize(1800, 1800), QSize(738, 738)), QPointF(369, 369));
    // An empty control size gives the default point (0, 0) instead of dividing by zero.
    QCOMPARE(displayedToPicture(QPointF(5, 5), QSize(1800, 1800), QSize(0, 0)), QPointF());
    // Near the picture centre the projection and the pointer's flat mapping
    // agree: both read the same sky under the control's middle.
    CurrentImageData image;
    image.HasSkyCoordinates = true;
    image.CentreRaDeg = 83.625;
    image.CentreDecDeg = 22.017;
    image.ScaleArcsecPerPixel = 2;
    image.PixelWidth = image.PixelHeight = 1800;
    image.FovWidthDeg = image.FovHeightDeg = 1;
    const QPointF pointer(369, 369);
    const skyposition::SkyPoint flat = *skyposition::pointerSky(image, QSize(738, 738), pointer);
    const skyposition::SkyPoint exact = *projectedPointerSky(image, QSize(738, 738), pointer);
    // The control's middle maps to the tangent point, where both mappings give the centre exactly.
    QCOMPARE(exact.raDeg, flat.raDeg);
    QCOMPARE(exact.decDeg, flat.decDeg);
    // At the picture's corner they part: the flat mapping's right ascension
    // keeps the centre's cosine; the projection agrees with wcslib.
    WcsReference wcs(83.625, 22.017, 2, QSizeF(1800, 1800));
    const auto [wRa, wDec] = wcs.sky(QPointF(0, 0));
    const skyposition::SkyPoint corner = *projectedPointerSky(image, QSize(738, 738), QPointF(0, 0));
    QVERIFY(separationArcsec(corner.raDeg, corner.decDeg, wRa, wDec) < 0.1);
    const skyposition::SkyPoint flatCorner = *skyposition::pointerSky(image, QSize(738, 738), QPointF(0, 0));
    // The corner is about 0.7 degree from the centre, where the flat mapping misses wcslib by more
    // than an arc-second.
    QVERIFY(separationArcsec(flatCorner.raDeg, flatCorner.decDeg, wRa, wDec) > 1);
    // A zero-width control gives no position, and so does a picture without sky coordinates.
    QVERIFY(!projectedPointerSky(image, QSize(0, 738), pointer));
    image.HasSkyCoordinates = false;
    QVERIFY(!projectedPointerSky(image, QSize(738, 738), pointer));
}

void TestSkyProjection::raText_data()
{
    QTest::addColumn<double>("raDeg");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "00:00:00.0";
    // 83.625 / 15 = 5.575 h = 5 h 34 min 30 s.
    QTest::newRow("5.575 h") << 83.625 << "05:34:30.0";
    QTest::newRow("59.96 s carries to the next minute and hour")
        << (1 * 3600 + 59 * 60 + 59.96) / 3600 * 15 << "02:00:00.0";
    QTest::newRow("59.94 s stays") << (1 * 3600 + 59 * 60 + 59.94) / 3600 * 15 << "01:59:59.9";
    // The carry reaches 24 h, which must wrap to 00.
    QTest::newRow("23:59:59.96 wraps to 0 h") << (23 * 3600 + 59 * 60 + 59.96) / 3600 * 15 << "00:00:00.0";
    QTest::newRow("360 is 0 h") << 360.0 << "00:00:00.0";
    QTest::newRow("negative turns round") << -15.0 << "23:00:00.0";
    QTest::newRow("more than a turn") << 375.0 << "01:00:00.0";
    // 0.05 s sits halfway between 0.0 and 0.1 and must come out as 0.0.
    QTest::newRow("a twentieth of a second rounds to even") << 0.05 / 3600 * 15 << "00:00:00.0";
}

void TestSkyProjection::raText()
{
    QFETCH(double, raDeg);
    QFETCH(QString, text);
    QCOMPARE(sexagesimal::raText(raDeg), text);
}

void TestSkyProjection::decText_data()
{
    QTest::addColumn<double>("decDeg");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero is north") << 0.0 << "+00:00:00";
    // Rounded to whole arc-seconds the value is zero, yet the text keeps the south sign.
    QTest::newRow("a hair south keeps its minus") << -0.0001 << "-00:00:00";
    // 0.017 degree × 60 = 1.02 min, and 0.02 min = 1.2 s, so the text is 22:01:01.
    QTest::newRow("22.017") << 22.017 << "+22:01:01";
    // 0.391 × 60 = 23.46 min, and 0.46 × 60 = 27.6 s, which rounds to 28.
    QTest::newRow("-5.391") << -5.391 << "-05:23:28";
    QTest::newRow("59.96 arcsec carries to a degree") << 45 + 59 / 60.0 + 59.96 / 3600 << "+46:00:00";
    QTest::newRow("the north pole") << 90.0 << "+90:00:00";
    QTest::newRow("the south pole") << -90.0 << "-90:00:00";
    // 89.99999 degrees is 89:59:59.964, which rounds to 60 s and carries to +90:00:00.
    QTest::newRow("a crumb short of the pole") << 89.99999 << "+90:00:00";
}

void TestSkyProjection::decText()
{
    QFETCH(double, decDeg);
    QFETCH(QString, text);
    QCOMPARE(sexagesimal::decText(decDeg), text);
}

void TestSkyProjection::angles_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("normalised");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << 0.0 << "0.0";
    QTest::newRow("270.5") << 270.5 << 270.5 << "270.5";
    // 359.96 rounds to 360.0 at one decimal and wraps to 0.0, and normalisedAngle gives that
    // rounded value too.
    QTest::newRow("359.96 is a whole turn") << 359.96 << 0.0 << "0.0";
    QTest::newRow("359.94") << 359.94 << 359.9 << "359.9";
    QTest::newRow("negative turns round") << -30.0 << 330.0 << "330.0";
    // -0.04 turns round to 359.96, which then rounds to a whole turn.
    QTest::newRow("a hair below zero") << -0.04 << 0.0 << "0.0";
    // After two turns 0.25 is left, and it must come out as 0.2.
    QTest::newRow("two turns and a bit") << 720.25 << 0.2 << "0.2";
    // A NaN angle gives 0.0, not "nan".
    QTest::newRow("not a number") << qQNaN() << 0.0 << "0.0";
}

void TestSkyProjection::angles()
{
    QFETCH(double, angle);
    QFETCH(double, normalised);
    QFETCH(QString, text);
    QCOMPARE(sexagesimal::normalisedAngle(angle), normalised);
    QCOMPARE(sexagesimal::angleText(angle), text);
}

void TestSkyProjection::textsReadBack()
{
    // Every text reads back within its last digit's half.
    for (double ra = 0; ra < 360; ra += 7.3457) {
        const double back = *sexagesimal::parseRa(sexagesimal::raText(ra));
        // One second of time is 15 arc-seconds, so degrees × 240 gives seconds of time. The text
        // carries tenths, so the error may be at most 0.05 s.
        QVERIFY2(std::abs(back - ra) * 240 <= 0.05 + 1e-9, qPrintable(QString::number(ra)));
    }
    for (double dec = -90; dec <= 90; dec += 3.3331) {
        const double back = *sexagesimal::parseDec(sexagesimal::decText(dec));
        // The declination text carries whole arc-seconds, so degrees × 3600 may be off by at most
        // 0.5.
        QVERIFY2(std::abs(back - dec) * 3600 <= 0.5 + 1e-9, qPrintable(QString::number(dec)));
    }
    // The minus sign holds even though the degrees field is zero.
    QCOMPARE(*sexagesimal::parseDec(QStringLiteral("-00:00:30")), -30 / 3600.0);
    QCOMPARE(*sexagesimal::parseAngle(QStringLiteral("359.9")), 359.9);
    QCOMPARE(*sexagesimal::parseAngle(QStringLiteral("30")), 30.0);
}

void TestSkyProjection::malformedTextsAreRefused_data()
{
    QTest::addColumn<QString>("ra");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("angle");
    // Each column is parsed on its own, so every cell in every row must be refused by itself.
    QTest::newRow("24 h, 91 degrees, a whole turn") << "24:00:00.0" << "+91:00:00" << "360.0";
    QTest::newRow("60 minutes, past the pole, negative") << "05:60:00.0" << "+90:00:01" << "-1.0";
    QTest::newRow("60 seconds") << "05:34:60.0" << "+22:01:60" << "12.34";
    // Fields need two digits, and exponent notation is refused.
    QTest::newRow("one-digit fields") << "5:34:30.0" << "+2:01:01" << "1e2";
    // The tenths and the sign are required, and an empty angle is refused.
    QTest::newRow("missing tenths, missing sign") << "05:34:30" << "22:01:01" << "";
    // Commas are refused even under the German default locale set in initTestCase.
    QTest::newRow("comma decimals") << "05:34:30,0" << "+22,01,01" << "30,0";
    QTest::newRow("blanks and letters") << " 05:34:30.0" << "+22:01:0x" << "thirty";
}

void TestSkyProjection::malformedTextsAreRefused()
{
    QFETCH(QString, ra);
    QFETCH(QString, dec);
    QFETCH(QString, angle);
    QVERIFY(!sexagesimal::parseRa(ra));
    QVERIFY(!sexagesimal::parseDec(dec));
    QVERIFY(!sexagesimal::parseAngle(angle));
}

void TestSkyProjection::eastIsClockwiseOnlyOnAMirroredPicture()
{
    for (const double dec : {-89.0, -30.0, 0.0, 22.017, 60.0, 89.9}) {
        const TanProjection tan({350, dec}, 20.0, QSizeF(1800, 1200));
        const MirroredMapping mirrored(tan, 1800);
        for (const QPointF at : {QPointF(900, 600), QPointF(0, 0), QPointF(1800, 1200)}) {
            // Without mirroring, east is never clockwise at these declinations and points;
            // mirroring across the 1800-pixel width always makes it clockwise.
            QCOMPARE(eastIsClockwise(tan, at), std::optional<bool>(false));
            QCOMPARE(eastIsClockwise(mirrored, at), std::optional<bool>(true));
        }
    }
    // On the pole itself there is no east.
    const TanProjection pole({0, 90}, 2.0, QSizeF(1800, 1800));
    // At the pole the answer is empty rather than true or false.
    QCOMPARE(eastIsClockwise(pole, QPointF(900, 900)), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSkyProjection)
#include "tst_skyprojection.moc"
