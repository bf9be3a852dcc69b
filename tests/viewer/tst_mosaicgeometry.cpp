// The camera frame at any angle and mosaics of it: properties every layout
// must have, the picture area's frame at the defaults, the rotation handle.

#include "framingwindowplace.h"
#include "mosaicgeometry.h"
#include "mosaicpainter.h"
#include "overlaygeometry.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace mosaicgeometry;

namespace {
// Kept as a literal rather than M_PI, which standard C++ does not guarantee; every
// degree-to-radian conversion in the helpers and the drag rows uses it.
constexpr double Pi = 3.141592653589793;

// The mosaic's own axes on the screen, worked out here from the convention
// (counter-clockwise as seen, y downward) rather than taken from the code:
// its right and its down.
QPointF ownRight(double angleDeg)
{
    const double a = angleDeg * Pi / 180;
    // The y component is negated because screen y grows downward, so a positive angle turns the
    // axis counter-clockwise as seen: at 90 degrees own right is (0, -1), straight up the screen.
    return QPointF(std::cos(a), -std::sin(a));
}
QPointF ownDown(double angleDeg)
{
    const double a = angleDeg * Pi / 180;
    // Own right turned a quarter clockwise on the screen; at 0 degrees it is (0, 1), and at 90 it
    // is (1, 0).
    return QPointF(std::sin(a), std::cos(a));
}
double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}
double length(QPointF a)
{
    return std::hypot(a.x(), a.y());
}
// The panel's extent along an axis: the least and greatest projection of
// its corners.
std::pair<double, double> extent(const QPolygonF &corners, QPointF axis)
{
    // Seeded from the first corner, so an empty polygon is never expected; projecting corner 0
    // again inside the loop changes nothing.
    double lo = dot(corners[0], axis);
    double hi = lo;
    for (const QPointF &c : corners) {
        lo = std::min(lo, dot(c, axis));
        hi = std::max(hi, dot(c, axis));
    }
    return {lo, hi};
}
} // namespace

class TestMosaicGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale so that formatted size texts such as "78.0x36.0 (')" come out the
    // same whatever locale the test machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void onePanelAtAngleZeroIsTheSingleFrame_data();
    void onePanelAtAngleZeroIsTheSingleFrame();
    void layoutProperties_data();
    void layoutProperties();
    void positiveAngleTurnsTowardsEast_data();
    void positiveAngleTurnsTowardsEast();
    void quarterTurnIsExact();
    void fieldAndSizeText_data();
    void fieldAndSizeText();
    void layoutIsHeldToTheControlsRanges();
    void cameraAngleCountsRotateCamera();
    void handle();
    void turnedMosaicIsDrawnWithNumbersAndHandle();
    void draggingTheHandle_data();
    void draggingTheHandle();
    void panelNumbersOffTheNeighboursLines_data();
    void panelNumbersOffTheNeighboursLines();
    void panelNumbersReadOnBrightSky();
    void panelNumbersInThePartSeen();
    void framingWindowBesideTheImageWindow_data();
    void framingWindowBesideTheImageWindow();
};

void TestMosaicGeometry::onePanelAtAngleZeroIsTheSingleFrame_data()
{
    QTest::addColumn<double>("fovX");
    QTest::addColumn<double>("fovY");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("displayed");
    QTest::addColumn<QSize>("box");

    // For the first row, 30 arcmin is 1800 arcsec, 900 picture pixels at 2"/px; the picture is
    // shown at 738/1800 = 0.41, giving 369 wide; 20 arcmin gives 246 tall. Centred in 738 x 742,
    // the left is (738 - 369) / 2 = 184.5 and the top is (742 - 246) / 2 = 248.
    QTest::newRow("30 x 20 arcmin on 1800 px at 2\"/px: 369 x 246 at (184, 248)")
        << 30.0 << 20.0 << false << 2.0 << QSize(1800, 1800) << QSize(738, 738) << QSize(738, 742);
    QTest::newRow("rotated: 246 x 369") << 30.0 << 20.0 << true << 2.0 << QSize(1800, 1800) << QSize(738, 738)
                                        << QSize(738, 742);
    QTest::newRow("odd sides and an odd box") << 31.3 << 17.9 << false << 1.7 << QSize(1024, 768)
                                              << QSize(738, 554) << QSize(739, 741);
    QTest::newRow("zoomed past the box") << 60.0 << 45.0 << false << 2.0 << QSize(1800, 1800)
                                         << QSize(2559, 2559) << QSize(738, 742);
    QTest::newRow("sky map, frame smaller than a pixel") << 0.5 << 0.3 << false << 87.890625
                                                         << QSize(1024, 1024) << QSize(738, 738) << QSize(738, 742);
}

