// The image window's picture area driven as a user drives it: the camera
// frame following the optics and its boxes, presses through the frame when
// it is off, wheel zoom, drag and centring, the pointer read-out and a
// picture without pixels.

#include "imagewindowfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QWheelEvent>

#include <cmath>

class TestImageBox : public QObject
{
    Q_OBJECT

private slots:
    void frameFollowsOpticsAndTurns();
    void frameFollowsEveryWayOfCheckingTheBoxes_data();
    void frameFollowsEveryWayOfCheckingTheBoxes();
    void offFramePassesPressesToThePicture();
    void wheelZoomAndDrag();
    void pointerReadoutAndCoordinates();
    void pictureWithoutPixels();
};

namespace {

void sendWheel(QWidget *target, int delta)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// Mouse events through the window, so that they reach whatever control lies
// under the point, as a user's do.
QPoint inWindow(TForm2 &w, QPoint inBox)
{
    return w.ScrollBox1->mapTo(&w, inBox);
}

} // namespace

void TestImageBox::frameFollowsOpticsAndTurns()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.choose(0); // 1800 x 1800 at 2"/px, shown 738 x 738

    // Off: the notice writes the texts and draws nothing.
    w.DallaForm1(1, CameraOpticsData{400, 200});
    QCOMPARE(w.frames().Label16->text(), QString::fromUtf8("6.67x3.33 (°)"));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    QVERIFY(!w.frames().PaintBox1->isEnabled());

    w.DallaForm1(1, CameraOpticsData{30, 20});
    w.frames().CheckBox1->click();
    QVERIFY(w.frames().CheckBox2->isEnabled());
    QVERIFY(w.frames().Button5->isEnabled());
    QVERIFY(w.frames().PaintBox1->isEnabled());
    QCOMPARE(w.frames().PaintBox1->size(), QSize(369, 246));
    w.frames().Button5->click();
    QCOMPARE(w.frames().PaintBox1->pos(), QPoint(184, 248));

    // Every change of the optics reaches the frame; other codes do nothing.
    const CameraOpticsData larger{60, 40};
    w.DallaForm1(0, larger);
    w.DallaForm1(3, larger);
    QCOMPARE(w.frames().PaintBox1->size(), QSize(369, 246));
    w.DallaForm1(1, larger);
    QCOMPARE(w.frames().PaintBox1->size(), QSize(738, 492));
    QCOMPARE(w.frames().Label16->text(), QStringLiteral("60.0x40.0 (')"));

    // A quarter turn about the top-left corner.
    w.frames().CheckBox2->click();
    QCOMPARE(w.frames().PaintBox1->size(), QSize(492, 738));
    QCOMPARE(w.frames().PaintBox1->pos(), QPoint(184, 248));
    QCOMPARE(w.frames().Label16->text(), QStringLiteral("40.0x60.0 (')"));
    w.frames().Button5->click();
    QCOMPARE(w.frames().PaintBox1->pos(), QPoint(123, 2));

    // Switched off: rotate and centre are disabled, their state kept.
    w.frames().CheckBox1->click();
    QVERIFY(!w.frames().CheckBox2->isEnabled());
    QVERIFY(w.frames().CheckBox2->isChecked());
    QVERIFY(!w.frames().Button5->isEnabled());
    QVERIFY(!w.frames().PaintBox1->isEnabled());
}

void TestImageBox::frameFollowsEveryWayOfCheckingTheBoxes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("keyboard") << "keyboard";
    QTest::newRow("screen reader's Toggle") << "accessible";
    QTest::newRow("program") << "program";
}

