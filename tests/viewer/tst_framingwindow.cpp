// Framing in the image window driven as a user drives it: the camera angle
// typed and turned with the knob, a mosaic on a survey picture, its panel
// list, the plan saved and opened in a window made afresh, a bad plan, the
// framed picture and the true sky positions under the pointer.

#include "framingplan.h"
#include "framingwindow.h"
#include "gifbytes.h"
#include "imagewindowfixture.h"
#include "loopbackserver.h"
#include "mirroredmapping.h"
#include "settings.h"
#include "sexagesimal.h"
#include "skyposition.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSpinBox>
#include <QTableWidget>

// Each private slot is one Qt Test case, run in declaration order by QTEST_MAIN; a slot ending in
// _data supplies the rows that the slot of the same name without it then runs once per row.
class TestFramingWindow : public QObject
{
    Q_OBJECT

private slots:
    void typedAngleTurnsTheFrame_data();
    void typedAngleTurnsTheFrame();
    void knobDraggedWithTheMouse();
    void angleTurnsTowardsEast_data();
    void angleTurnsTowardsEast();
    void pressBesideTurnedFramesDragsThePicture();
    void mosaicPlanSavedAndReopened();
    void badPlanChangesNothing_data();
    void badPlanChangesNothing();
    void planWhosePictureFailsChangesNothing_data();
    void planWhosePictureFailsChangesNothing();
    void skyMapPlanSaysTheServersError();
    void panelListCopiedAndSaved();
    void framedPictureSaved();
    void trueSkyPositionsRemembered();
};

namespace {

// Sky centre given to every survey picture built here; the same numbers appear in the request
// paths the loopback server answers, so a plan's saved request matches a body the server holds.
constexpr double CentreRaDeg = 83.625;
constexpr double CentreDecDeg = 22.017;

// Maps a point from a control's own coordinates into the window's, because the QTest mouse events
// below go to the window handle rather than to the control.
QPoint inWindow(TForm2 &w, QWidget *control, QPoint at)
{
    return control->mapTo(&w, at);
}

// A 1800 x 1800 survey picture of one degree, as the Surveys page hands it over.
SourcePicture surveyPicture(const QString &request)
{
    // At 2"/pixel the 1800-pixel side covers 3600", the one degree named above; the sky centre
    // gives the picture sky coordinates, which the catalogue picture chosen with f.choose(0)
    // lacks.
    SourcePicture shown;
    shown.picture = QImage::fromData(jpegOf(1800, 1800));
    shown.scaleArcsecPerPixel = 2;
    shown.sky = SourcePicture::Sky::Centre;
    shown.centreRaDeg = CentreRaDeg;
    shown.centreDecDeg = CentreDecDeg;
    shown.info.object = QStringLiteral("M 1 Crab Nebula");
    shown.origin = PictureSource::SkyView;
    shown.request = request;
    return shown;
}

// The frame on, a camera of 10' x 7' behind a named telescope, the frame centred.
void frameOn(ImageWindowFixture &f, TForm2 &w)
{
    // At the survey picture's 2"/pixel the 10' side of this field is 600" / 2 = 300 picture pixels
    // and the 7' side 210; framedPictureSaved relies on the 300.
    f.optics = CameraOpticsData{10, 7};
    // The train's name and 1000 come back in the message checked when a plan is opened with
    // another camera.
    f.optics.train = {QStringLiteral("ZWO ASI533MC"), 1000, 200, 1};
    // The optics reach the window before the frame is switched on, so the frame takes this
    // camera's field; CheckBox1 is the on state that FramingState records.
    w.DallaForm1(1, f.optics);
    w.frames().CheckBox1->click();
    w.frames().Button5->click();
}

// Everything an opened plan could change in the framing, compared whole through the defaulted
// operator== to show that a rejected plan left the window untouched.
struct FramingState
{
    mosaicgeometry::MosaicLayout layout;
    bool frameOn = false;
    bool rotated = false;
    std::optional<PictureSource> origin;
    QString request;
    QRect frameBox;
    QSize picture;

    bool operator==(const FramingState &) const = default;
};

FramingState stateOf(const TForm2 &w)
{
    // The values fill FramingState's fields in declaration order, so this list must follow that
    // order.
    return {w.frames().framingLayout(), w.frames().CheckBox1->isChecked(), w.frames().CheckBox2->isChecked(), w.shown().origin(),
            w.shown().request(), w.frames().PaintBox1->geometry(), w.Image1->pictureSize()};
}

} // namespace

