// A mosaic and a turned frame held on the sky as a user works the image
// window: zoom, "Fit Image", another camera, "Rotate Camera", another
// picture of the same sky; the angle typed as the position angle at the
// mosaic's centre; the pointer read-out and the popup menu over the frames.

#include "framingwindow.h"
#include "imagewindowfixture.h"
#include "panellist.h"
#include "skyprojection.h"
#include "viewgeometry.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QWheelEvent>

#include <cmath>
#include <functional>

class TestFramingOnSky : public QObject
{
    Q_OBJECT

private slots:
    void mosaicKeepsItsSkyCentre_data();
    void mosaicKeepsItsSkyCentre();
    void typedAngleIsThePositionAngleAtTheCentre_data();
    void typedAngleIsThePositionAngleAtTheCentre();
    void readoutAndMenuOverTheFrames_data();
    void readoutAndMenuOverTheFrames();
    void exactReadout_data();
    void exactReadout();
    void readoutFollowsThePicture();
    void keyboardAndScreenReaders();
    void angleBoxTakesPlainAngles_data();
    void angleBoxTakesPlainAngles();
    void mosaicCentredExactly();
    void countBoxesShowTheirSteps();
};

namespace {

constexpr double Pi = 3.141592653589793;

// A survey picture of `sizePx` square at `scale`"/px centred on (ra, dec).
SourcePicture surveyPicture(double raDeg, double decDeg, int sizePx = 1800, double scale = 2)
{
    SourcePicture shown;
    shown.picture = QImage(sizePx, sizePx, QImage::Format_RGB32);
    shown.picture.fill(Qt::darkBlue);
    shown.scaleArcsecPerPixel = scale;
    shown.sky = SourcePicture::Sky::Centre;
    shown.centreRaDeg = raDeg;
    shown.centreDecDeg = decDeg;
    shown.info.object = QStringLiteral("Target");
    shown.origin = PictureSource::SkyView;
    shown.request = QStringLiteral("https://skyview.gsfc.nasa.gov/x?%1,%2,%3").arg(raDeg).arg(decDeg).arg(sizePx);
    return shown;
}

void sendWheel(QWidget *target, int delta)
{
    // The event is aimed at the widget's middle, so a zoom pivots there; 120 is one wheel notch,
    // and its sign picks in or out.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

double separationArcsec(const skyposition::SkyPoint &a, const skyposition::SkyPoint &b)
{
    // Haversine distance: h = sin^2(dDec/2) + cos(Dec1) cos(Dec2) sin^2(dRA/2), then 2 asin(sqrt
    // h). It stays accurate at the sub-arc-second separations these tests compare.
    const double d2r = Pi / 180;
    const double s = std::sin((b.decDeg - a.decDeg) * d2r / 2);
    const double t = std::sin((b.raDeg - a.raDeg) * d2r / 2);
    const double h = s * s + std::cos(a.decDeg * d2r) * std::cos(b.decDeg * d2r) * t * t;
    return 2 * std::asin(std::sqrt(h)) / d2r * 3600;
}

// The sky under the middle of the frame's box as drawn: the box reaches
// alike on every side of the mosaic's centre.
skyposition::SkyPoint drawnCentreSky(const TForm2 &w)
{
    // Treats PaintBox1 and Image1 as having one parent: subtracting Image1's position turns the
    // box's middle into a point on the displayed picture, which is then scaled to picture pixels.
    const QPointF middle = QRectF(w.frames().PaintBox1->geometry()).center();
    const QPointF onPicture =
        displayedToPicture(middle - QPointF(w.Image1->pos()), w.Image1->pictureSize(), w.Image1->size());
    // Dereferenced without a check, so it needs a picture that has a sky mapping and a point that
    // maps.
    return *w.shown().skyMapping()->pixelToSky(onPicture);
}

// The sky one screen pixel covers now.
double screenPixelArcsec(const TForm2 &w)
{
    // Picture scale times picture pixels per screen pixel. For example, an 1800-pixel picture at
    // 2"/px shown 738 pixels wide gives 2 x 1800 / 738, about 4.88".
    return w.shown().CurrentImage.ScaleArcsecPerPixel * w.Image1->pictureSize().width() / w.Image1->width();
}

void mouseDrag(TForm2 &w, QWidget *on, QPoint from, QPoint by)
{
    // Events go to the top-level window, so the start point is converted from the target widget
    // into window coordinates.
    const QPoint start = on->mapTo(&w, from);
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, start);
    // A halfway move comes before the final one, so the drag is seen to move before the release.
    QTest::mouseMove(w.windowHandle(), start + by / 2);
    QTest::mouseMove(w.windowHandle(), start + by);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, start + by);
}