void TestMosaicGeometry::onePanelAtAngleZeroIsTheSingleFrame()
{
    QFETCH(double, fovX);
    QFETCH(double, fovY);
    QFETCH(bool, rotated);
    QFETCH(double, scale);
    QFETCH(QSize, picture);
    QFETCH(QSize, displayed);
    QFETCH(QSize, box);

    // Builds the expected single frame with the picture area's own functions, so the mosaic's
    // one-panel case is held to them rather than to numbers written here.
    const overlaygeometry::FrameSides sides = overlaygeometry::frameSides({fovX, fovY}, rotated);
    const std::optional<QSize> frame = overlaygeometry::frameSize(sides, scale, picture, displayed);
    QVERIFY(frame);
    const QRect frameRectangle(overlaygeometry::centredFrame(box, frame), *frame);

    const MosaicLayout defaults;
    // A default layout must give exactly one panel, centred where the single frame would be.
    const std::vector<Panel> centred = panels(defaults, QSizeF(*frame), centredMosaic(box, *frame));
    QCOMPARE(int(centred.size()), 1);
    // Corner for corner, exactly: the paint box's rectangle spans left to
    // left + width.
    const QPolygonF expected{QPointF(frameRectangle.left(), frameRectangle.top()),
                             QPointF(frameRectangle.left() + frame->width(), frameRectangle.top()),
                             QPointF(frameRectangle.left() + frame->width(), frameRectangle.top() + frame->height()),
                             QPointF(frameRectangle.left(), frameRectangle.top() + frame->height())};
    QCOMPARE(centred.front().corners, expected);
    QCOMPARE(outline(defaults, QSizeF(*frame), centredMosaic(box, *frame)), expected);

    // Dragged anywhere, the frame's top-left gives the same centre back.
    const QPoint dragged = frameRectangle.topLeft() + QPoint(-217, 391);
    // frameCentre must invert the top-left placement, so the first corner lands back on the
    // dragged point whatever offset is used.
    const std::vector<Panel> moved = panels(defaults, QSizeF(*frame), frameCentre(dragged, *frame));
    QCOMPARE(moved.front().corners.first(), QPointF(dragged));
    // The integer polygon's bounding rectangle counts both end pixels, so corners spanning left to
    // left + width give width + 1 pixels.
    QCOMPARE(moved.front().corners.toPolygon().boundingRect().size(), *frame + QSize(1, 1));

    // The size text is the single frame's text.
    QCOMPARE(mosaicSizeText(defaults, sides), overlaygeometry::frameSizeText(sides));

    // Drawn, pixel for pixel the picture area's frame: its paint box at the
    // rectangle, the 2-pixel red outline on the corners (1, 1) and (width,
    // height) of the box.
    QImage paintBox(box, QImage::Format_ARGB32_Premultiplied);
    paintBox.fill(Qt::transparent);
    {
        QPainter painter(&paintBox);
        painter.translate(frameRectangle.topLeft());
        // Clipped to the frame so that the outer half of the 2-pixel pen is cut away, as in the
        // picture area's own painting.
        painter.setClipRect(QRect(QPoint(0, 0), *frame));
        QPen pen(QColor(255, 0, 0));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(1, 1), QPoint(frame->width() - 1, frame->height() - 1)));
    }
    QImage ours(box, QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::transparent);
    {
        QPainter painter(&ours);
        mosaicpainter::drawMosaic(painter, centred);
    }
    // A whole-image comparison, so any one-pixel difference in placement or pen fails the row.
    QVERIFY(paintBox == ours);
}