void TestFramingWindow::typedAngleTurnsTheFrame_data()
{
    // Each row types an angle under a default locale and gives the angle the layout should hold
    // and the text the box shows after one Up key.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("shownAfterUp");

    // One Up step adds 0.1, so 30.5 shows 30.6, in the locale's own decimal sign.
    QTest::newRow("point") << "en_US" << "30.5" << 30.5 << "30.6";
    QTest::newRow("comma") << "de_DE" << "30,5" << 30.5 << "30,6";
    QTest::newRow("up wraps past 359.9") << "en_US" << "359.9" << 359.9 << "0.0";
    // 400 is held to the top of the range, 359.9, and one step up from there wraps to 0.0 as in
    // the row before.
    QTest::newRow("beyond the range is held to it") << "en_US" << "400" << 359.9 << "0.0";
}

void TestFramingWindow::typedAngleTurnsTheFrame()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, angle);
    QFETCH(QString, shownAfterUp);

    ImageWindowFixture f;
    f.writeAll();
    // Set before the window opens so the angle box reads and writes this locale's decimal sign.
    QLocale::setDefault(QLocale(locale));
    TForm2 &w = f.open();
    f.choose(0);
    frameOn(f, w);
    // Kept to compare against after the frame turns and after it comes back to 0.
    const QRect single = w.frames().PaintBox1->geometry();
    QVERIFY(!w.frames().PaintBox1->hasMosaic());
    QVERIFY(!w.frames().rotationHandle());

    AngleBox *box = w.frames().framingWindow()->angleBox;
    // Selecting first makes the typed text replace the current angle instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w.frames().framingLayout().angleDeg, angle);
    // A nonzero angle turns the frame into a mosaic with a knob, even for a single panel.
    QVERIFY(w.frames().PaintBox1->hasMosaic());
    QVERIFY(w.frames().rotationHandle());
    // The frame turns about its centre: the box grows by as much on every side.
    QCOMPARE(w.frames().PaintBox1->geometry().center(), single.center());

    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->text(), shownAfterUp);
    // Only the wrapping rows come back to 0, and only there is the single frame expected again.
    if (shownAfterUp.startsWith(QLatin1String("0"))) {
        // Back at 0: the single frame exactly as before, no knob.
        QCOMPARE(w.frames().framingLayout().angleDeg, 0.0);
        QVERIFY(!w.frames().PaintBox1->hasMosaic());
        QCOMPARE(w.frames().PaintBox1->geometry(), single);
    }
}

void TestFramingWindow::knobDraggedWithTheMouse()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // Shown and exposed so the mouse events below reach a laid-out window at real screen
    // positions.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.choose(0);
    frameOn(f, w);
    // The knob shows while the framing window is open, also at angle 0;
    // closed, the frame is the plain rectangle again.
    const QRect single = w.frames().PaintBox1->geometry();
    QVERIFY(!w.frames().rotationHandle());
    // Opening the framing window brings the knob without turning anything; hiding it takes the
    // knob away, and the second click reopens it for the drag.
    w.frames().FramingButton->click();
    QVERIFY(w.frames().rotationHandle());
    QCOMPARE(w.frames().PaintBox1->geometry().center(), single.center());
    w.frames().framingWindow()->hide();
    QVERIFY(!w.frames().rotationHandle());
    QCOMPARE(w.frames().PaintBox1->geometry(), single);
    w.frames().FramingButton->click();

    // Frame centre on the picture and picture position before the drag, checked after it to show
    // that turning neither moves the frame nor scrolls the picture.
    const QPointF centre = w.frames().mosaicCentreOnPicture();
    const QPoint pictureAt = w.Image1->pos();
    const QPointF knob = *w.frames().rotationHandle();

    // A quarter turn counter-clockwise about the frame's centre on the screen.
    const QPoint box = w.ScrollBox1->mapTo(&w, QPoint(0, 0));
    const QPointF middle = QPointF(w.frames().PaintBox1->geometry().topLeft()) + QPointF(w.frames().PaintBox1->width() / 2.0,
                                                                               w.frames().PaintBox1->height() / 2.0);
    const QPointF arm = knob - middle;
    // (y, -x) turns the arm a quarter turn; with screen y pointing down, a knob straight above the
    // middle at (0, -r) goes to (-r, 0), to the left, which is counter-clockwise on screen.
    const QPointF turnedArm(arm.y(), -arm.x());
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, box + knob.toPoint());
    // The middle step lies at 0.7 of each arm, about 0.99 of the radius at 45 degrees, so the drag
    // follows the circle instead of crossing the centre.
    QTest::mouseMove(w.windowHandle(), box + (middle + arm * 0.7 + turnedArm * 0.7).toPoint());
    QTest::mouseMove(w.windowHandle(), box + (middle + turnedArm).toPoint());
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, box + (middle + turnedArm).toPoint());

    // Half a degree of tolerance absorbs the rounding of the pointer positions to whole pixels.
    QVERIFY2(std::abs(w.frames().framingLayout().angleDeg - 90) <= 0.5, qPrintable(QString::number(w.frames().framingLayout().angleDeg)));
    // The angle box follows the dragged angle, so typing and dragging stay in step.
    QCOMPARE(w.frames().framingWindow()->angleBox->value(), w.frames().framingLayout().angleDeg);
    // Turning moved neither the frame nor the picture.
    QVERIFY(QLineF(w.frames().mosaicCentreOnPicture(), centre).length() < 0.01);
    QCOMPARE(w.Image1->pos(), pictureAt);
}