// The mouse and the keyboard send clicked; a screen reader's Toggle and the
// program only change the state. The window follows the state.
void TestImageBox::frameFollowsEveryWayOfCheckingTheBoxes()
{
    QFETCH(QString, how);
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.choose(0); // 1800 x 1800 at 2"/px, shown 738 x 738
    w.DallaForm1(1, CameraOpticsData{30, 20});

    const auto flip = [&](QCheckBox *box) {
        if (how == QLatin1String("mouse")) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        } else if (how == QLatin1String("keyboard")) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else if (how == QLatin1String("accessible")) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
            QVERIFY(face && face->actionInterface());
            QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            box->setChecked(!box->isChecked());
        }
    };

    flip(w.frames().CheckBox1);
    QVERIFY(w.frames().CheckBox1->isChecked());
    QVERIFY(w.frames().CheckBox2->isEnabled());
    QVERIFY(w.frames().Button5->isEnabled());
    QVERIFY(w.frames().PaintBox1->isOn());
    QCOMPARE(w.frames().PaintBox1->size(), QSize(369, 246));

    flip(w.frames().CheckBox2);
    QVERIFY(w.frames().CheckBox2->isChecked());
    QCOMPARE(w.frames().PaintBox1->size(), QSize(246, 369));
    QCOMPARE(w.frames().Label16->text(), QStringLiteral("20.0x30.0 (')"));

    flip(w.frames().CheckBox1);
    QVERIFY(!w.frames().CheckBox1->isChecked());
    QVERIFY(!w.frames().CheckBox2->isEnabled());
    QVERIFY(!w.frames().Button5->isEnabled());
    QVERIFY(!w.frames().PaintBox1->isOn());
}

void TestImageBox::offFramePassesPressesToThePicture()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.choose(0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWindow *window = w.windowHandle();

    // The frame lies over the picture but is off.
    w.frames().PaintBox1->setGeometry(300, 300, 166, 155);
    const QPoint frameCentre = w.frames().PaintBox1->geometry().center();
    const QPoint start = w.Image1->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(w, frameCentre));
    QTest::mouseMove(window, inWindow(w, frameCentre + QPoint(30, 20)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(w, frameCentre + QPoint(30, 20)));
    QCOMPARE(w.Image1->pos(), start + QPoint(30, 20));

    // Switched on, the same press drags the frame and leaves the picture.
    w.frames().CheckBox1->click();
    const QPoint frameStart = w.frames().PaintBox1->pos();
    const QPoint grab = w.frames().PaintBox1->geometry().topLeft() + QPoint(5, 5);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(w, grab));
    QTest::mouseMove(window, inWindow(w, grab + QPoint(-40, 10)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(w, grab + QPoint(-40, 10)));
    QCOMPARE(w.frames().PaintBox1->pos(), frameStart + QPoint(-40, 10));
    QCOMPARE(w.Image1->pos(), start + QPoint(30, 20));
}

void TestImageBox::wheelZoomAndDrag()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.choose(0);
    w.frames().CheckBox1->click();
    w.frames().Button5->click();
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
    QCOMPARE(w.frames().PaintBox1->geometry(), QRect(184, 248, 369, 246));

    sendWheel(w.ScrollBox1, 120);
    QCOMPARE(w.Image1->geometry(), QRect(-74, -72, 886, 886));
    // the frame keeps its centre and takes the new scale
    QCOMPARE(w.frames().PaintBox1->geometry(), QRect(147, 223, 443, 295));
    sendWheel(w.ScrollBox1, -120);
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));

    // To the largest size and a step more: nothing changes.
    for (int i = 0; i < 30; ++i)
        sendWheel(w.ScrollBox1, 120);
    QCOMPARE(w.Image1->width(), 9478);
    w.Button4Click();
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));

    // A right press does not drag; "Center Image" at the box's middle plus
    // (41, 5) leaves the picture where it is.
    w.Image1MouseDown(Qt::RightButton, QPoint(10, 10));
    w.Image1MouseMove(QPoint(50, 50));
    QCOMPARE(w.Image1->pos(), QPoint(0, 2));
    w.CenterImageAt(QPoint(369 + 41, 371 + 5));
    QCOMPARE(w.Image1->pos(), QPoint(0, 2));
    w.CenterImageAt(QPoint(100, 100));
    QCOMPARE(w.Image1->pos(), QPoint(310, 278));

    // "Center Image" from the popup menu centres the point the menu was
    // opened on, wherever the pointer is when the item is chosen.
    w.Button4Click();
    const QPoint onPicture = w.Image1->mapFrom(w.ScrollBox1, QPoint(100, 100));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onPicture, w.Image1->mapToGlobal(onPicture));
    QApplication::sendEvent(w.Image1, &rightClick);
    QVERIFY(w.PopupMenu1->isVisible());
    QCursor::setPos(w.PopupMenu1->geometry().center());
    w.Center1->trigger();
    w.PopupMenu1->hide();
    QCOMPARE(w.Image1->pos(), QPoint(310, 278));
}