void TestMosaicGeometry::layoutProperties_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");
    QTest::addColumn<double>("overlap");
    // 5 angles by 3 grids by 3 overlaps give 45 rows; 270.5 checks a fractional angle, and 1x1
    // checks that the neighbour loops below do nothing.
    for (double angle : {0.0, 30.0, 90.0, 135.0, 270.5})
        for (const QSize &grid : {QSize(1, 1), QSize(2, 3), QSize(4, 4)})
            for (double overlap : {0.0, 20.0, 50.0})
                QTest::addRow("%g deg, %dx%d, %g%%", angle, grid.width(), grid.height(), overlap)
                    << angle << grid.width() << grid.height() << overlap;
}

void TestMosaicGeometry::layoutProperties()
{
    QFETCH(double, angle);
    QFETCH(int, across);
    QFETCH(int, down);
    QFETCH(double, overlap);
    const MosaicLayout layout{angle, across, down, overlap};
    // An oblong panel, so that exchanged axes would show.
    const QSizeF panel(369, 246);
    const QPointF centre(412.5, 377.25);
    const std::vector<Panel> all = panels(layout, panel, centre);
    const QPointF right = ownRight(angle);
    const QPointF downward = ownDown(angle);
    const double tolerance = 1e-9;

    QCOMPARE(int(all.size()), across * down);
    for (int i = 0; i < int(all.size()); ++i) {
        // The panels are expected in row-major order, so index i gives column i % across and row i
        // / across.
        const Panel &p = all[size_t(i)];
        // Numbered along the rows from the mosaic's own top-left.
        QCOMPARE(p.number, i + 1);
        QCOMPARE(p.column, i % across);
        QCOMPARE(p.row, i / across);
        // Each panel is the frame itself, turned: sides of the frame's
        // length along the mosaic's own axes, centred on its centre.
        QCOMPARE(p.corners.size(), 4);
        // The side from corner 0 to corner 1 must lie along own right with the full width and
        // nothing along own down; this fails if width and height were exchanged.
        QVERIFY(std::abs(dot(p.corners[1] - p.corners[0], right) - panel.width()) < tolerance);
        QVERIFY(std::abs(dot(p.corners[1] - p.corners[0], downward)) < tolerance);
        QVERIFY(std::abs(dot(p.corners[3] - p.corners[0], downward) - panel.height()) < tolerance);
        // Corners 1 to 2 are checked by length alone, since the right angle already follows from
        // the two checks above.
        QVERIFY(std::abs(length(p.corners[2] - p.corners[1]) - panel.height()) < tolerance);
        const QPointF middle = (p.corners[0] + p.corners[2]) / 2;
        QVERIFY(length(middle - p.centre) < tolerance);
    }

    // Neighbours overlap by exactly the stated fraction along their own
    // axes, and are not shifted across it.
    const double fraction = overlap / 100;
    for (const Panel &p : all) {
        if (p.column + 1 < across) {
            // Panel numbers start at 1, so the number of panel p is the index of the next panel in
            // its row.
            const Panel &next = all[size_t(p.number)];
            // The overlap is how far this panel's far edge along own right reaches past the next
            // panel's near edge; for 369 wide at 20% that is 73.8.
            const double shared = extent(p.corners, right).second - extent(next.corners, right).first;
            QVERIFY2(std::abs(shared - fraction * panel.width()) < tolerance,
                     qPrintable(QStringLiteral("panels %1 and %2 share %3").arg(p.number).arg(next.number).arg(shared)));
            QVERIFY(std::abs(dot(next.centre - p.centre, downward)) < tolerance);
        }
        if (p.row + 1 < down) {
            // The panel below sits one row on, that is across indexes later than p itself (index
            // p.number - 1).
            const Panel &below = all[size_t(p.number - 1 + across)];
            const double shared = extent(p.corners, downward).second - extent(below.corners, downward).first;
            QVERIFY2(std::abs(shared - fraction * panel.height()) < tolerance,
                     qPrintable(QStringLiteral("panels %1 and %2 share %3").arg(p.number).arg(below.number).arg(shared)));
            QVERIFY(std::abs(dot(below.centre - p.centre, right)) < tolerance);
        }
    }

    // Symmetric about the centre: panel k and panel N + 1 - k are each
    // other's reflection through it.
    for (size_t k = 0; k < all.size(); ++k) {
        // Reversing the order of the panels reflects the grid through the centre, and corner c
        // then maps to the opposite corner (c + 2) % 4.
        const Panel &mirror = all[all.size() - 1 - k];
        QVERIFY(length(all[k].centre + mirror.centre - 2 * centre) < tolerance);
        for (int c = 0; c < 4; ++c)
            QVERIFY(length(all[k].corners[c] + mirror.corners[(c + 2) % 4] - 2 * centre) < tolerance);
    }

    // The outline runs along the outermost panels' edges.
    const QSizeF whole = mosaicSize(layout, panel);
    // The width is the sum of the panels less one overlap per join; for 3 across of 369 at 20% it
    // is 1107 - 2 * 73.8 = 959.4.
    QVERIFY(std::abs(whole.width() - (across * panel.width() - (across - 1) * fraction * panel.width())) < tolerance);
    QVERIFY(std::abs(whole.height() - (down * panel.height() - (down - 1) * fraction * panel.height())) < tolerance);
    const QPolygonF edge = outline(layout, panel, centre);
    // The outline's corners are expected in the same order as a panel's, each taken from the panel
    // at that corner of the grid.
    QVERIFY(length(edge[0] - all.front().corners[0]) < tolerance);
    QVERIFY(length(edge[2] - all.back().corners[2]) < tolerance);
    // The top-right panel is the last panel of row 0, and the bottom-left panel is the first panel
    // of the last row.
    QVERIFY(length(edge[1] - all[size_t(across - 1)].corners[1]) < tolerance);
    QVERIFY(length(edge[3] - all[size_t(across * (down - 1))].corners[3]) < tolerance);
}