void TestFramingWindow::angleTurnsTowardsEast_data()
{
    // Per the row names, the plain survey picture has east to the left and the mirrored mapping
    // puts it to the right, so the knob at 90 degrees must swap sides.
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("survey picture, east to the left") << false;
    QTest::newRow("mirrored picture, east to the right") << true;
}

void TestFramingWindow::angleTurnsTowardsEast()
{
    QFETCH(bool, mirrored);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SourcePicture shown = surveyPicture(QStringLiteral("https://skyview.gsfc.nasa.gov/x"));
    // The mirrored case gives the picture a tangent projection of the same centre, 2"/pixel and
    // size, mirrored across the 1800-pixel width.
    if (mirrored)
        shown.skyMapping = std::make_shared<MirroredMapping>(
            TanProjection({CentreRaDeg, CentreDecDeg}, 2, QSizeF(1800, 1800)), 1800);
    w.showSourcePicture(shown);
    frameOn(f, w);
    // At 90 the frame's up side, with the knob, points east.
    w.frames().framingWindow()->setLayout({90, 1, 1, 0});
    const QPointF middle = QRectF(w.frames().PaintBox1->geometry()).center();
    const QPointF knob = *w.frames().rotationHandle();
    // At 90 the knob sits level with the middle within a pixel; the side it lies on is the east
    // side.
    QVERIFY(std::abs(knob.y() - middle.y()) < 1);
    QCOMPARE(knob.x() > middle.x(), mirrored);
    // The single panel's row in the plan carries the angle too.
    QCOMPARE(w.frames().currentPlan().panels.rows[0].angleDeg, 90.0);

    // Dragged with the mouse a quarter turn back to north.
    const QPoint box = w.ScrollBox1->mapTo(&w, QPoint(0, 0));
    // The point straight above the middle at the knob's distance from it, where the knob sits at
    // angle 0.
    const QPointF north = middle + QPointF(0, -std::abs(knob.x() - middle.x()));
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, box + knob.toPoint());
    QTest::mouseMove(w.windowHandle(), box + ((knob + north) / 2).toPoint());
    QTest::mouseMove(w.windowHandle(), box + north.toPoint());
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, box + north.toPoint());
    const double angle = w.frames().framingLayout().angleDeg;
    // Back at north the angle may land just above 0 or just below 360, so both ends are accepted
    // within 0.6 degrees.
    QVERIFY2(angle < 0.6 || angle > 359.4, qPrintable(QString::number(angle)));
}

