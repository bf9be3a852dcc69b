// A FITS picture's world coordinates as the window's sky mapping: the same
// positions as the header's own reading, and north where it is asked for.

#include "picturewcs.h"
#include "skyprojection.h"
#include "wcsskymapping.h"

#include <QtTest>

#include <cmath>

namespace {

// 80-character cards of a width x height picture with a TAN projection
// about (ra, dec) at its centre and the CD matrix given.
QByteArray tanHeader(double ra, double dec, double cd11, double cd12, double cd21, double cd22, int width = 200,
                     int height = 150)
{
    const QStringList cards{"SIMPLE  = T",
                            "BITPIX  = 16",
                            "NAXIS   = 2",
                            QStringLiteral("NAXIS1  = %1").arg(width),
                            QStringLiteral("NAXIS2  = %1").arg(height),
                            "CTYPE1  = 'RA---TAN'",
                            "CTYPE2  = 'DEC--TAN'",
                            QStringLiteral("CRVAL1  = %1").arg(ra, 0, 'g', 17),
                            QStringLiteral("CRVAL2  = %1").arg(dec, 0, 'g', 17),
                            QStringLiteral("CRPIX1  = %1").arg((width + 1) / 2.0, 0, 'g', 17),
                            QStringLiteral("CRPIX2  = %1").arg((height + 1) / 2.0, 0, 'g', 17),
                            QStringLiteral("CD1_1   = %1").arg(cd11, 0, 'g', 17),
                            QStringLiteral("CD1_2   = %1").arg(cd12, 0, 'g', 17),
                            QStringLiteral("CD2_1   = %1").arg(cd21, 0, 'g', 17),
                            QStringLiteral("CD2_2   = %1").arg(cd22, 0, 'g', 17)};
    QByteArray bytes;
    for (const QString &card : cards)
        bytes += card.toLatin1().leftJustified(80, ' ');
    return bytes;
}

// The CD matrix of a picture turned by `degrees` (CROTA2), east left when not flipped.
QByteArray turnedHeader(double ra, double dec, double degrees, double scaleDeg, bool flipped = false)
{
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    const double east = flipped ? 1 : -1;
    return tanHeader(ra, dec, east * scaleDeg * c, scaleDeg * s, -east * scaleDeg * s, scaleDeg * c);
}

double angleBetween(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

const QPointF SomePoints[] = {{0, 0}, {100, 75}, {199.5, 0.5}, {37.25, 140.75}, {200, 150}};

} // namespace

class TestWcsSkyMapping : public QObject
{
    Q_OBJECT

private slots:
    void positionsAreTheHeaders_data();
    void positionsAreTheHeaders();
    void northOfATurnedPicture_data();
    void northOfATurnedPicture();
    void northTurnsAcrossAPictureNearThePole();
    void noNorthAtThePole();
};

void TestWcsSkyMapping::positionsAreTheHeaders_data()
{
    QTest::addColumn<QByteArray>("cards");
    QTest::newRow("north up") << turnedHeader(83.6, 22.0, 0, 0.01);
    QTest::newRow("turned 30 degrees") << turnedHeader(10.7, 41.3, 30, 0.002);
    QTest::newRow("flipped, across RA 0") << turnedHeader(0.05, -5, 0, 0.01, true);
}

void TestWcsSkyMapping::positionsAreTheHeaders()
{
    QFETCH(QByteArray, cards);
    const PictureWcs wcs = PictureWcs::fromHeader(cards, 200, 150);
    QVERIFY2(wcs.hasSkyCoordinates(), qPrintable(wcs.reason()));
    const WcsSkyMapping mapping(wcs);
    QVERIFY(!mapping.isApproximate());
    for (const QPointF point : SomePoints) {
        const auto sky = mapping.pixelToSky(point);
        const auto expected = wcs.pixelToSky(point);
        QVERIFY(sky && expected);
        QCOMPARE(sky->raDeg, expected->raDeg);
        QCOMPARE(sky->decDeg, expected->decDeg);
        const auto back = mapping.skyToPixel(*sky);
        QVERIFY(back);
        QVERIFY2(std::hypot(back->x() - point.x(), back->y() - point.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1,%2").arg(back->x()).arg(back->y())));
    }
}

// North turns with the picture: a picture turned by CROTA2 = +30 has north
// 30 degrees to the right of up (clockwise, so -30); a flipped one turns it
// the other way.
void TestWcsSkyMapping::northOfATurnedPicture_data()
{
    QTest::addColumn<double>("turn");
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<double>("north");
    QTest::newRow("north up") << 0.0 << false << 0.0;
    QTest::newRow("turned 30") << 30.0 << false << -30.0;
    QTest::newRow("turned -120") << -120.0 << false << 120.0;
    QTest::newRow("turned 30, flipped") << 30.0 << true << 30.0;
    QTest::newRow("turned 180") << 180.0 << false << 180.0;
}

void TestWcsSkyMapping::northOfATurnedPicture()
{
    QFETCH(double, turn);
    QFETCH(bool, flipped);
    QFETCH(double, north);
    const PictureWcs wcs = PictureWcs::fromHeader(turnedHeader(150, 2.2, turn, 0.001, flipped), 200, 150);
    QVERIFY2(wcs.hasSkyCoordinates(), qPrintable(wcs.reason()));
    const WcsSkyMapping mapping(wcs);
    const auto atCentre = mapping.northAngleDeg(QPointF(100, 75));
    QVERIFY(atCentre);
    QVERIFY2(angleBetween(*atCentre, north) < 1e-6, qPrintable(QString::number(*atCentre, 'g', 12)));
    QVERIFY(angleBetween(*atCentre, wcs.northAngleDeg()) < 1e-6);
    // A narrow field near the equator: north hardly turns across it.
    for (const QPointF point : SomePoints) {
        const auto there = mapping.northAngleDeg(point);
        QVERIFY(there);
        QVERIFY(angleBetween(*there, north) < 0.01);
    }
}

// Half a degree from the pole the hour circles fan out across a one-degree
// picture; the gnomonic projection about the same centre, another
// implementation, says where north points at each corner.
void TestWcsSkyMapping::northTurnsAcrossAPictureNearThePole()
{
    const double scaleDeg = 0.005;
    const PictureWcs wcs = PictureWcs::fromHeader(turnedHeader(40, 89.5, 0, scaleDeg), 200, 150);
    QVERIFY2(wcs.hasSkyCoordinates(), qPrintable(wcs.reason()));
    const WcsSkyMapping mapping(wcs);
    const TanProjection projection({40, 89.5}, scaleDeg * 3600, QSizeF(200, 150));
    double widest = 0;
    for (const QPointF point : SomePoints) {
        const auto north = mapping.northAngleDeg(point);
        const auto expected = projection.northAngleDeg(point);
        QVERIFY(north && expected);
        QVERIFY2(angleBetween(*north, *expected) < 1e-4,
                 qPrintable(QStringLiteral("%1 against %2").arg(*north).arg(*expected)));
        widest = std::max(widest, std::fabs(*north));
    }
    QVERIFY2(widest > 20, "the corners' north should lean towards the pole");
}

void TestWcsSkyMapping::noNorthAtThePole()
{
    const WcsSkyMapping mapping(PictureWcs::fromHeader(turnedHeader(0, 90, 0, 0.01), 200, 150));
    QVERIFY(!mapping.northAngleDeg(QPointF(100, 75)));
    QVERIFY(mapping.northAngleDeg(QPointF(100, 20)));
}

QTEST_GUILESS_MAIN(TestWcsSkyMapping)
#include "tst_wcsskymapping.moc"