void TestMosaicGeometry::positiveAngleTurnsTowardsEast_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("upSideMiddle"); // relative to the centre, a 100 x 60 frame
    QTest::newRow("0: north, up") << 0.0 << QPointF(0, -30);
    QTest::newRow("90: east, left") << 90.0 << QPointF(-30, 0);
    QTest::newRow("180: south, down") << 180.0 << QPointF(0, 30);
    QTest::newRow("270: west, right") << 270.0 << QPointF(30, 0);
    // At 30 degrees the up side's middle is the centre minus half the height, 30, along own down,
    // which is (sin 30, cos 30).
    QTest::newRow("30: up and a little left")
        << 30.0 << QPointF(-30 * std::sin(Pi / 6), -30 * std::cos(Pi / 6));
}

void TestMosaicGeometry::positiveAngleTurnsTowardsEast()
{
    QFETCH(double, angle);
    QFETCH(QPointF, upSideMiddle);
    const MosaicLayout layout{angle, 1, 1, 0};
    const Panel p = panels(layout, QSizeF(100, 60), QPointF(0, 0)).front();
    const QPointF middle = (p.corners[0] + p.corners[1]) / 2;
    QVERIFY2(length(middle - upSideMiddle) < 1e-9,
             qPrintable(QStringLiteral("(%1, %2)").arg(middle.x()).arg(middle.y())));
    // The handle sits beyond that side's middle.
    const QPointF handle = handlePosition(layout, QSizeF(100, 60), QPointF(0, 0));
    // The handle is expected on the same ray from the centre as that middle, HandleGap farther
    // out.
    QVERIFY(length(handle - upSideMiddle * (30 + HandleGap) / 30) < 1e-9);
}

void TestMosaicGeometry::quarterTurnIsExact()
{
    // At 90 degrees the frame is the unturned one with its sides exchanged,
    // on the same whole pixels.
    const Panel p = panels({90, 1, 1, 0}, QSizeF(369, 246), QPointF(553.5, 371)).front();
    // With a centre of (553.5, 371) the turned frame is 246 wide and 369 tall on screen: x runs
    // 553.5 +/- 123 and y runs 371 +/- 184.5. Corner 0, the mosaic's own top-left, is now at the
    // bottom-left, and own right points up the screen.
    QCOMPARE(p.corners, (QPolygonF{QPointF(430.5, 555.5), QPointF(430.5, 186.5), QPointF(676.5, 186.5),
                                   QPointF(676.5, 555.5)}));
}