using Action = std::function<void(ImageWindowFixture &, TForm2 &)>;

} // namespace

// Registered so that QFETCH can carry lambdas and layouts as test data.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(mosaicgeometry::MosaicLayout)

void TestFramingOnSky::mosaicKeepsItsSkyCentre_data()
{
    QTest::addColumn<mosaicgeometry::MosaicLayout>("layout");
    QTest::addColumn<Action>("action");

    // Each action acts like a user on an open window. The fixture argument lets an action reach
    // the fixture, though none of these does.
    const Action threeWheelSteps = [](ImageWindowFixture &, TForm2 &w) {
        for (int i = 0; i < 3; ++i)
            sendWheel(w.ScrollBox1, 120);
    };
    const Action outAndIn = [](ImageWindowFixture &, TForm2 &w) {
        sendWheel(w.ScrollBox1, -120);
        sendWheel(w.ScrollBox1, -120);
        sendWheel(w.ScrollBox1, 120);
    };
    const Action fitAfterZoom = [](ImageWindowFixture &, TForm2 &w) {
        for (int i = 0; i < 4; ++i)
            sendWheel(w.ScrollBox1, 120);
        w.Button4->click();
    };
    const Action focalLength = [](ImageWindowFixture &, TForm2 &w) {
        CameraOpticsData longer{15, 10.5};
        w.DallaForm1(1, longer);
    };
    const Action sensor = [](ImageWindowFixture &, TForm2 &w) { w.DallaForm1(1, CameraOpticsData{23.4, 15.6}); };
    const Action rotate = [](ImageWindowFixture &, TForm2 &w) { w.frames().CheckBox2->click(); };
    // Same sky centre, but 1500 pixels at 4"/px covers 100' against the first picture's 1800 x 2"
    // = 60', so every pixel position of the mosaic changes.
    const Action widerPicture = [](ImageWindowFixture &, TForm2 &w) {
        w.showSourcePicture(surveyPicture(83.625, 22.017, 1500, 4));
    };

    // The layout fields read as angle, panels across, panels down and overlap percent, matching
    // the caption test's 3 x 2 at 30 degrees with 20%.
    const mosaicgeometry::MosaicLayout mosaic{0, 2, 3, 10};
    const mosaicgeometry::MosaicLayout turned{30, 1, 1, 0};
    const mosaicgeometry::MosaicLayout both{137.5, 3, 2, 20};
    QTest::newRow("2x3, three wheel steps in") << mosaic << threeWheelSteps;
    QTest::newRow("turned, three wheel steps in") << turned << threeWheelSteps;
    QTest::newRow("3x2 at 137.5, out and in") << both << outAndIn;
    QTest::newRow("2x3, Fit Image after zooming") << mosaic << fitAfterZoom;
    QTest::newRow("2x3, longer focal length") << mosaic << focalLength;
    QTest::newRow("turned, another sensor") << turned << sensor;
    QTest::newRow("3x2 at 137.5, Rotate Camera") << both << rotate;
    QTest::newRow("2x3, another picture of the same sky") << mosaic << widerPicture;
    QTest::newRow("turned, another picture of the same sky") << turned << widerPicture;
}

