// Panel positions for the telescope: each panel's centre and camera angle
// on the sky, against wcslib, and the list as CSV and clipboard text.

#include "mirroredmapping.h"
#include "panellist.h"
#include "sexagesimal.h"
#include "skyprojection.h"
#include "wcsreference.h"

#include <QtTest>

#include <cmath>

using namespace panellist;

class TestPanelList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void panelsAgainstWcslib_data();
    void panelsAgainstWcslib();
    void onePanelOnTheCentre();
    void mosaicOnThePole();
    void noScaleNoList();
    void mirroredPictureCountsTheOtherWay();
    void texts();
};

void TestPanelList::panelsAgainstWcslib_data()
{
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::addColumn<double>("fieldDeg");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QPointF>("mosaicCentre");
    // A wide picture far north, where hour circles converge and the
    // panels' angles differ from the camera's; one across 0 h; one south.
    QTest::newRow("dec 60, 10 deg picture, 30 deg") << 120.0 << 60.0 << 10.0 << 30.0 << false << QPointF(700, 1100);
    QTest::newRow("across 0 h, rotated, 270.5 deg") << 0.2 << 10.0 << 3.0 << 270.5 << true << QPointF(1000, 850);
    QTest::newRow("dec -75, 135 deg") << 300.0 << -75.0 << 10.0 << 135.0 << false << QPointF(900, 900);
}

void TestPanelList::panelsAgainstWcslib()
{
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(double, fieldDeg);
    QFETCH(double, angle);
    QFETCH(bool, rotated);
    QFETCH(QPointF, mosaicCentre);
    const QSizeF picture(1800, 1800);
    const double scale = fieldDeg * 3600 / picture.width();
    // A 3 x 2 mosaic of 60 x 40 arc-minute panels at 20 %.
    const mosaicgeometry::MosaicLayout layout{angle, 3, 2, 20};
    const overlaygeometry::FrameSides sides = overlaygeometry::frameSides({60, 40}, rotated);

    const std::optional<PanelList> list
        = computePanelList(layout, sides, rotated, mosaicCentre, scale, TanProjection({ra, dec}, scale, picture));
    QVERIFY(list);
    QVERIFY(!list->approximate);
    QCOMPARE(int(list->rows.size()), 7);

    // The panel centres worked out here: offsets along the turned axes in
    // picture pixels, then wcslib's sky position and north there.
    WcsReference wcs(ra, dec, scale, picture);
    const double a = angle * 3.141592653589793 / 180;
    const double stepX = sides.across * 60 / scale * 0.8;
    const double stepY = sides.upDown * 60 / scale * 0.8;
    const double cameraAngle = angle + (rotated ? 90 : 0);
    for (int i = 0; i < 7; ++i) {
        QPointF expected = mosaicCentre;
        if (i > 0) {
            const double u = ((i - 1) % 3 - 1) * stepX;
            const double v = ((i - 1) / 3 - 0.5) * stepY;
            expected += QPointF(u * std::cos(a) + v * std::sin(a), -u * std::sin(a) + v * std::cos(a));
        }
        const auto [wRa, wDec] = wcs.sky(expected);
        const PanelPosition &row = list->rows[size_t(i)];
        QCOMPARE(row.number, i);
        const double apart = separationArcsec(row.centre.raDeg, row.centre.decDeg, wRa, wDec);
        QVERIFY2(apart < 0.1, qPrintable(QStringLiteral("row %1: %2 arcsec from wcslib").arg(i).arg(apart)));
        const double wantedAngle = sexagesimal::normalisedAngle(cameraAngle - wcs.northAngle(expected));
        QVERIFY2(angleApart(row.angleDeg, wantedAngle) < 0.051,
                 qPrintable(QStringLiteral("row %1: angle %2, wanted %3").arg(i).arg(row.angleDeg).arg(wantedAngle)));
    }
    // On a wide northern picture the panels' angles really differ.
    if (dec == 60.0)
        QVERIFY(angleApart(list->rows[1].angleDeg, list->rows[3].angleDeg) > 1);
}