void TestMosaicGeometry::fieldAndSizeText_data()
{
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");
    QTest::addColumn<double>("overlap");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("text");
    QTest::newRow("one panel") << 1 << 1 << 20.0 << 0.0 << "30.0x20.0 (')";
    // The 30 x 20 arcmin frame at 20% gives 3 * 30 - 2 * 6 = 78 across and 2 * 20 - 4 = 36 down.
    QTest::newRow("3 x 2 at 20%: 78 x 36") << 3 << 2 << 20.0 << 0.0 << "78.0x36.0 (')";
    QTest::newRow("the angle does not change the field") << 3 << 2 << 20.0 << 135.0 << "78.0x36.0 (')";
    QTest::newRow("10 x 10 without overlap: 500 arcmin in all, still minutes") << 10 << 10 << 0.0 << 0.0
                                                                            << "300.0x200.0 (')";
    // At 50%, 4 * 30 - 3 * 15 = 75 and 4 * 20 - 3 * 10 = 50.
    QTest::newRow("4 x 4 at 50%") << 4 << 4 << 50.0 << 0.0 << "75.0x50.0 (')";
}

void TestMosaicGeometry::fieldAndSizeText()
{
    QFETCH(int, across);
    QFETCH(int, down);
    QFETCH(double, overlap);
    QFETCH(double, angle);
    QFETCH(QString, text);
    // The frame's field is passed in arc-minutes; the angle is present only to show that it is
    // ignored.
    QCOMPARE(mosaicSizeText({angle, across, down, overlap}, {30, 20}), text);
    // Past 600 arc-minutes the degree form, as for one frame.
    QCOMPARE(mosaicSizeText({0, 10, 10, 0}, {60, 40}), QStringLiteral("10.00x6.67 (°)"));
}

void TestMosaicGeometry::layoutIsHeldToTheControlsRanges()
{
    // From these rows, the expected ranges are: the angle wrapped into 0 up to 360, the counts
    // held to 1 through 10, and the overlap to 0 through 50.
    QCOMPARE((MosaicLayout{-30, 0, 11, 60}.normalised()), (MosaicLayout{330, 1, 10, 50}));
    // 359.96 rounds to 360.0 in tenths and then wraps to 0, so rounding must come before wrapping.
    QCOMPARE((MosaicLayout{359.96, 3, 2, -5}.normalised()), (MosaicLayout{0, 3, 2, 0}));
    // A NaN overlap is expected to become 0 rather than pass through the clamp.
    QCOMPARE((MosaicLayout{270.54, 4, 4, qQNaN()}.normalised()), (MosaicLayout{270.5, 4, 4, 0}));
}

void TestMosaicGeometry::cameraAngleCountsRotateCamera()
{
    QCOMPARE(cameraAngleDeg({30, 1, 1, 0}, false), 30.0);
    // Rotating the camera adds a quarter turn; 300 + 90 = 390 wraps to 30.
    QCOMPARE(cameraAngleDeg({30, 1, 1, 0}, true), 120.0);
    QCOMPARE(cameraAngleDeg({300, 1, 1, 0}, true), 30.0);
}

void TestMosaicGeometry::handle()
{
    const QPointF centre(400, 300);
    const MosaicLayout layout{0, 3, 2, 20};
    // Two rows of 246 at 20%: 442.8 tall, so the knob is 221.4 + 24 above.
    const QPointF knob = handlePosition(layout, QSizeF(369, 246), centre);
    QCOMPARE(knob, QPointF(400, 300 - 221.4 - HandleGap));
    // A point exactly HandleRadius away counts as a hit, so the test on the radius is inclusive.
    QVERIFY(hitsHandle(knob, knob + QPointF(HandleRadius, 0)));
    QVERIFY(hitsHandle(knob, knob + QPointF(4, -5)));
    QVERIFY(!hitsHandle(knob, knob + QPointF(HandleRadius + 0.5, 0)));
    // The centre lies 221.4 + HandleGap away, far outside the knob.
    QVERIFY(!hitsHandle(knob, centre));
}