void TestFramingWindow::pressBesideTurnedFramesDragsThePicture()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.choose(0);
    frameOn(f, w);
    // At 45 degrees the turned frame leaves the corners of its bounding box empty.
    w.frames().framingWindow()->setLayout({45, 1, 1, 0});
    const QPoint frameBoxAt = w.frames().PaintBox1->pos();

    // The box's top-left corner lies outside the turned frame: the picture moves.
    const QPoint corner = inWindow(w, w.frames().PaintBox1, QPoint(3, w.frames().PaintBox1->height() - 3));
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(w.windowHandle(), corner + QPoint(20, 10));
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, corner + QPoint(20, 10));
    // The picture moved and the frame box stayed, so the press went to the picture.
    QCOMPARE(w.Image1->pos(), QPoint(20, 12));
    QCOMPARE(w.frames().PaintBox1->pos(), frameBoxAt);

    // A press on the frame's middle moves the frame.
    const QPoint middle = inWindow(w, w.frames().PaintBox1, w.frames().PaintBox1->rect().center());
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(w.windowHandle(), middle + QPoint(-15, 5));
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, middle + QPoint(-15, 5));
    QCOMPARE(w.frames().PaintBox1->pos(), frameBoxAt + QPoint(-15, 5));
    QCOMPARE(w.Image1->pos(), QPoint(20, 12));
}

