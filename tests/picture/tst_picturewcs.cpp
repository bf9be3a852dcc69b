// Sky coordinates from FITS headers, against wcslib's own command-line tool,
// and the display convention: picture (x, y) from the top-left corner, FITS
// row 1 at the bottom.

#include "picturewcs.h"

#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// 80-character cards of a 100 x 80 picture with these WCS cards.
QByteArray header(const QStringList &wcsCards, const QStringList &axes = {"NAXIS   = 2", "NAXIS1  = 100", "NAXIS2  = 80"})
{
    // Cards go in the order SIMPLE, BITPIX, the axis cards, then the WCS cards, each padded with
    // spaces to 80 bytes; leftJustified does not truncate, so a card longer than 80 characters
    // would stay long and shift the ones after it.
    QByteArray cards;
    for (const QString &card : QStringList{"SIMPLE  = T", "BITPIX  = 8"} + axes + wcsCards)
        cards += card.toLatin1().leftJustified(80, ' ');
    return cards;
}

// Haversine distance between two sky points, in arc-seconds; std::min keeps rounding from pushing
// h past 1, where asin would return NaN. For example, 0.01 degrees apart in declination at the
// same RA gives 36 arc-seconds.
double separationArcsec(SkyPoint a, SkyPoint b)
{
    const double d2r = std::numbers::pi / 180;
    const double s = std::sin((b.decDeg - a.decDeg) * d2r / 2);
    const double t = std::sin((b.raDeg - a.raDeg) * d2r / 2);
    const double h = s * s + std::cos(a.decDeg * d2r) * std::cos(b.decDeg * d2r) * t * t;
    return 2 * std::asin(std::sqrt(std::min(1.0, h))) / d2r * 3600;
}

// The reference pixel (50.5, 40.5) is the centre of the 100 x 80 picture in 1-based FITS pixels,
// (100 + 1) / 2 and (80 + 1) / 2, so CRVAL is the picture's centre. The matrix cards come after
// and set the scale and turn.
QStringList tan(double ra, double dec, const QStringList &matrix)
{
    return QStringList{"CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", QStringLiteral("CRVAL1  = %1").arg(ra),
                       QStringLiteral("CRVAL2  = %1").arg(dec), "CRPIX1  = 50.5", "CRPIX2  = 40.5"}
         + matrix;
}

} // namespace

// Each slot with a _data partner runs once per row that the partner adds.
class TestPictureWcs : public QObject
{
    Q_OBJECT

private slots:
    void againstWcsware_data();
    void againstWcsware();
    void displayConvention();
    void orientation_data();
    void orientation();
    void colourCubeUsesItsSkyAxes();
    void noSkyCoordinates_data();
    void noSkyCoordinates();
    void malformedCardsAreLeftOut();
};