void TestMosaicGeometry::turnedMosaicIsDrawnWithNumbersAndHandle()
{
    const MosaicLayout layout{30, 3, 2, 20};
    const QSizeF panel(200, 130);
    const QPointF centre(369, 371);
    const std::vector<Panel> all = panels(layout, panel, centre);
    QImage image(738, 742, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        const QPolygonF edge = outline(layout, panel, centre);
        // The fourth argument is the middle of the outline's top edge, where the handle's stem is
        // presumably drawn from; the checks below look only at edges, numbers and the knob.
        mosaicpainter::drawMosaic(painter, all, handlePosition(layout, panel, centre), (edge[0] + edge[1]) / 2);
    }
    // Red anywhere in the 3 x 3 pixels around the point (a smoothed line
    // 2 pixels wide covers part of its neighbours).
    const auto red = [&image](QPointF p) {
        // A 3 x 3 search absorbs the rounding of floating-point positions onto pixels.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (qRed(image.pixel(int(std::floor(p.x())) + dx, int(std::floor(p.y())) + dy)) > 100)
                    return true;
        return false;
    };
    // The edges, each panel's number, and the knob.
    for (const Panel &p : all) {
        QVERIFY(red((p.corners[0] + p.corners[1]) / 2));
        bool numbered = false;
        // The number need not be centred exactly on the panel's centre, so a small grid of nearby
        // points is searched in steps of 2.
        for (int dx = -5; dx <= 5 && !numbered; dx += 2)
            for (int dy = -5; dy <= 5 && !numbered; dy += 2)
                numbered = red(p.centre + QPointF(dx, dy));
        QVERIFY2(numbered, qPrintable(QStringLiteral("panel %1 has no number").arg(p.number)));
    }
    const QPointF knob = handlePosition(layout, panel, centre);
    // Red just inside the knob's radius, none 5 pixels beyond it and none at its centre: the knob
    // is drawn as a ring and not as a filled disc.
    QVERIFY(red(knob + QPointF(HandleRadius - 1, 0)));
    QVERIFY(!red(knob + QPointF(HandleRadius + 5, 0)));
    QVERIFY(!red(knob));
}

void TestMosaicGeometry::draggingTheHandle_data()
{
    QTest::addColumn<double>("atPress");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<double>("angle");
    // About a centre at (0, 0): up is 0, left 90, down 180, right 270.
    QTest::newRow("from up to left: +90") << 0.0 << QPointF(0, -50) << QPointF(-80, 0) << 90.0;
    QTest::newRow("from up to right: 270") << 0.0 << QPointF(0, -50) << QPointF(10, 0) << 270.0;
    QTest::newRow("grabbed off the knob's middle, no jump")
        << 30.0 << QPointF(-24, -40) << QPointF(-24, -40) << 30.0;
    // The pointer is 20 degrees counter-clockwise from up; 350 + 20 = 370 wraps to 10.
    QTest::newRow("across north: 350 + 20 is 10") << 350.0 << QPointF(0, -50) << QPointF(-50 * std::sin(Pi / 9), -50 * std::cos(Pi / 9))
                                                  << 10.0;
    // The pointer's angle is 12.345 degrees, and the result is held to tenths as 12.3.
    QTest::newRow("held to tenths") << 0.0 << QPointF(0, -100) << QPointF(-100 * std::tan(12.345 * Pi / 180), -100)
                                    << 12.3;
    // The press is at left, 90 degrees; a pointer on the centre is expected to read as 0, so 45 +
    // 0 - 90 = -45 wraps to 315.
    QTest::newRow("pointer on the centre: as at press minus the grab") << 45.0 << QPointF(-10, 0) << QPointF(0, 0)
                                                                       << 315.0;
}