void TestPanelList::onePanelOnTheCentre()
{
    const TanProjection tan({83.625, 22.017}, 2.0, QSizeF(1800, 1800));
    const std::optional<PanelList> list = computePanelList({}, {30, 20}, false, QPointF(900, 900), 2.0, tan);
    QVERIFY(list);
    QCOMPARE(list->rows, (std::vector<PanelPosition>{{0, {83.625, 22.017}, 0}, {1, {83.625, 22.017}, 0}}));
}

void TestPanelList::mosaicOnThePole()
{
    // North has no direction on the pole: the whole mosaic keeps the
    // camera's angle; the panels around it read theirs from north there.
    const TanProjection tan({0, 90}, 4.0, QSizeF(1800, 1800));
    const std::optional<PanelList> list = computePanelList({45, 2, 1, 0}, {30, 20}, false, QPointF(900, 900), 4.0, tan);
    QVERIFY(list);
    QCOMPARE(list->rows[0].centre.decDeg, 90.0);
    QCOMPARE(list->rows[0].angleDeg, 45.0);
    QVERIFY(list->rows[1].centre.decDeg < 90);
    QVERIFY(std::abs(list->rows[1].centre.raDeg - list->rows[2].centre.raDeg) > 179.9);
}

void TestPanelList::mirroredPictureCountsTheOtherWay()
{
    // East to the right: a position angle of 30 is drawn 30 clockwise (330
    // on the screen), the mirror image of the plain picture's mosaic.
    const TanProjection tan({83.625, 22.017}, 2.0, QSizeF(1800, 1800));
    const MirroredMapping mirrored(tan, 1800);
    for (const bool rotated : {false, true}) {
        const std::optional<PanelList> list =
            computePanelList({330, 3, 2, 20}, {30, 20}, rotated, QPointF(900, 900), 2.0, mirrored);
        const std::optional<PanelList> plain =
            computePanelList({30, 3, 2, 20}, {30, 20}, rotated, QPointF(900, 900), 2.0, tan);
        QVERIFY(list && plain);
        QCOMPARE(list->rows[0].angleDeg, rotated ? 120.0 : 30.0);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                const PanelPosition &mine = list->rows[size_t(1 + row * 3 + column)];
                const PanelPosition &theirs = plain->rows[size_t(1 + row * 3 + (2 - column))];
                QVERIFY(std::abs(mine.centre.raDeg - theirs.centre.raDeg) < 1e-9);
                QVERIFY(std::abs(mine.centre.decDeg - theirs.centre.decDeg) < 1e-9);
                QCOMPARE(mine.angleDeg, theirs.angleDeg);
            }
        }
    }
}

void TestPanelList::noScaleNoList()
{
    const TanProjection tan({10, 10}, 2.0, QSizeF(1800, 1800));
    QVERIFY(!computePanelList({}, {30, 20}, false, QPointF(900, 900), 0, tan));
}

void TestPanelList::texts()
{
    PanelList list;
    list.rows = {{0, {83.625, 22.017}, 30}, {1, {83.7, -0.0001}, 29.96}, {2, {359.99999, -5.391}, 359.96}};
    const QString csv = csvText(list);
    QCOMPARE(csv, QStringLiteral("Panel,RA,Dec,Angle\n"
                                 "Mosaic,05:34:30.0,+22:01:01,30.0\n"
                                 "1,05:34:48.0,-00:00:00,30.0\n"
                                 "2,00:00:00.0,-05:23:28,0.0\n"));
    QCOMPARE(clipboardText(list), QString(csv).replace(QLatin1Char(','), QLatin1Char('\t')));
    list.approximate = true;
    QVERIFY(csvText(list).startsWith(QStringLiteral("Panel,RA (approximate),Dec (approximate),Angle\nMosaic,")));
}

QTEST_GUILESS_MAIN(TestPanelList)
#include "tst_panellist.moc"