// Expected positions: each header written as a 100 x 80 FITS file and
//   printf '1 1\n100 80\n50.5 40.5\n1 80\n100 1\n' | wcsware -x <file>
// (wcslib-tools 7.12, Debian 12), its "World:" lines copied with all their
// six decimals (0.004 arc-seconds).
void TestPictureWcs::againstWcsware_data()
{
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QPointF>("fitsPixel");
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");

    // One projection and its expected positions; world[i] belongs with pixels[i] below.
    struct Case
    {
        const char *name;
        QStringList cards;
        double world[5][2]; // at FITS pixels (1,1) (100,80) (50.5,40.5) (1,80) (100,1)
    };
    // The eight cases give 40 rows. "RA across 0" expects values near 359.7 rather than negative
    // ones. "The pole inside the picture" has corners whose RA differs by up to about 270 degrees.
    const Case cases[] = {
        {"TAN north up", tan(83.633, 22.0145, {"CD1_1   = -0.01", "CD1_2   = 0.0", "CD2_1   = 0.0", "CD2_2   = 0.01"}),
         {{84.165430, 21.618659}, {83.097594, 22.408612}, {83.633000, 22.014500}, {84.168406, 22.408612},
          {83.100570, 21.618659}}},
        {"SIN, PC rotated 30 degrees, CDELT, reference off-centre",
         {"CTYPE1  = 'RA---SIN'", "CTYPE2  = 'DEC--SIN'", "CRVAL1  = 150.0", "CRVAL2  = -30.0", "CRPIX1  = 45.0",
          "CRPIX2  = 35.0", "CDELT1  = -0.01", "CDELT2  = 0.01", "PC1_1   = 0.8660254037844387", "PC1_2   = -0.5",
          "PC2_1   = 0.5", "PC2_2   = 0.8660254037844387"},
         {{150.244981, -30.514230}, {149.711719, -29.334958}, {149.976772, -29.924867}, {150.698620, -29.828441},
          {149.253549, -30.017344}}},
        {"TAN, CD rotated 45 degrees",
         tan(10.6847, 41.269,
             {"CD1_1   = -0.007071067811865476", "CD1_2   = 0.007071067811865476", "CD2_1   = 0.007071067811865476",
              "CD2_2   = 0.007071067811865476"}),
         {{10.777879, 40.639663}, {10.589707, 41.898261}, {10.684700, 41.269000}, {11.521025, 41.195264},
          {9.846562, 41.336670}}},
        {"TAN, flipped (east right)", tan(200.0, 10.0, {"CD1_1   = 0.01", "CD2_2   = 0.01"}),
         {{199.497987, 9.604644}, {200.503235, 10.394602}, {200.000000, 10.000000}, {199.496765, 10.394602},
          {200.502013, 9.604644}}},
        {"TAN, RA across 0", tan(0.2, 5.0, {"CD1_1   = -0.01", "CD2_2   = 0.01"}),
         {{0.696579, 4.604834}, {359.702822, 5.394792}, {0.200000, 5.000000}, {0.697178, 5.394792},
          {359.703421, 4.604834}}},
        {"TAN, the pole inside the picture", tan(30.0, 89.9, {"CD1_1   = -0.01", "CD2_2   = 0.01"}),
         {{75.000038, 89.299990}, {269.206813, 89.423788}, {30.000000, 89.900000}, {150.793187, 89.423788},
          {344.999962, 89.299990}}},
        {"TAN, CDELT and CROTA2 20, reference off-centre",
         {"CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", "CRVAL1  = 266.4", "CRVAL2  = -28.9", "CRPIX1  = 60.0",
          "CRPIX2  = 30.0", "CDELT1  = -0.01", "CDELT2  = 0.01", "CROTA2  = 20.0"},
         {{267.147047, -28.968655}, {265.777340, -28.565545}, {266.460872, -28.768827}, {266.835125, -28.227704},
          {266.082701, -29.308937}}},
        {"ZEA, half a degree a pixel",
         {"CTYPE1  = 'RA---ZEA'", "CTYPE2  = 'DEC--ZEA'", "CRVAL1  = 300.0", "CRVAL2  = 60.0", "CRPIX1  = 50.5",
          "CRPIX2  = 40.5", "CD1_1   = -0.5", "CD2_2   = 0.5"},
         {{330.296506, 34.620289}, {228.231517, 64.081500}, {300.000000, 60.000000}, {11.768483, 64.081500},
          {269.703494, 34.620289}}},
    };
    // These are in the same order as the five columns of each case's world array.
    const QPointF pixels[5] = {{1, 1}, {100, 80}, {50.5, 40.5}, {1, 80}, {100, 1}};
    for (const Case &c : cases) {
        for (int i = 0; i < 5; ++i) {
            // Rows are named like "TAN north up at (1, 1)", so a failure names both the case and
            // the pixel.
            QTest::addRow("%s at (%g, %g)", c.name, pixels[i].x(), pixels[i].y())
                << c.cards << pixels[i] << c.world[i][0] << c.world[i][1];
        }
    }
}

void TestPictureWcs::againstWcsware()
{
    QFETCH(QStringList, cards);
    QFETCH(QPointF, fitsPixel);
    QFETCH(double, ra);
    QFETCH(double, dec);

    // The width and height passed match NAXIS1 and NAXIS2 from header().
    const PictureWcs wcs = PictureWcs::fromHeader(header(cards), 100, 80);
    // On failure, the message shows why the header gave no sky coordinates.
    QVERIFY2(wcs.hasSkyCoordinates(), qPrintable(wcs.reason()));
    // FITS pixel (i, j) is picture (i - 0.5, 80 - j + 0.5).
    const QPointF picture(fitsPixel.x() - 0.5, 80 - fitsPixel.y() + 0.5);
    const auto sky = wcs.pixelToSky(picture);
    QVERIFY(sky);
    // RA must come back in [0, 360); the "RA across 0" rows expect 359.70..., not -0.297.
    QVERIFY(sky->raDeg >= 0 && sky->raDeg < 360);
    // The comparison uses angular separation, not RA and Dec one by one. Near the pole, a tiny
    // offset on the sky is a large change in RA. The limit of 0.1 arc-seconds is well above
    // wcsware's six-decimal rounding of 0.004.
    const double off = separationArcsec(*sky, SkyPoint{ra, dec});
    QVERIFY2(off < 0.1, qPrintable(QStringLiteral("%1 arcsec off: %2, %3").arg(off).arg(sky->raDeg, 0, 'f', 6).arg(sky->decDeg, 0, 'f', 6)));

    // The round trip back to picture coordinates must land within a thousandth of a pixel.
    const auto back = wcs.skyToPixel(SkyPoint{ra, dec});
    QVERIFY(back);
    QVERIFY2(std::hypot(back->x() - picture.x(), back->y() - picture.y()) < 1e-3,
             qPrintable(QStringLiteral("back at %1, %2").arg(back->x()).arg(back->y())));
}