void TestMosaicGeometry::draggingTheHandle()
{
    QFETCH(double, atPress);
    QFETCH(QPointF, press);
    QFETCH(QPointF, pointer);
    QFETCH(double, angle);
    // The result depends on the pointer's turn relative to the press point, not on where the knob
    // itself was, so grabbing off its middle gives no jump.
    QCOMPARE(draggedAngleDeg(atPress, QPointF(0, 0), press, pointer), angle);
}

namespace {
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    // The projection parameter is clamped to the segment, so past either end the distance is taken
    // to that endpoint.
    const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return length(p - (a + ab * t));
}
} // namespace

void TestMosaicGeometry::panelNumbersOffTheNeighboursLines_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");
    QTest::addColumn<double>("overlap");
    // Overlaps up to the 50% maximum are used, where neighbouring panels' sides come closest to
    // each other's middles; 4x1 and 1x3 check single rows and columns.
    for (double overlap : {0.0, 10.0, 25.0, 30.0, 40.0, 50.0})
        for (double angle : {0.0, 30.0, 137.5})
            for (const QSize &grid : {QSize(3, 3), QSize(4, 1), QSize(1, 3)})
                QTest::addRow("%g%%, %g deg, %dx%d", overlap, angle, grid.width(), grid.height())
                    << angle << grid.width() << grid.height() << overlap;
}

void TestMosaicGeometry::panelNumbersOffTheNeighboursLines()
{
    QFETCH(double, angle);
    QFETCH(int, across);
    QFETCH(int, down);
    QFETCH(double, overlap);
    const QSizeF panel(200, 130);
    const std::vector<Panel> all = panels({angle, across, down, overlap}, panel, QPointF(1000, 1000));
    // Each number lies inside its own panel and at least an eighth of the
    // panel's shorter side (16 pixels here) from every panel's side.
    for (const Panel &p : all) {
        QVERIFY(p.corners.containsPoint(p.numberAt, Qt::OddEvenFill));
        // Every panel's sides are checked, including the number's own panel, so a number may sit
        // neither on its own border nor on a neighbour's overlapping edge.
        for (const Panel &other : all)
            for (int i = 0; i < 4; ++i) {
                const double d = distanceToSegment(p.numberAt, other.corners[i], other.corners[(i + 1) % 4]);
                QVERIFY2(d >= 16, qPrintable(QStringLiteral("number %1 is %2 px from a side of panel %3")
                                                 .arg(p.number)
                                                 .arg(d)
                                                 .arg(other.number)));
            }
        // Numbers of different panels are also expected to stay at least 50 pixels apart, so they
        // cannot overlap one another.
        for (const Panel &other : all)
            if (other.number != p.number)
                QVERIFY(length(other.numberAt - p.numberAt) >= 50);
    }
}

void TestMosaicGeometry::panelNumbersReadOnBrightSky()
{
    // The pink core of M42 behind a 2x2 mosaic: each number has the frame's
    // red inside a black outline, whatever lies behind it; its type grows
    // with the panel.
    const QColor pink(255, 170, 200);
    for (const QSizeF panel : {QSizeF(60, 44), QSizeF(200, 130)}) {
        const std::vector<Panel> all = panels({0, 2, 2, 10}, panel, QPointF(250, 200));
        QImage image(500, 400, QImage::Format_ARGB32_Premultiplied);
        // A pale pink background where plain red text would have low contrast; the checks need
        // both dark outline pixels and saturated red ones.
        image.fill(pink);
        {
            QPainter painter(&image);
            mosaicpainter::drawMosaic(painter, all);
        }
        const int pixels = mosaicpainter::numberPixelSize(all.front());
        // The type size is expected to be a quarter of the shorter side: 44 / 4 = 11 and 130 / 4 =
        // 32.5, truncated to 32.
        QCOMPARE(pixels, int(std::min(panel.width(), panel.height()) / 4));
        for (const Panel &p : all) {
            int dark = 0;
            int red = 0;
            // The square searched is as wide as the type size on each side of the number's point,
            // and at least that many pixels of each colour are required.
            for (int dx = -pixels; dx <= pixels; ++dx)
                for (int dy = -pixels; dy <= pixels; ++dy) {
                    const QColor c = image.pixelColor(int(p.numberAt.x()) + dx, int(p.numberAt.y()) + dy);
                    if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                        ++dark;
                    if (c.red() > 200 && c.green() < 40 && c.blue() < 40)
                        ++red;
                }
            QVERIFY2(dark >= pixels && red >= pixels,
                     qPrintable(QStringLiteral("panel %1: %2 dark, %3 red").arg(p.number).arg(dark).arg(red)));
        }
    }
    // Too small to read: no number.
    QCOMPARE(mosaicpainter::numberPixelSize(panels({0, 2, 2, 0}, QSizeF(24, 20), QPointF(50, 50)).front()), 0);
    // 600 / 4 would be 150, yet the expected size is 36, so the type size is capped.
    QCOMPARE(mosaicpainter::numberPixelSize(panels({0, 2, 2, 0}, QSizeF(900, 600), QPointF(50, 50)).front()), 36);
}