void TestImageBox::pointerReadoutAndCoordinates()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();

    SourcePicture survey;
    survey.picture = QImage(1800, 1800, QImage::Format_RGB32);
    survey.picture.fill(Qt::black);
    survey.scaleArcsecPerPixel = 2.0;
    survey.sky = SourcePicture::Sky::Centre;
    survey.centreRaDeg = 83.625;
    survey.centreDecDeg = 22.017;
    survey.info.author = QStringLiteral("DSS");
    w.showSourcePicture(survey);
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
    QCOMPARE(w.statusText(2), QString::fromUtf8("Image FOV (°): 1.00x1.00"));
    QCOMPARE(w.Label2->text(), QStringLiteral("DSS"));
    QVERIFY(w.SetCoordinate1->isEnabled());

    w.Image1MouseMove(QPoint(0, 0));
    QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 5.611 / +22.517 738"));
    w.Image1MouseLeave();
    QCOMPARE(w.statusText(3), QString());

    // "Get RA/Dec Coordinates" hands the last pointer position to the page in front.
    QSignalSpy taken(&w.pageNotices(), &SourcePageNotices::skyPositionTaken);
    w.SelectImgSource->setCurrentIndex(4);
    w.SetCoordinate1->trigger();
    QCOMPARE(taken.size(), 1);
    QVERIFY(taken.at(0).at(0).value<SourcePage>() == SourcePage::Surveys);
    QVERIFY(qAbs(taken.at(0).at(1).toDouble() - 84.1643 / 15) < 1e-5);
    QCOMPARE(taken.at(0).at(2).toDouble(), 22.517);

    // While dragging the panel keeps its text.
    w.Image1MouseMove(QPoint(369, 369));
    w.Image1MouseDown(Qt::LeftButton, QPoint(369, 369));
    w.Image1MouseMove(QPoint(300, 300));
    QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 5.575 / +22.017 738"));
    w.Image1MouseUp();

    // A catalogue picture has no sky coordinates.
    f.choose(0);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    w.Image1MouseMove(QPoint(10, 10));
    QCOMPARE(w.statusText(3), QString());
}

void TestImageBox::pictureWithoutPixels()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.frames().CheckBox1->click();
    const QRect before = w.Image1->geometry();

    SourcePicture empty;
    empty.fitView = false;
    empty.sky = SourcePicture::Sky::Centre;
    w.showSourcePicture(empty);
    // The view keeps its place and size; the picture is described as empty
    // and the frame has no size.
    QCOMPARE(w.Image1->geometry(), before);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 0x0"));
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV (\"): 0.0x0.0"));
    QCOMPARE(w.frames().PaintBox1->size(), QSize(0, 0));
    w.frames().Button5Click();
    QCOMPARE(w.frames().PaintBox1->pos(), QPoint(369, 371));
    w.Image1MouseMove(QPoint(10, 10));
    QVERIFY(w.statusText(3).startsWith(QLatin1String("Pointer RA/Dec. ")));
    w.ScrollBox1MouseWheel(120);
    QCOMPARE(w.Image1->width(), int(std::nearbyint(before.width() * 1.2)));
}

QTEST_MAIN(TestImageBox)
#include "tst_imagebox.moc"
