// The night windows wired to the real image window as the program wires
// them: an object double-clicked in "Targets Tonight" lands in the Surveys
// page's RA/Dec; the night window's target is the Surveys page's position,
// or the framed centre of a survey picture with sky coordinates; the table's
// frame is the camera's field and the framed mosaic.

#include "../viewer/imagewindowfixture.h"
#include "deferredsourcepages.h"
#include "framingwindow.h"
#include "nightfixture.h"
#include "nightlinks.h"
#include "nightwindow.h"
#include "nightwindows.h"
#include "numberbox.h"
#include "targetswindow.h"

#include <QTableView>

class TestNightHandOver : public QObject
{
    Q_OBJECT

private slots:
    void doubleClickFillsTheSurveysPage();
    void targetFromSurveysPageOrFramedPicture();
    void frameIsTheCameraAndTheMosaic();
};

namespace {

// The sky centre given to the survey picture; the framed target must come back close to it.
constexpr double CentreRaDeg = 83.625;
constexpr double CentreDecDeg = 22.017;

// Builds the image window with its controls deferred, the source pages and the link over it, and
// the night windows over a sites file and a one-object catalogue written into the fixture's
// folder, with the clock fixed at 20:00 UTC.
struct HandOverFixture
{
    ImageWindowFixture image;
    std::unique_ptr<DeferredSourcePages> pages;
    std::unique_ptr<ProgramNightLink> link;
    std::unique_ptr<NightWindows> night;

    HandOverFixture()
    {
        image.writeAll();
        // WhenFirstNeeded defers building the controls, so the Surveys page does not exist until
        // ensureControls runs or a window needs it.
        image.window = std::make_unique<TForm2>(nullptr, nullptr, image.optics, TForm2::Controls::WhenFirstNeeded);
        pages = std::make_unique<DeferredSourcePages>(*image.window);
        link = std::make_unique<ProgramNightLink>(image.optics, *image.window, *pages);
        SiteList sites;
        sites.sites = {munich()};
        sites.current = 0;
        // One site, Munich, marked as the current site at index 0.
        writeSiteList(image.path(QStringLiteral("sites.ini")), sites);
        std::vector<CatalogueTarget> targets(1);
        targets[0].sky = m42();
        targets[0].type = QStringLiteral("Emission nebula");
        targets[0].magnitude = 4.0;
        targets[0].sizeArcmin = 10;
        QFile file(image.path(QStringLiteral("targets.lst")));
        if (file.open(QIODevice::WriteOnly))
            file.write(encodeCatalogueTargets(targets));
        file.close();
        night = std::make_unique<NightWindows>(
            *link, NightWindows::Files{image.path(QStringLiteral("sites.ini")), image.path(QStringLiteral("targets.lst"))},
            [] { return utcAt(2026, 12, 21, 20, 0); });
    }
    // The night windows go first and the pages next; the link and the image then go in reverse
    // order of declaration.
    ~HandOverFixture()
    {
        night.reset();
        pages.reset();
    }
    Ui::SurveysPage &surveys() { return pages->pages()->surveys.form(); }
};

} // namespace

void TestNightHandOver::doubleClickFillsTheSurveysPage()
{
    HandOverFixture f;
    f.night->openTargets();
    TargetsWindow &w = *f.night->targetsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.proxy->rowCount(), 1);
    const QRect cell = w.table->visualRect(w.proxy->index(0, 0));
    // The single click selects the row before the double-click takes it.
    QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.table->viewport(), Qt::LeftButton, {}, cell.center());
    // The RA box holds hours, so the target's degrees are divided by 15.
    QCOMPARE(f.surveys().NumberBox1->value(), m42().raDeg / 15.0);
    QCOMPARE(f.surveys().NumberBox2->value(), m42().decDeg);
    QCOMPARE(f.night->nightWindow()->target()->name, QStringLiteral("M 42"));
    // The hand-over shows no dialog.
    QVERIFY(f.image.scripted.shown.isEmpty());
}

void TestNightHandOver::targetFromSurveysPageOrFramedPicture()
{
    HandOverFixture f;
    // Without the Surveys page built, there is no target yet.
    QVERIFY(!f.link->framedTarget());
    f.image.window->ensureControls();
    f.surveys().NumberBox1->setValue(5.5);
    f.surveys().NumberBox2->setValue(-5.25);
    std::optional<SkyTarget> target = f.link->framedTarget();
    QVERIFY(target);
    // 5.5 h × 15 = 82.5°.
    QCOMPARE(target->raDeg, 82.5);
    QCOMPARE(target->decDeg, -5.25);

    // A survey picture with sky coordinates: the framed centre, here the
    // picture's centre.
    TForm2 &w = *f.image.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SourcePicture shown;
    shown.picture = QImage::fromData(jpegOf(1800, 1800));
    shown.scaleArcsecPerPixel = 2;
    shown.sky = SourcePicture::Sky::Centre;
    shown.centreRaDeg = CentreRaDeg;
    shown.centreDecDeg = CentreDecDeg;
    shown.origin = PictureSource::SkyView;
    w.showSourcePicture(shown);
    w.frames().CheckBox1->setChecked(true);
    // Ticking the check box first makes "Center FOV" frame the picture's centre, which becomes the
    // target.
    w.frames().Button5->click(); // "Center FOV"
    target = f.link->framedTarget();
    QVERIFY(target);
    QCOMPARE(target->name, QStringLiteral("Framed centre"));
    // Within two picture pixels (4") of the centre.
    QVERIFY2(std::abs(target->raDeg - CentreRaDeg) * std::cos(qDegreesToRadians(CentreDecDeg)) < 4 / 3600.0 * 2,
             qPrintable(QString::number(target->raDeg, 'f', 6)));
    QVERIFY(std::abs(target->decDeg - CentreDecDeg) < 4 / 3600.0 * 2);
    f.night->openNight();
    QCOMPARE(f.night->nightWindow()->target()->name, QStringLiteral("Framed centre"));
}

void TestNightHandOver::frameIsTheCameraAndTheMosaic()
{
    HandOverFixture f;
    CameraFrame frame = f.link->cameraFrame();
    // Until the framing window sets a layout, the mosaic is one camera field of 30 by 20 arcmin.
    QCOMPARE(frame.fovXArcmin, 30.0);
    QCOMPARE(frame.fovYArcmin, 20.0);
    QCOMPARE(frame.mosaicXArcmin, 30.0);
    f.image.window->ensureControls();
    f.image.window->frames().framingWindow()->setLayout({0, 3, 2, 10});
    frame = f.link->cameraFrame();
    QCOMPARE(frame.fovXArcmin, 30.0);
    // With this layout, 30 × 3 − 2 × 3 = 84 arcmin across and 20 × 2 − 2 = 38 arcmin down.
    QCOMPARE(frame.mosaicXArcmin, 30.0 * 3 - 2 * 3.0);
    QCOMPARE(frame.mosaicYArcmin, 20.0 * 2 - 2.0);
}

QTEST_MAIN(TestNightHandOver)
#include "tst_nighthandover.moc"