void TestMosaicGeometry::panelNumbersInThePartSeen()
{
    // Zoomed in, the picture area shows only the top-left part of panel 1.
    const std::vector<Panel> all = panels({0, 2, 1, 0}, QSizeF(600, 400), QPointF(700, 400));
    const Panel &first = all.front();
    const QRectF seen(0, 0, 500, 300);
    QVERIFY(!seen.contains(first.numberAt));
    const QSizeF text(30, 24);
    const QPointF at = mosaicpainter::numberPosition(first, text, seen);
    // The number is expected inside the seen area, inset by half the text's size (15 by 12) so the
    // whole text shows, and still within its own panel.
    QVERIFY(seen.adjusted(15, 12, -15, -12).contains(at));
    QVERIFY(first.corners.containsPoint(at, Qt::OddEvenFill));
    // Where the number is seen anyway, it stays.
    QCOMPARE(mosaicpainter::numberPosition(first, text, QRectF(0, 0, 1400, 800)), first.numberAt);
    // A panel not seen at all keeps its place (nothing is drawn there).
    QCOMPARE(mosaicpainter::numberPosition(all.back(), text, seen), all.back().numberAt);
}

void TestMosaicGeometry::framingWindowBesideTheImageWindow_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("place");
    const QSize framing(340, 420);
    Q_UNUSED(framing);
    // The window's right edge is at 1099, and 1920 - 1099 leaves room for 340, so the place is
    // flush with that edge.
    QTest::newRow("room on the right") << QRect(100, 62, 999, 789) << QRect(0, 0, 1920, 1080) << QPoint(1099, 62);
    // The right edge is at 1387, leaving only 213 on a 1600-wide screen; the left has 388, so x =
    // 388 - 340 = 48.
    QTest::newRow("default place on 1600 wide: left") << QRect(388, 62, 999, 789) << QRect(0, 0, 1600, 1000)
                                                       << QPoint(48, 62);
    // With 100 on the right and 200 on the left, neither side fits 340, so the window goes to the
    // screen's left edge.
    QTest::newRow("no room either side: the left edge, over the controls")
        << QRect(200, 62, 1300, 789) << QRect(0, 0, 1600, 1000) << QPoint(0, 62);
    // Placed at the window's top, 800 + 420 would pass the screen's bottom at 1000, so y is pulled
    // up to 1000 - 420 = 580.
    QTest::newRow("kept on the screen") << QRect(100, 800, 999, 300) << QRect(0, 0, 1920, 1000)
                                        << QPoint(1099, 580);
}

void TestMosaicGeometry::framingWindowBesideTheImageWindow()
{
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, place);
    const QSize framing(340, 420);
    const QPoint at = framingwindowplace::besideWindow(window, framing, screen);
    QCOMPARE(at, place);
    // Whatever side is chosen, the framing window must lie wholly on the screen.
    QVERIFY(screen.contains(QRect(at, framing)));
    // Beside, never over the picture (the window's right part).
    const QRect picture(window.left() + 257, window.top(), window.width() - 257, window.height());
    QVERIFY(!QRect(at, framing).intersects(picture));
}

QTEST_MAIN(TestMosaicGeometry)
#include "tst_mosaicgeometry.moc"