void TestFramingOnSky::mosaicKeepsItsSkyCentre()
{
    QFETCH(mosaicgeometry::MosaicLayout, layout);
    QFETCH(Action, action);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showSourcePicture(surveyPicture(83.625, 22.017));
    // A camera is set and CheckBox1 and Button5 are clicked so that frames exist and sit on the
    // picture before the layout is applied.
    w.DallaForm1(1, CameraOpticsData{10, 7});
    w.frames().CheckBox1->click();
    w.frames().Button5->click();
    w.frames().framingWindow()->setLayout(layout);
    // Off the picture's centre, by the mouse.
    mouseDrag(w, w.frames().PaintBox1, w.frames().PaintBox1->rect().center(), QPoint(-90, 55));
    // Checked before the action as well, so a failure afterwards is caused by the action and not
    // by the drag.
    const skyposition::SkyPoint before = drawnCentreSky(w);
    // Row 0 of the panel list is the whole mosaic's centre, as the framing window's table labels
    // it "Mosaic".
    const skyposition::SkyPoint planned = w.frames().currentPlan().panels.rows.at(0).centre;
    QVERIFY2(separationArcsec(before, planned) <= screenPixelArcsec(w),
             qPrintable(QString::number(separationArcsec(before, planned))));

    action(f, w);

    // The list keeps the very position; the drawing keeps it to the screen
    // pixel it is drawn on.
    const skyposition::SkyPoint listed = w.frames().currentPlan().panels.rows.at(0).centre;
    // The stored sky position must survive the action to within 0.01", i.e. it is not recomputed
    // from rounded screen positions.
    QVERIFY2(separationArcsec(listed, planned) < 0.01, qPrintable(QString::number(separationArcsec(listed, planned))));
    // The allowance is the current screen pixel, which shrinks after zooming in: for example,
    // three steps in make it smaller than the 4.88" of the fitted view.
    const double drawnOff = separationArcsec(drawnCentreSky(w), planned);
    QVERIFY2(drawnOff <= screenPixelArcsec(w), qPrintable(QStringLiteral("%1\" off, a screen pixel is %2\"")
                                                              .arg(drawnOff)
                                                              .arg(screenPixelArcsec(w))));
}

void TestFramingOnSky::typedAngleIsThePositionAngleAtTheCentre_data()
{
    QTest::addColumn<double>("decDeg");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("across");

    // Each row gives a declination, the angle as typed (one decimal, as the table shows it) and
    // the panels across in a two-down mosaic with 10% overlap at angle 1.
    QTest::newRow("Dec +84, 0.0, a mosaic off the middle") << 84.0 << "0.0" << 3;
    QTest::newRow("Dec +84, 137.5, 1x2") << 84.0 << "137.5" << 1;
    QTest::newRow("Dec +45, 30.0 after a drag") << 45.0 << "30.0" << 2;
    QTest::newRow("Dec -70, 270.5") << -70.0 << "270.5" << 2;
}