void TestFramingWindow::mosaicPlanSavedAndReopened()
{
    // The server answers the survey path with an 1800 x 1800 JPEG, and the installed settings name
    // its host as the SkyView host, so reopening the plan fetches from it.
    LoopbackServer server;
    QVERIFY(server.start());
    const QString path = QStringLiteral("/current/cgi/runquery.pl?Survey=digitized+sky+survey&Position=83.625,22.017");
    server.setBody(path, jpegOf(1800, 1800));
    // Settings are process-wide; the previous ones are put back at the end for the tests that
    // follow.
    const Settings previous = settings();
    Settings local;
    local.skyView = server.host();
    installSettings(local);
    const QString request = server.url(path);

    ImageWindowFixture f;
    f.writeAll();
    const QString planFile = f.path(QStringLiteral("m1.kfp"));
    TForm2 *w = &f.open();
    w->showSourcePicture(surveyPicture(request));
    frameOn(f, *w);
    // CheckBox2 is the rotated flag that the reopened plan must bring back.
    w->frames().CheckBox2->click();
    // 3 across and 2 down make 6 panels; with the row for the whole mosaic the plan lists 7 rows.
    w->frames().framingWindow()->setLayout({30, 3, 2, 20});
    // Moved off centre so the saved mosaic centre differs from the default one.
    w->frames().PaintBox1->move(w->frames().PaintBox1->pos() + QPoint(12, -9));
    const FramingPlan saved = w->frames().currentPlan();
    QCOMPARE(saved.panels.rows.size(), size_t(7));
    // The picture has sky coordinates, so the panel positions are not marked approximate.
    QVERIFY(!saved.panels.approximate);

    // The scripted dialogs answer the next file request with this path and record each dialog
    // shown.
    f.scripted.fileAnswers << planFile;
    w->SaveFraming1->trigger();
    QCOMPARE(f.scripted.shown, QStringList{QStringLiteral("save: Save Framing")});
    // Compared as plan text, so the saved file reads back to the same plan field by field.
    QCOMPARE(framingplan::planText(framingplan::readPlan(planFile, settings())), framingplan::planText(saved));

    // The program started again: the placeholder, the frame off.
    f.pages.reset();
    f.window.reset();
    w = &f.open();
    QVERIFY(!w->shown().origin());
    f.scripted.fileAnswers << planFile;
    w->OpenFraming1->trigger();
    QCOMPARE(f.scripted.texts(QStringLiteral("message")), QStringList());
    QCOMPARE(f.scripted.texts(QStringLiteral("error")), QStringList());
    // Exactly one GET: reopening fetched the survey picture from the plan's saved request.
    QCOMPARE(server.requestLines(), QStringList{QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1")});

    const FramingPlan reopened = w->frames().currentPlan();
    QCOMPARE(reopened.source, PictureSource::SkyView);
    QCOMPARE(reopened.request, request);
    QCOMPARE(reopened.layout, saved.layout);
    QVERIFY(reopened.rotated);
    QVERIFY(w->frames().CheckBox1->isChecked());
    QCOMPARE(w->frames().framingWindow()->acrossBox->value(), 3);
    QCOMPARE(w->frames().framingWindow()->overlapBox->value(), 20);
    QCOMPARE(w->shown().CurrentImage.CentreRaDeg, CentreRaDeg);
    QCOMPARE(w->shown().CurrentImage.ScaleArcsecPerPixel, 2.0);
    // The mosaic's centre comes back to the nearest screen pixel: one of
    // them is 1800 / 738 picture pixels.
    QVERIFY(QLineF(reopened.mosaicCentre, saved.mosaicCentre).length() <= 1800.0 / 738 * 0.71);
    QCOMPARE(reopened.panels.rows.size(), saved.panels.rows.size());

    // Opened with another camera in the main window: the frames are that
    // camera's, and the user is told.
    w->DallaForm1(1, CameraOpticsData{20, 14});
    f.scripted.fileAnswers << planFile;
    w->OpenFraming1->trigger();
    QCOMPARE(f.scripted.texts(QStringLiteral("message")),
             QStringList{QStringLiteral("The framing was planned with ZWO ASI533MC at 1000 mm (a field of "
                                        "10.0x7.0 (')); the frames show the camera chosen in the main window.")});
    QCOMPARE(server.requestLines().size(), 1); // the picture shown already

    installSettings(previous);
}

void TestFramingWindow::badPlanChangesNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("reason");

    // An empty "to" cuts the text off just before "[Camera]"; the other rows replace one piece of
    // text with another.
    QTest::newRow("cut off") << "[Camera]" << "" << "cut short";
    QTest::newRow("unknown key") << "[Framing]\n" << "[Framing]\nZoom=2\n" << "Zoom";
    QTest::newRow("angle out of range") << "Angle=30.0" << "Angle=400.0" << "Angle";
    // The request's host no longer matches the SkyView host in the settings, and the plan is
    // expected to be refused for it.
    QTest::newRow("another host") << "Request=http://127.0.0.1:" << "Request=http://evil.example:" << "host";
}

void TestFramingWindow::badPlanChangesNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, reason);

    LoopbackServer server;
    QVERIFY(server.start());
    const Settings previous = settings();
    Settings local;
    local.skyView = server.host();
    installSettings(local);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // The picture's request is on the server's host, so the unedited plan would pass the host
    // check; only the edit makes it bad.
    w.showSourcePicture(surveyPicture(server.url(QStringLiteral("/survey?Position=83.625,22.017"))));
    frameOn(f, w);
    w.frames().framingWindow()->setLayout({30, 3, 2, 20});
    QString text = QString::fromUtf8(framingplan::planText(w.frames().currentPlan()));
    // Each row's "from" must occur in the real plan text, or the edit would change nothing.
    QVERIFY(text.contains(from));
    text = to.isEmpty() ? text.left(text.indexOf(from)) : text.replace(from, to);
    f.write(QStringLiteral("bad.kfp"), text.toUtf8());

    // Another picture and framing shown when the plan is opened.
    f.choose(0);
    w.frames().framingWindow()->setLayout({10, 2, 2, 0});
    const FramingState before = stateOf(w);
    f.scripted.fileAnswers << f.path(QStringLiteral("bad.kfp"));
    w.OpenFraming1->trigger();

    const QStringList errors = f.scripted.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(reason), qPrintable(errors[0]));
    QVERIFY(stateOf(w) == before);
    // A rejected plan fetches nothing.
    QCOMPARE(server.requestLines(), QStringList());
    installSettings(previous);
}

namespace {
// Everything of the window a plan's picture could change.
struct ShownState
{
    // The framing state plus the picture, its place, the object label, status fields 0 to 2
    // joined, the source page, the catalogue list row and status field 3, which holds the pointer
    // read-out.
    FramingState framing;
    QImage picture;
    QRect view;
    QString object;
    QString info;
    int page = 0;
    int listRow = -1;
    QString status3;

    bool operator==(const ShownState &) const = default;
};

ShownState shownStateOf(ImageWindowFixture &f, const TForm2 &w)
{
    return {stateOf(w),
            w.Image1->picture(),
            w.Image1->geometry(),
            w.Label4->text(),
            w.statusText(0) + w.statusText(1) + w.statusText(2),
            w.SelectImgSource->currentIndex(),
            f.images().form().ListBox1->currentRow(),
            w.statusText(3)};
}
} // namespace