void TestPictureWcs::displayConvention()
{
    // North up, east left, 0.01 degrees a pixel: the top-left corner of the
    // display is north-east of the centre, the bottom-right south-west.
    const PictureWcs wcs = PictureWcs::fromHeader(header(tan(83.633, 22.0145, {"CD1_1   = -0.01", "CD2_2   = 0.01"})), 100, 80);
    QVERIFY(wcs.hasSkyCoordinates());
    // CRPIX is the picture's centre, so the centre must equal CRVAL.
    const SkyPoint centre = wcs.centre();
    QCOMPARE(centre.raDeg, 83.633);
    QCOMPARE(centre.decDeg, 22.0145);
    // Picture (0.5, 0.5) is FITS pixel (1, 80), the centre of the top-left pixel. It is 39.5
    // pixels north, so Dec is about 0.395 degrees higher. It is 49.5 pixels east, 0.495 degrees on
    // the sky, which is about 0.535 degrees of RA at this Dec because of the 1/cos(Dec) factor.
    const SkyPoint topLeft = *wcs.pixelToSky(QPointF(0.5, 0.5));
    QVERIFY(topLeft.decDeg > centre.decDeg + 0.39);
    QVERIFY(topLeft.raDeg > centre.raDeg + 0.5);
    // Picture (99.5, 79.5) is FITS pixel (100, 1), and the same offsets apply mirrored to the
    // south-west.
    const SkyPoint bottomRight = *wcs.pixelToSky(QPointF(99.5, 79.5));
    QVERIFY(bottomRight.decDeg < centre.decDeg - 0.39);
    QVERIFY(bottomRight.raDeg < centre.raDeg - 0.5);
    // The corner of the picture, not a pixel centre, half a pixel further.
    QVERIFY(std::fabs(wcs.pixelToSky(QPointF(50, 0))->decDeg - (22.0145 + 0.40)) < 1e-4);
}

void TestPictureWcs::orientation_data()
{
    // northAngle is in degrees; scale is in arc-seconds per pixel.
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<double>("northAngle");
    QTest::addColumn<bool>("eastCounterClockwise");
    QTest::addColumn<double>("scale");

    // A positive angle turns north from up towards the left, counter-clockwise: "north left" is 90
    // and "upper right" is -45. The scale is 0.01 degrees x 3600 = 36 arc-seconds.
    QTest::newRow("north up, east left") << tan(83.6, 22.0, {"CD1_1   = -0.01", "CD2_2   = 0.01"}) << 0.0 << true << 36.0;
    QTest::newRow("north left") << tan(83.6, 22.0, {"CD1_2   = -0.01", "CD2_1   = -0.01", "CD1_1   = 0", "CD2_2   = 0"})
                                << 90.0 << true << 36.0;
    QTest::newRow("north down (turned half round)") << tan(83.6, 22.0, {"CD1_1   = 0.01", "CD2_2   = -0.01"}) << 180.0
                                                    << true << 36.0;
    QTest::newRow("CD rotated: north to the upper right")
        << tan(10.7, 41.3,
               {"CD1_1   = -0.007071067811865476", "CD1_2   = 0.007071067811865476", "CD2_1   = 0.007071067811865476",
                "CD2_2   = 0.007071067811865476"})
        << -45.0 << true << 36.0;
    // 0.002 degrees a pixel is 7.2 arc-seconds. CROTA2 20 leans north to the east, which is on the
    // left here, so the angle is +20.
    QTest::newRow("CROTA2 20: north towards the east")
        << tan(266.4, -28.9, {"CDELT1  = -0.002", "CDELT2  = 0.002", "CROTA2  = 20.0"}) << 20.0 << true << 7.2;
    QTest::newRow("flipped: east right") << tan(200.0, 10.0, {"CD1_1   = 0.01", "CD2_2   = 0.01"}) << 0.0 << false << 36.0;
    QTest::newRow("flipped vertically: north down, east left")
        << tan(200.0, 10.0, {"CD1_1   = -0.01", "CD2_2   = -0.01"}) << 180.0 << false << 36.0;
    // 0.0001 degrees is 0.36 arc-seconds, so the whole picture stays well inside 0.1 degree of the
    // pole.
    QTest::newRow("centre 0.1 degree from the pole") << tan(30.0, 89.9, {"CD1_1   = -0.0001", "CD2_2   = 0.0001"}) << 0.0
                                                     << true << 0.36;
    // The scale is the square root of the pixel's area: sqrt(0.01 x 0.0025) = 0.005 degrees, or 18
    // arc-seconds.
    QTest::newRow("unequal axes: scale of the pixel's area")
        << tan(30.0, 10.0, {"CD1_1   = -0.01", "CD2_2   = 0.0025"}) << 0.0 << true << 18.0;
}