void TestFramingOnSky::typedAngleIsThePositionAngleAtTheCentre()
{
    QFETCH(double, decDeg);
    QFETCH(QString, typed);
    QFETCH(int, across);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A 3-degree picture, so that hour circles lean well across it.
    w.showSourcePicture(surveyPicture(10.0, decDeg, 1800, 6));
    w.DallaForm1(1, CameraOpticsData{20, 14});
    w.frames().CheckBox1->click();
    w.frames().Button5->click();
    w.frames().framingWindow()->setLayout({1, across, 2, 10});
    // The drag by (-200, -150) puts the mosaic off the picture's centre, where north differs from
    // picture-up.
    mouseDrag(w, w.frames().PaintBox1, w.frames().PaintBox1->rect().center(), QPoint(-200, -150));
    w.frames().FramingButton->click();
    AngleBox *box = w.frames().framingWindow()->angleBox;
    // selectAll first so the typed text replaces the box's value instead of being inserted into
    // it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);

    // The list shows what was typed for the whole mosaic.
    QTableWidget *table = w.frames().framingWindow()->panelTable;
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Mosaic"));
    // Column 3 is the angle, shown exactly as typed.
    QCOMPARE(table->item(0, 3)->text(), typed);

    // Drawn so: the knob points from the centre at the typed angle from
    // north through east there, north found by stepping a little north on
    // the sky and back to the picture.
    const skyposition::SkyPoint centre = w.frames().currentPlan().panels.rows.at(0).centre;
    const QPointF centreOnPicture = *w.shown().skyMapping()->skyToPixel(centre);
    // A step of 0.01 degree north is small enough to give the local direction of north on the
    // picture and large enough to stay well above rounding.
    const QPointF northOnPicture = *w.shown().skyMapping()->skyToPixel({centre.raDeg, centre.decDeg + 0.01});
    const QPointF north = northOnPicture - centreOnPicture;
    // Both the handle and the centre are in window coordinates: the centre goes picture pixel to
    // displayed point, then is offset by Image1's position.
    const QPointF knob = *w.frames().rotationHandle()
                         - (QPointF(w.Image1->pos())
                            + pictureToDisplayed(centreOnPicture, w.Image1->pictureSize(), w.Image1->size()));
    // Counter-clockwise as seen (y down) from north to the knob.
    double turn = std::atan2(north.x() * knob.y() - north.y() * knob.x(), north.x() * knob.x() + north.y() * knob.y())
                  * 180 / Pi;
    // atan2 of the cross and dot products gives the signed angle from north to the knob in screen
    // coordinates; negating and wrapping with fmod puts it into 0 to 360.
    turn = std::fmod(-turn + 360, 360);
    const double wanted = typed.toDouble();
    // remainder wraps the difference into -180..180, so 359.9 against a typed 0.0 counts as 0.1
    // off, not 359.9.
    const double off = std::abs(std::remainder(turn - wanted, 360.0));
    QVERIFY2(off < 0.3, qPrintable(QStringLiteral("knob at %1, typed %2").arg(turn).arg(wanted)));
}

void TestFramingOnSky::readoutAndMenuOverTheFrames_data()
{
    QTest::addColumn<mosaicgeometry::MosaicLayout>("layout");
    // The pointer's place as fractions of PaintBox1's width and height, and whether a left drag
    // there should move the frames rather than the picture.
    QTest::addColumn<QPointF>("where"); // a fraction of the frame's box
    QTest::addColumn<bool>("dragsFrames");

    QTest::newRow("single frame, inside") << mosaicgeometry::MosaicLayout{} << QPointF(0.3, 0.6) << true;
    QTest::newRow("turned frame, inside") << mosaicgeometry::MosaicLayout{45, 1, 1, 0} << QPointF(0.5, 0.5) << true;
    // At (0.03, 0.97) the bounding box of a frame turned 45 degrees has no frame, so that corner
    // belongs to the picture.
    QTest::newRow("turned frame, empty corner")
        << mosaicgeometry::MosaicLayout{45, 1, 1, 0} << QPointF(0.03, 0.97) << false;
    // Thirty-six panels cover most of the picture, yet a point inside them must still read out the
    // picture below.
    QTest::newRow("mosaic over the picture, inside")
        << mosaicgeometry::MosaicLayout{30, 6, 6, 0} << QPointF(0.5, 0.4) << true;
}