void TestFramingWindow::planWhosePictureFailsChangesNothing_data()
{
    // `catalogue`: what became of the catalogue picture the plan was made
    // on ("" for a survey plan).
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("reason");

    // Catalogue rows save a plan made on the catalogue picture, then remove or replace m31.jpg;
    // survey rows edit the plan text instead.
    QTest::newRow("catalogue picture not downloaded") << "removed" << "" << "" << "m31.jpg has not been downloaded";
    QTest::newRow("catalogue picture not its entry's")
        << "replaced" << "" << "" << "m31.jpg is not the one its catalogue entry describes";
    // Position 1.5 makes the request /survey?Position=1.5,22.017, which the server answers with
    // 404 Not Found.
    QTest::newRow("survey picture not found") << "" << "Position=83.625" << "Position=1.5" << "Not Found";
    QTest::newRow("picture of another width")
        << "" << "Width=1800" << "Width=1700" << "1700 x 1800 pixels, the picture shown is 1800 x 1800";
    // Replacing "CentreX=" with "CentreX=9" puts a 9 in front of the saved value, so a value such
    // as 450 becomes 9450, far beyond the 1800-pixel picture.
    QTest::newRow("centre far outside the picture") << "" << "CentreX=" << "CentreX=9" << "far outside";
}

void TestFramingWindow::planWhosePictureFailsChangesNothing()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, reason);

    LoopbackServer server;
    QVERIFY(server.start());
    const QString path = QStringLiteral("/survey?Position=83.625,22.017");
    server.setBody(path, jpegOf(1800, 1800));
    // Only this edited path fails; the unedited path still gets the picture.
    server.setReply(QStringLiteral("/survey?Position=1.5,22.017"), {404, "Not Found", {}, "gone"});
    const Settings previous = settings();
    Settings local;
    local.skyView = server.host();
    installSettings(local);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Catalogue rows frame the catalogue picture; survey rows frame the picture from the local
    // server.
    if (!catalogue.isEmpty())
        f.choose(0);
    else
        w.showSourcePicture(surveyPicture(server.url(path)));
    frameOn(f, w);
    w.frames().framingWindow()->setLayout({30, 3, 2, 20});
    QString text = QString::fromUtf8(framingplan::planText(w.frames().currentPlan()));
    QVERIFY2(text.contains(from), qPrintable(text));
    text.replace(from, to);
    f.write(QStringLiteral("plan.kfp"), text.toUtf8());
    if (catalogue == QLatin1String("removed"))
        QVERIFY(QFile::remove(f.path(QStringLiteral("m31.jpg"))));
    if (catalogue == QLatin1String("replaced")) {
        // Another picture under its name: the catalogue, read again, finds
        // its digest wrong.
        f.write(QStringLiteral("m31.jpg"), jpegOf(1800, 1800, Qt::darkRed));
        // Telling the window the catalogue changed makes it read the catalogue again, where the
        // replaced file's digest no longer matches.
        emit w.pageNotices().catalogueChanged();
    }

    // Another picture and framing shown, on the Surveys page.
    w.showSourcePicture(surveyPicture(QStringLiteral("https://skyview.gsfc.nasa.gov/other")));
    w.SelectImgSource->setCurrentIndex(4);
    w.frames().framingWindow()->setLayout({10, 2, 2, 0});
    // A pointer move fills status field 3, so the comparison below also covers the pointer
    // read-out.
    w.Image1MouseMove(QPoint(100, 100));
    const ShownState before = shownStateOf(f, w);
    // Counted before opening, since the survey rows do fetch before they fail.
    const int requestsBefore = server.requestLines().size();
    f.scripted.fileAnswers << f.path(QStringLiteral("plan.kfp"));
    w.OpenFraming1->trigger();

    // Said once, with the file and the reason.
    QCOMPARE(f.scripted.texts(QStringLiteral("error")), QStringList());
    const QStringList said = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QStringLiteral("The framing plan \"plan.kfp\" was not opened: ")), qPrintable(said[0]));
    QVERIFY2(said[0].contains(reason), qPrintable(said[0]));
    QVERIFY(shownStateOf(f, w) == before);
    // Only the catalogue rows must leave the server untouched.
    if (!catalogue.isEmpty())
        QCOMPARE(server.requestLines().size(), requestsBefore);
    installSettings(previous);
}