void TestPictureWcs::orientation()
{
    QFETCH(QStringList, cards);
    QFETCH(double, northAngle);
    QFETCH(bool, eastCounterClockwise);
    QFETCH(double, scale);

    const PictureWcs wcs = PictureWcs::fromHeader(header(cards), 100, 80);
    QVERIFY2(wcs.hasSkyCoordinates(), qPrintable(wcs.reason()));
    // The difference is wrapped into [0, 180], so angles on either side of +/-180 agree. For
    // example, a result of -179.999 against 180 gives 359.999, which becomes 0.001.
    double angleOff = std::fmod(std::fabs(wcs.northAngleDeg() - northAngle), 360.0);
    angleOff = std::min(angleOff, 360 - angleOff);
    QVERIFY2(angleOff < 0.01, qPrintable(QString::number(wcs.northAngleDeg())));
    // Any north angle must lie in (-180, 180]; the "north down" rows must give 180, not -180.
    QVERIFY(wcs.northAngleDeg() > -180 && wcs.northAngleDeg() <= 180);
    QCOMPARE(wcs.eastIsCounterClockwise(), eastCounterClockwise);
    // The scale may differ from the expected value by one part in ten thousand.
    QVERIFY2(std::fabs(wcs.scaleArcsecPerPixel() - scale) < scale * 1e-4, qPrintable(QString::number(wcs.scaleArcsecPerPixel())));
}

void TestPictureWcs::colourCubeUsesItsSkyAxes()
{
    // A colour picture's third axis has no CD3_3: the full matrix is
    // singular, its sky part is not.
    const QStringList axes{"NAXIS   = 3", "NAXIS1  = 100", "NAXIS2  = 80", "NAXIS3  = 3"};
    // The header declares three axes, but the picture's width and height are still passed as 100
    // and 80.
    const PictureWcs wcs = PictureWcs::fromHeader(
        header(tan(83.633, 22.0145, {"CD1_1   = -0.01", "CD1_2   = 0.0", "CD2_1   = 0.0", "CD2_2   = 0.01"}), axes), 100, 80);
    QVERIFY2(wcs.hasSkyCoordinates(), qPrintable(wcs.reason()));
    // Picture (0.5, 79.5) is FITS pixel (1, 1), and the expected value is the first row of "TAN
    // north up".
    QVERIFY(separationArcsec(*wcs.pixelToSky(QPointF(0.5, 79.5)), SkyPoint{84.165430, 21.618659}) < 0.1);
}