void TestFramingOnSky::readoutAndMenuOverTheFrames()
{
    QFETCH(mosaicgeometry::MosaicLayout, layout);
    QFETCH(QPointF, where);
    QFETCH(bool, dragsFrames);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showSourcePicture(surveyPicture(83.625, 22.017));
    w.DallaForm1(1, CameraOpticsData{10, 7});
    w.frames().CheckBox1->click();
    w.frames().Button5->click();
    w.frames().framingWindow()->setLayout(layout);
    const QRect box = w.frames().PaintBox1->geometry();
    const QPoint inFrameBox(int(box.width() * where.x()), int(box.height() * where.y()));
    const QPoint at = w.frames().PaintBox1->mapTo(&w, inFrameBox);
    // The frames' box must be the top widget at that point, so what follows checks events that
    // pass through it.
    QCOMPARE(w.childAt(at), w.frames().PaintBox1);

    // The read-out of the picture below the frames.
    QTest::mouseMove(w.windowHandle(), w.mapTo(&w, QPoint(5, 5)));
    QTest::mouseMove(w.windowHandle(), at);
    const QPoint onPicture = w.Image1->mapFrom(&w, at);
    // The status read-out is that of the picture point under the frames, computed as if the
    // pointer were on Image1 directly.
    QCOMPARE(w.statusText(3), skyposition::pointerText(*w.pointerSkyAt(onPicture), w.Image1->width()));

    // The right button opens the picture's menu, whose "Center Image" centres
    // the point under it.
    QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, at);
    QTRY_VERIFY(w.PopupMenu1->isVisible());
    w.Center1->trigger();
    w.PopupMenu1->hide();
    // The expected position comes from the same geometry helper, given the point under the click
    // in ScrollBox1 coordinates.
    QCOMPARE(w.Image1->pos(), viewgeometry::centreImageAt(QRect(QPoint(0, 2), QSize(738, 738)), w.ScrollBox1->size(),
                                                          w.ScrollBox1->mapFrom(&w, at)));

    // A left press drags the frames only on them.
    w.Button4->click();
    w.frames().Button5->click();
    const QPoint pictureAt = w.Image1->pos();
    const QPoint framesAt = w.frames().PaintBox1->pos();
    // Recomputed from PaintBox1's current size, since fitting may have changed the box.
    const QPoint press = w.frames().PaintBox1->mapTo(&w, QPoint(int(w.frames().PaintBox1->width() * where.x()),
                                                        int(w.frames().PaintBox1->height() * where.y())));
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, press);
    QTest::mouseMove(w.windowHandle(), press + QPoint(10, 6));
    QTest::mouseMove(w.windowHandle(), press + QPoint(20, 12));
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, press + QPoint(20, 12));
    // A press on a frame moves only the frames by (20, 12); a press on empty box area moves the
    // picture and leaves the frames in place.
    QCOMPARE(w.Image1->pos(), dragsFrames ? pictureAt : pictureAt + QPoint(20, 12));
    QCOMPARE(w.frames().PaintBox1->pos(), dragsFrames ? framesAt + QPoint(20, 12) : framesAt);
}

void TestFramingOnSky::exactReadout_data()
{
    QTest::addColumn<double>("raDeg");
    QTest::addColumn<double>("decDeg");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("text");

    // Made by tests/viewer/reference/pointerreadout.py (astropy).
    QTest::newRow("(83.625, 22.017) at 0,0") << 83.625 << 22.017 << QPoint(0, 0) << QStringLiteral("Pointer RA/Dec. 05:36:39.7 / +22:30:55 738");
    QTest::newRow("(83.625, 22.017) at 369,369") << 83.625 << 22.017 << QPoint(369, 369) << QStringLiteral("Pointer RA/Dec. 05:34:29.8 / +22:00:59 738");
    QTest::newRow("(83.625, 22.017) at 737,737") << 83.625 << 22.017 << QPoint(737, 737) << QStringLiteral("Pointer RA/Dec. 05:32:21.2 / +21:31:01 738");
    QTest::newRow("(83.625, 22.017) at 100,600") << 83.625 << 22.017 << QPoint(100, 600) << QStringLiteral("Pointer RA/Dec. 05:36:04.0 / +21:42:10 738");
    QTest::newRow("(0.1, 84.0) at 0,0") << 0.1 << 84.0 << QPoint(0, 0) << QStringLiteral("Pointer RA/Dec. 00:21:10.7 / +84:28:36 738");
    QTest::newRow("(0.1, 84.0) at 369,369") << 0.1 << 84.0 << QPoint(369, 369) << QStringLiteral("Pointer RA/Dec. 00:00:22.4 / +83:59:58 738");
    QTest::newRow("(0.1, 84.0) at 737,737") << 0.1 << 84.0 << QPoint(737, 737) << QStringLiteral("Pointer RA/Dec. 23:42:47.4 / +83:28:54 738");
    QTest::newRow("(0.1, 84.0) at 100,600") << 0.1 << 84.0 << QPoint(100, 600) << QStringLiteral("Pointer RA/Dec. 00:13:37.1 / +83:40:33 738");
}