void TestFramingWindow::skyMapPlanSaysTheServersError()
{
    // A sky map asked for again by a plan is fetched as its page fetches
    // it: an error status is said with its reason, even over a GIF body.
    LoopbackServer server;
    QVERIFY(server.start());
    const QString path = QStringLiteral("/cgi-bin/Yourtel?date=1&fov=90");
    const Settings previous = settings();
    Settings local;
    local.yourSky = server.host();
    installSettings(local);

    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // A survey picture relabelled as a YourSky map, with its request on the local server.
    SourcePicture map = surveyPicture(server.url(path));
    map.origin = PictureSource::YourSky;
    w.showSourcePicture(map);
    frameOn(f, w);
    // Written while the server holds no reply for the path; the 500 reply is set only afterwards,
    // for the reopening.
    f.write(QStringLiteral("map.kfp"), framingplan::planText(w.frames().currentPlan()));
    // The body is a GIF of the right size, so only the status tells that the fetch failed.
    server.setReply(path, {500, "Internal Server Error", {{"Content-Type", "image/gif"}}, gifOf(1800, 1800)});

    // Switched to the catalogue picture so any change made by the failed reopening would show.
    f.choose(0);
    const ShownState before = shownStateOf(f, w);
    f.scripted.fileAnswers << f.path(QStringLiteral("map.kfp"));
    w.OpenFraming1->trigger();

    QCOMPARE(f.scripted.texts(QStringLiteral("error")), QStringList());
    const QStringList said = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].contains(QStringLiteral("Internal Server Error")), qPrintable(said[0]));
    QVERIFY(shownStateOf(f, w) == before);
    installSettings(previous);
}