void TestPictureWcs::noSkyCoordinates_data()
{
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("reason");

    // When the header has no sky WCS at all, reason() must be empty rather than an explanation.
    QTest::newRow("no WCS cards") << QStringList{"OBJECT  = 'M 31'"} << QString();
    QTest::newRow("linear axes only") << QStringList{"CTYPE1  = 'X'", "CTYPE2  = 'Y'", "CDELT1  = 1", "CDELT2  = 1"}
                                      << QString();
    // Both rows of the matrix are equal, so its determinant is exactly zero.
    QTest::newRow("singular CD") << tan(10.0, 20.0, {"CD1_1   = 0.01", "CD1_2   = 0.01", "CD2_1   = 0.01", "CD2_2   = 0.01"})
                                 << "The file's sky coordinates are not used: its coordinate matrix is singular.";
    // The rows are proportional, so the determinant 0.01 x 0.01 - 0.02 x 0.005 is zero in exact
    // arithmetic. Parsing the decimals may leave a tiny nonzero residue, and that too must count
    // as singular.
    QTest::newRow("CD singular but for rounding")
        << tan(10.0, 20.0, {"CD1_1   = 0.01", "CD1_2   = 0.02", "CD2_1   = 0.005", "CD2_2   = 0.01"})
        << "The file's sky coordinates are not used: its coordinate matrix is singular.";
    // With one CDELT at zero, the matrix has a zero row.
    QTest::newRow("CDELT zero") << tan(10.0, 20.0, {"CDELT1  = 0", "CDELT2  = 0.01"})
                                << "The file's sky coordinates are not used: its coordinate matrix is singular.";
    QTest::newRow("unknown projection")
        << QStringList{"CTYPE1  = 'RA---XYZ'", "CTYPE2  = 'DEC--XYZ'", "CRVAL1  = 10", "CRVAL2  = 20", "CDELT1  = -0.01",
                       "CDELT2  = 0.01"}
        << "The file's sky coordinates are not used: its axis types (CTYPE) name no projection wcslib knows.";
    QTest::newRow("galactic") << QStringList{"CTYPE1  = 'GLON-TAN'", "CTYPE2  = 'GLAT-TAN'", "CRVAL1  = 10", "CRVAL2  = 20",
                                             "CDELT1  = -0.01", "CDELT2  = 0.01"}
                              << "The file's sky coordinates are not used: they are GLON/GLAT, not right ascension and declination.";
    QTest::newRow("B1950") << tan(10.0, 20.0, {"CDELT1  = -0.01", "CDELT2  = 0.01", "RADESYS = 'FK4'", "EQUINOX = 1950.0"})
                           << "The file's sky coordinates are not used: they are in the FK4 1950 frame, not J2000.";
    // At one degree a pixel, the picture's centre (FITS x 50.5) is 550.5 degrees of intermediate
    // coordinate from the reference pixel. That is far outside the disc SIN can map, whose radius
    // is 180/pi, about 57.3.
    QTest::newRow("centre beyond a SIN disc")
        << QStringList{"CTYPE1  = 'RA---SIN'", "CTYPE2  = 'DEC--SIN'", "CRVAL1  = 10", "CRVAL2  = 20", "CRPIX1  = -500",
                       "CRPIX2  = 40.5", "CDELT1  = -1", "CDELT2  = 1"}
        << "The file's sky coordinates are not used: the picture's centre lies outside its projection.";
}

void TestPictureWcs::noSkyCoordinates()
{
    QFETCH(QStringList, cards);
    QFETCH(QString, reason);

    const PictureWcs wcs = PictureWcs::fromHeader(header(cards), 100, 80);
    QVERIFY(!wcs.hasSkyCoordinates());
    QCOMPARE(wcs.reason(), reason);
    // Without sky coordinates, conversion fails both ways instead of returning a position.
    QVERIFY(!wcs.pixelToSky(QPointF(50, 40)));
    QVERIFY(!wcs.skyToPixel(SkyPoint{10, 20}));
}

void TestPictureWcs::malformedCardsAreLeftOut()
{
    // A quoted value not closed within its card made wcslib read on into
    // the next cards and overrun its buffers; control characters are no
    // FITS text either. The card is left out, the others still count.
    QByteArray cards = header(tan(83.633, 22.0145, {"CD1_1   = -0.01", "CD2_2   = 0.01"}));
    // The quote opened here is never closed; the card is padded with 0x1f control characters
    // instead of spaces.
    cards += QByteArray("OBJECT  = 'M 42 and the running man").leftJustified(80, '\x1f');
    // An apostrophe inside a COMMENT card must not be read as the start of a string.
    cards += QByteArray("COMMENT   it's a quote in a comment").leftJustified(80, ' ');
    const PictureWcs wcs = PictureWcs::fromHeader(cards, 100, 80);
    QVERIFY2(wcs.hasSkyCoordinates(), qPrintable(wcs.reason()));

    // This gives SIMPLE, BITPIX and the three NAXIS cards, 400 bytes.
    QByteArray unclosed = header({});
    // The closing quote sits at bytes 101 to 104 of a 104-byte run, past the card's 80 bytes,
    // inside where the next card would be.
    unclosed += QByteArray("CTYPE1  = 'RA---").leftJustified(100, '\x1f') + "TAN'";
    // This pads to the next multiple of 80: 400 + 104 = 504 bytes becomes 560, so the cards after
    // it start on a card boundary.
    unclosed = unclosed.leftJustified(unclosed.size() + 80 - unclosed.size() % 80, ' ');
    unclosed += header(QStringList{"CTYPE2  = 'DEC--TAN'", "CDELT1  = -0.01", "CDELT2  = 0.01"}, {});
    // The broken CTYPE1 card is dropped, and CTYPE2 alone gives no sky coordinates.
    QVERIFY(!PictureWcs::fromHeader(unclosed, 100, 80).hasSkyCoordinates());
}

// The test runs under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestPictureWcs)
#include "tst_picturewcs.moc"