void TestFramingOnSky::exactReadout()
{
    QFETCH(double, raDeg);
    QFETCH(double, decDeg);
    QFETCH(QPoint, pointer);
    QFETCH(QString, text);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // Not shown: the read-out is driven by calling Image1MouseMove directly, so no window needs to
    // be exposed.
    w.showSourcePicture(surveyPicture(raDeg, decDeg));
    // An 1800-pixel picture is shown 738 pixels square, the size the reference texts assume.
    QCOMPARE(w.Image1->size(), QSize(738, 738));
    // Off: the read-out as it always was, in decimal hours and degrees.
    w.Image1MouseMove(pointer);
    // Default form: a decimal point and no colons.
    QVERIFY(w.statusText(3).contains(QLatin1Char('.')) && !w.statusText(3).contains(QLatin1Char(':')));
    // "True Sky Positions" on: the projection's position of the pixel's middle.
    w.TrueSky1->setChecked(true);
    w.Image1MouseMove(pointer);
    QCOMPARE(w.statusText(3), text);
    // Under a comma locale the sexagesimal texts keep their point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w.Image1MouseMove(pointer);
    QCOMPARE(w.statusText(3), text);
}

void TestFramingOnSky::readoutFollowsThePicture()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showSourcePicture(surveyPicture(83.625, 22.017));
    const QPoint resting = w.Image1->mapTo(&w, QPoint(200, 300));
    // The system cursor is placed as well as the test pointer, so that later read-outs find the
    // pointer resting over the same window point.
    QCursor::setPos(w.mapToGlobal(resting));
    QTest::mouseMove(w.windowHandle(), resting);
    const QString before = w.statusText(3);
    QVERIFY(!before.isEmpty());

    // A zoom moves the picture under the resting pointer: the read-out is
    // of the point under it now.
    sendWheel(w.ScrollBox1, 120);
    // The window point stays fixed while the picture moves, so the point to compare is mapped
    // again after the zoom.
    const QPoint under = w.Image1->mapFrom(&w, resting);
    QCOMPARE(w.statusText(3), skyposition::pointerText(*w.pointerSkyAt(under), w.Image1->width()));
    // A zoom that changes nothing under the pointer would pass the first comparison, so the text
    // must also differ from before.
    QVERIFY(w.statusText(3) != before);

    // A picture without sky coordinates comes: nothing is read out.
    f.choose(0);
    // An empty text, not a stale one from the previous picture.
    QCOMPARE(w.statusText(3), QString());
}