void TestFramingWindow::panelListCopiedAndSaved()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.showSourcePicture(surveyPicture(QStringLiteral("https://skyview.gsfc.nasa.gov/x")));
    frameOn(f, w);
    w.frames().framingWindow()->setLayout({30, 3, 2, 20});

    // The menu action opens the framing window on its panel list.
    w.PanelList1->trigger();
    FramingWindow *framing = w.frames().framingWindow();
    QVERIFY(framing->isVisible());
    // 3 x 2 panels plus the mosaic row give 7 rows: row 0 is the whole mosaic and row 6 is panel
    // 6.
    QCOMPARE(framing->panelTable->rowCount(), 7);
    QCOMPARE(framing->panelTable->item(0, 0)->text(), QStringLiteral("Mosaic"));
    QCOMPARE(framing->panelTable->item(6, 0)->text(), QStringLiteral("6"));
    // Column 3 holds the angle with one decimal; column 1 holds the right ascension as sexagesimal
    // text.
    QCOMPARE(framing->panelTable->item(0, 3)->text(), QStringLiteral("30.0"));
    const panellist::PanelList list = *framing->panelList();
    QCOMPARE(framing->panelTable->item(0, 1)->text(), sexagesimal::raText(list.rows[0].centre.raDeg));
    QCOMPARE(list.rows, w.frames().currentPlan().panels.rows);
    // The whole mosaic is centred on the picture, to the screen pixel of
    // "Center FOV" (2.44" of sky).
    QVERIFY(std::abs(list.rows[0].centre.decDeg - CentreDecDeg) < 2.5 / 3600);

    // The list follows the frames as they move.
    w.frames().PaintBox1->move(w.frames().PaintBox1->pos() + QPoint(40, 0));
    // The overlay is updated after the move before the list is read again.
    w.frames().UpdateFovOverlay();
    // 40 screen pixels are about 98 picture pixels, 195" of sky, about 0.058 degrees of right
    // ascension at this declination; a move to the right goes west here, so right ascension drops.
    QVERIFY(framing->panelList()->rows[0].centre.raDeg < list.rows[0].centre.raDeg - 0.05);

    // Both the clipboard and the CSV file must match the panellist texts for the list as it now
    // stands.
    framing->copyButton->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), panellist::clipboardText(*framing->panelList()));
    f.scripted.fileAnswers << f.path(QStringLiteral("panels.csv"));
    framing->saveCsvButton->click();
    QFile csv(f.path(QStringLiteral("panels.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(csv.readAll()), panellist::csvText(*framing->panelList()));

    // A picture without sky coordinates has no positions.
    f.choose(0);
    QCOMPARE(framing->panelTable->rowCount(), 0);
    QVERIFY(!framing->copyButton->isEnabled());
    QCOMPARE(framing->listNote->text(), QStringLiteral("The picture shown has no sky coordinates."));

    // The framing window goes with the image window.
    w.show();
    QVERIFY(framing->isVisible());
    w.close();
    QVERIFY(!framing->isVisible());
}

void TestFramingWindow::framedPictureSaved()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.showSourcePicture(surveyPicture(QStringLiteral("https://skyview.gsfc.nasa.gov/x")));
    frameOn(f, w);
    // 2 across, 1 down, no overlap and no turn: two 10' frames side by side, 20' wide.
    w.frames().framingWindow()->setLayout({0, 2, 1, 0});

    f.scripted.fileAnswers << f.path(QStringLiteral("framed.png"));
    w.SaveFramedPicture1->trigger();
    const QImage framed(f.path(QStringLiteral("framed.png")));
    QCOMPARE(framed.width(), 1800);
    QVERIFY(framed.height() > 1800); // the caption strip below
    // The two panels' outer left side at the picture's own scale: 20' of
    // mosaic on 60', centred.
    const int left = 900 - 300;
    // One pixel inside that side is expected red with no green, so the frame is drawn there at the
    // picture's own scale.
    QCOMPARE(framed.pixelColor(left + 1, 900).red(), 255);
    QCOMPARE(framed.pixelColor(left + 1, 900).green(), 0);
}

void TestFramingWindow::trueSkyPositionsRemembered()
{
    ImageWindowFixture f;
    f.writeAll();
    const QString ini = f.path(QStringLiteral("korvane.ini"));
    // The file starts with a comment line and a Hosts section, to show that saving the setting
    // keeps them.
    f.write(QStringLiteral("korvane.ini"), "; mine\n[Hosts]\nSkyView=example.org\n");
    const Settings previous = settings();
    installSettings(Settings::load(ini));
    // Setting changes from here on are written to this file.
    setSettingsFile(ini);

    TForm2 &w = f.open();
    // Off by default, since the file holds no Viewer entry.
    QVERIFY(!w.TrueSky1->isChecked());
    w.showSourcePicture(surveyPicture(QStringLiteral("https://example.org/x")));
    // Off: the flat mapping of the pointer read-out.
    w.Image1MouseMove(QPoint(0, 0));
    const skyposition::SkyPoint flat = w.shown().PointerSky;
    // With it off, the read-out equals skyposition::pointerSky for the current image and the shown
    // size at the pointer.
    QCOMPARE(flat, *skyposition::pointerSky(w.shown().CurrentImage, w.Image1->size(), QPointF(0, 0)));

    w.TrueSky1->trigger();
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Turning it on appends a Viewer section with TrueSkyPositions=1 and leaves the lines already
    // there as they were.
    QCOMPARE(file.readAll(), QByteArray("; mine\n[Hosts]\nSkyView=example.org\n[Viewer]\nTrueSkyPositions=1\n"));
    QCOMPARE(settings().trueSkyPositions, QStringLiteral("1"));

    // On: the picture's projection, at the middle of the screen pixel under
    // the pointer, in hours, minutes and seconds.
    w.Image1MouseMove(QPoint(0, 0));
    // The screen pixel at (0, 0) has its middle at (0.5, 0.5); at 1800 / 738 picture pixels each,
    // that is about (1.22, 1.22) on the picture.
    const auto exact = w.shown().skyMapping()->pixelToSky(QPointF(0.5, 0.5) * 1800 / 738);
    QCOMPARE(w.shown().PointerSky, *exact);
    QVERIFY(w.shown().PointerSky.raDeg != flat.raDeg);
    // The status text is made from the exact position and 738.
    QCOMPARE(w.statusText(3), skyposition::exactPointerText(*exact, 738));

    // A window made afterwards starts with it on.
    f.pages.reset();
    f.window.reset();
    // A new window reads the saved setting and starts with it on.
    QVERIFY(f.open().TrueSky1->isChecked());

    // Clearing the settings file and restoring the previous settings keeps later tests from
    // writing to this ini.
    setSettingsFile(QString());
    installSettings(previous);
}

// QTEST_MAIN builds the application and runs the tests; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFramingWindow)
#include "tst_framingwindow.moc"