void TestFramingOnSky::keyboardAndScreenReaders()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showSourcePicture(surveyPicture(83.625, 22.017));
    w.DallaForm1(1, CameraOpticsData{10, 7});
    w.frames().CheckBox1->click();
    w.frames().Button5->click();
    w.frames().framingWindow()->setLayout({30, 3, 2, 20});
    w.frames().FramingButton->click();
    FramingWindow *framing = w.frames().framingWindow();
    QVERIFY(QTest::qWaitForWindowExposed(framing));
    // Focus and key events go to the active window, so the framing window must be active first.
    QApplication::setActiveWindow(framing);

    // Tab leaves the panel list for the next control.
    framing->panelTable->setFocus();
    // A current cell at (2, 1) shows that Tab leaves the table instead of moving to the next cell,
    // and that Ctrl+C copies more than that cell.
    framing->panelTable->setCurrentCell(2, 1);
    QTest::keyClick(framing->panelTable, Qt::Key_Tab);
    QVERIFY(!framing->panelTable->hasFocus());
    QCOMPARE(QApplication::focusWidget(), framing->copyButton);
    // Ctrl+C on the list copies all of it.
    framing->panelTable->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(framing->panelTable, Qt::Key_C, Qt::ControlModifier);
    // The whole list, built by panellist's own clipboard text.
    QCOMPARE(QGuiApplication::clipboard()->text(), panellist::clipboardText(*framing->panelList()));

    // The centre typed as the list writes it moves the mosaic there.
    const QString ra = QStringLiteral("05:34:40.0");
    const QString dec = QStringLiteral("+22:05:00");
    framing->centreRaBox->setFocus();
    framing->centreRaBox->selectAll();
    QTest::keyClicks(framing->centreRaBox, ra);
    framing->centreDecBox->setFocus();
    framing->centreDecBox->selectAll();
    QTest::keyClicks(framing->centreDecBox, dec);
    // Return in the Dec box applies both boxes.
    QTest::keyClick(framing->centreDecBox, Qt::Key_Return);
    QCOMPARE(framing->panelTable->item(0, 1)->text(), ra);
    QCOMPARE(framing->panelTable->item(0, 2)->text(), dec);

    // Escape closes the framing window.
    framing->angleBox->setFocus();
    QTest::keyClick(framing->angleBox, Qt::Key_Escape);
    QVERIFY(!framing->isVisible());

    // With the picture focused the arrow keys move the frames.
    QApplication::setActiveWindow(&w);
    w.Image1->setFocus();
    const QPoint before = w.frames().PaintBox1->pos();
    QTest::keyClick(w.Image1, Qt::Key_Left);
    QTest::keyClick(w.Image1, Qt::Key_Down, Qt::ShiftModifier);
    // A plain arrow moves one pixel and a Shift arrow moves ten: Left gives (-1, 0) and Shift+Down
    // gives (0, 10).
    QCOMPARE(w.frames().PaintBox1->pos(), before + QPoint(-1, 10));

    // Shift+F10 opens the picture's menu; a screen reader reads its items.
    QTest::keyClick(w.Image1, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(w.PopupMenu1->isVisible());
    // Queried through the accessibility interface, so the names are the ones a screen reader gets.
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(w.PopupMenu1);
    QVERIFY(menu);
    QStringList read;
    for (int i = 0; i < menu->childCount(); ++i)
        read << menu->child(i)->text(QAccessible::Name);
    QVERIFY2(read.contains(QStringLiteral("Center Image")), qPrintable(read.join(QLatin1Char('|'))));
    QVERIFY(read.contains(QStringLiteral("Save Framing...")));
    w.PopupMenu1->hide();

    // No two items of the menu share a mnemonic.
    QMap<QChar, QString> letters;
    for (const QAction *item : w.PopupMenu1->actions()) {
        const QString text = item->text();
        // The mnemonic is the character after the first '&'. Separators and items without one are
        // left out of the check.
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (item->isSeparator() || amp < 0)
            continue;
        const QChar letter = text.at(amp + 1).toLower();
        // On a clash the message names both items and the shared letter.
        QVERIFY2(!letters.contains(letter),
                 qPrintable(QStringLiteral("%1 and %2 share %3").arg(letters.value(letter), text, letter)));
        letters.insert(letter, text);
    }
}

void TestFramingOnSky::angleBoxTakesPlainAngles_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("angle");

    // Each row gives the default locale, the text typed and the angle expected afterwards; 12.5,
    // the value set before typing, means the text was refused.
    QTest::newRow("360 is a full turn") << "en_US" << "360" << 0.0;
    QTest::newRow("360,0 in a comma locale") << "de_DE" << "360,0" << 0.0;
    // 359.96 shows as 360.0 at one decimal, so it is kept as a full turn, 0.0.
    QTest::newRow("359.96 rounds to a full turn") << "en_US" << "359.96" << 0.0;
    QTest::newRow("an exponent is no angle") << "en_US" << "1e2" << 12.5;
    QTest::newRow("nor a sign") << "en_US" << "-5" << 12.5;
    QTest::newRow("a plain angle") << "de_DE" << "45,5" << 45.5;
    // A decimal point is accepted even where the locale's separator is a comma.
    QTest::newRow("a point in a comma locale") << "de_DE" << "45.5" << 45.5;
}

void TestFramingOnSky::angleBoxTakesPlainAngles()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, angle);

    // Set before the window is built, so the box takes this locale.
    QLocale::setDefault(QLocale(locale));
    FramingWindow framing;
    framing.angleBox->setValue(12.5);
    framing.angleBox->selectAll();
    QTest::keyClicks(framing.angleBox, typed);
    QTest::keyClick(framing.angleBox, Qt::Key_Return);
    QCOMPARE(framing.layout().angleDeg, angle);
    // The box shows the value again at one decimal in the current locale, e.g. "45,5" under de_DE
    // for both 45,5 and 45.5.
    QCOMPARE(framing.angleBox->text(), QLocale().toString(angle, 'f', 1));
    // Back to US English so that later tests read and write numbers with a point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestFramingOnSky::mosaicCentredExactly()
{
    // "Center FOV" puts a mosaic's centre on the very middle of the picture
    // area, not half a screen pixel off.
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // At 6"/px the picture is shown more coarsely, where half a screen pixel off would exceed the
    // 0.01" allowed below.
    w.showSourcePicture(surveyPicture(83.625, 22.017, 1800, 6));
    w.DallaForm1(1, CameraOpticsData{21, 15});
    w.frames().CheckBox1->click();
    // The layout is set before Button5 here, so the centring has to take the full 2 x 2 mosaic
    // into account.
    w.frames().framingWindow()->setLayout({30, 2, 2, 10});
    w.frames().Button5->click();
    // The exact middle of the visible area, in ScrollBox1 coordinates with half-pixel precision;
    // Image1's position is then removed to reach the picture.
    const QPointF middle(w.ScrollBox1->width() / 2.0, w.ScrollBox1->height() / 2.0);
    const QPointF onPicture =
        displayedToPicture(middle - QPointF(w.Image1->pos()), w.Image1->pictureSize(), w.Image1->size());
    const skyposition::SkyPoint wanted = *w.shown().skyMapping()->pixelToSky(onPicture);
    QVERIFY(separationArcsec(w.frames().currentPlan().panels.rows.at(0).centre, wanted) < 0.01);
}

void TestFramingOnSky::countBoxesShowTheirSteps()
{
    // In the image window's dark look the panel and overlap boxes show
    // their step arrows: yellow in the boxes' right-hand part.
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    w.frames().FramingButton->click();
    FramingWindow *framing = w.frames().framingWindow();
    QVERIFY(QTest::qWaitForWindowExposed(framing));
    // Across is set to 3 before the grab, so the box shows a value different from the one it
    // started with.
    framing->acrossBox->setValue(3);
    for (QSpinBox *box : {framing->acrossBox, framing->downBox, framing->overlapBox}) {
        const QImage seen = box->grab().toImage();
        int yellow = 0;
        // Only the 16 rightmost columns, where the step arrows are drawn, are searched.
        for (int x = seen.width() - 16; x < seen.width(); ++x)
            for (int y = 0; y < seen.height(); ++y) {
                const QColor c = seen.pixelColor(x, y);
                // Yellow means strong red and green with little blue; at least ten such pixels
                // count as visible arrows.
                if (c.red() > 200 && c.green() > 200 && c.blue() < 80)
                    ++yellow;
            }
        QVERIFY2(yellow >= 10, qPrintable(QStringLiteral("%1: %2 yellow pixels").arg(box->objectName()).arg(yellow)));
    }
}

QTEST_MAIN(TestFramingOnSky)
#include "tst_framingonsky.moc"
