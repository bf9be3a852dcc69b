// The telescope window's hand-overs wired to the real image window as the
// program wires them: the mount's mark on a picture with sky coordinates
// (and none elsewhere), the frame centre and the chosen panel, the camera
// angle both ways, the night planning's current site.

#include "../viewer/imagewindowfixture.h"
#include "framingwindow.h"
#include "imageview.h"
#include "mountmarker.h"
#include "mountmarkerwidget.h"
#include "nightwindows.h"
#include "telescopelinks.h"
#include "telescopewindow.h"

#include <QPushButton>

#include <QAction>
#include <QTableWidget>

#include <cmath>

namespace {

// The sky place at the picture's centre. The mark and the frame centre below are measured against
// it.
constexpr double CentreRaDeg = 83.625;
constexpr double CentreDecDeg = 22.017;
// Two arc-seconds per source pixel. Across the 1800-pixel picture that is 3600", so the picture
// spans one degree, half a degree either side of the centre.
constexpr double ScaleArcsec = 2;

// A night link that frames no target and drops any target handed to it. The night windows can then
// be built here without the rest of the program.
class NoNightLink : public NightLink
{
public:
    std::optional<SkyTarget> framedTarget() const override { return std::nullopt; }
    CameraFrame cameraFrame() const override { return {}; }
    void takeTarget(const SkyTarget &) override {}
};

// Each test builds its own fixture, so no window state carries from one test to the next.
struct HandOverFixture
{
    ImageWindowFixture image;
    NoNightLink nightLink;
    std::unique_ptr<NightWindows> night;
    std::unique_ptr<TelescopeOpener> telescope;

    HandOverFixture()
    {
        // The fixture's files are written before any window is made from them.
        image.writeAll();
        image.window = std::make_unique<TForm2>(nullptr, nullptr, image.optics, TForm2::Controls::AtCreation);
        night = std::make_unique<NightWindows>(
            nightLink, NightWindows::Files{image.path(QStringLiteral("sites.ini")), image.path(QStringLiteral("targets.lst"))});
        telescope = std::make_unique<TelescopeOpener>(*image.window, *night, image.path(QStringLiteral("telescope.ini")));
        telescope->wirePanelList();
    }
    // The opener is destroyed first, while the image window and the night windows it was built on
    // still exist.
    ~HandOverFixture() { telescope.reset(); }

    TForm2 &window() { return *image.window; }

    // Shows an 1800×1800 picture whose centre carries the sky place at the scale above. Centring
    // the field of view afterwards puts that place at the middle of Image1, where the mark tests
    // expect it.
    void showSkyPicture()
    {
        TForm2 &w = window();
        w.show();
        // On failure QVERIFY returns only from this helper. The failure is still recorded for the
        // calling test.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        SourcePicture shown;
        shown.picture = QImage::fromData(jpegOf(1800, 1800));
        shown.scaleArcsecPerPixel = ScaleArcsec;
        shown.sky = SourcePicture::Sky::Centre;
        shown.centreRaDeg = CentreRaDeg;
        shown.centreDecDeg = CentreDecDeg;
        shown.origin = PictureSource::SkyView;
        w.showSourcePicture(shown);
        w.frames().CheckBox1->setChecked(true);
        w.frames().Button5->click(); // "Center FOV"
    }

    // Looked up afresh on each call. It may be null before any position is shown, and
    // noMarkWithoutSkyCoordinates allows for that.
    MountMarkerWidget *marker() { return window().Image1->findChild<MountMarkerWidget *>(); }
    // The marker's geometry is relative to its parent, so this centre is in Image1's coordinates,
    // the same as `middle` in the tests.
    QPointF markerCentre() { return QRectF(marker()->geometry()).center(); }
};

} // namespace

class TestTelescopeHandOver : public QObject
{
    Q_OBJECT

private slots:
    void markOnPictureFollowsTheMount();
    void noMarkWithoutSkyCoordinates();
    void frameCentreAndChosenPanel();
    void cameraAngleBothWays();
    void siteIsTheNightPlanningsCurrentOne();
};

void TestTelescopeHandOver::markOnPictureFollowsTheMount()
{
    HandOverFixture f;
    f.showSkyPicture();
    TForm2 &w = f.window();
    // The link the program itself uses, built on the real image window and night windows.
    ProgramTelescopeLink link(w, *f.night);
    link.showMountPosition(skyposition::SkyPoint{CentreRaDeg, CentreDecDeg});
    QVERIFY(f.marker());
    QVERIFY(f.marker()->isVisible());
    const QPointF middle(w.Image1->width() / 2.0, w.Image1->height() / 2.0);
    QVERIFY2(QLineF(f.markerCentre(), middle).length() <= 1.5,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(f.markerCentre().x()).arg(f.markerCentre().y()).arg(middle.x()).arg(middle.y())));

    // A tenth of a degree east and north: left of and above the middle, by
    // a tenth of a degree at the displayed scale.
    const double pixelsPerDeg = 3600.0 / ScaleArcsec * w.Image1->width() / 1800.0;
    // The RA step is divided by cos(Dec) so the move is a tenth of a degree on the sky. At Dec
    // 22.017, cos is about 0.927, so RA grows by about 0.108°. With Image1 900 pixels wide,
    // pixelsPerDeg is 1800 × 900 / 1800 = 900, so the mark should sit 90 pixels left of and above
    // the middle.
    link.showMountPosition(skyposition::SkyPoint{CentreRaDeg + 0.1 / std::cos(CentreDecDeg * M_PI / 180), CentreDecDeg + 0.1});
    // Two pixels of slack, against the 1.5 allowed for the centred mark.
    QVERIFY(std::abs(f.markerCentre().x() - (middle.x() - 0.1 * pixelsPerDeg)) < 2);
    QVERIFY(std::abs(f.markerCentre().y() - (middle.y() - 0.1 * pixelsPerDeg)) < 2);

    // Zoomed, the mark stays on its sky position.
    link.showMountPosition(skyposition::SkyPoint{CentreRaDeg, CentreDecDeg});
    const QSize before = w.Image1->size();
    // One wheel notch (a delta of 120). The size check before it proves the zoom really happened.
    w.ScrollBox1MouseWheel(120);
    QVERIFY(w.Image1->size() != before);
    const QPointF zoomedMiddle(w.Image1->width() / 2.0, w.Image1->height() / 2.0);
    // After the zoom the mark must be placed again on the same sky point, now the middle of the
    // resized image.
    QVERIFY(QLineF(f.markerCentre(), zoomedMiddle).length() <= 1.5);

    // Off the picture (a degree away from a 1-degree picture): no mark.
    link.showMountPosition(skyposition::SkyPoint{CentreRaDeg, CentreDecDeg + 1.5});
    // 1.5° north is a degree past the picture's northern edge, which lies half a degree from the
    // centre.
    QVERIFY(!f.marker()->isVisible());
    link.showMountPosition(skyposition::SkyPoint{CentreRaDeg, CentreDecDeg});
    QVERIFY(f.marker()->isVisible());
    // No mount position hides the mark, which was visible just before.
    link.showMountPosition(std::nullopt);
    QVERIFY(!f.marker()->isVisible());
    // It never takes the pointer's presses.
    QVERIFY(f.marker()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestTelescopeHandOver::noMarkWithoutSkyCoordinates()
{
    HandOverFixture f;
    TForm2 &w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window's starting picture has no sky coordinates.
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates); // the placeholder
    ProgramTelescopeLink link(w, *f.night);
    // Without sky coordinates there is no frame centre to offer.
    QVERIFY(!link.frameCentre());
    link.showMountPosition(skyposition::SkyPoint{CentreRaDeg, CentreDecDeg});
    // The marker may never have been created, so either a missing or a hidden marker passes.
    QVERIFY(!f.marker() || !f.marker()->isVisible());
}

void TestTelescopeHandOver::frameCentreAndChosenPanel()
{
    HandOverFixture f;
    f.showSkyPicture();
    TForm2 &w = f.window();
    ProgramTelescopeLink link(w, *f.night);
    const std::optional<skyposition::SkyPoint> centre = link.frameCentre();
    QVERIFY(centre);
    // The tolerance is two source pixels (4"). The RA difference is scaled by cos(Dec) to make it
    // a distance on the sky.
    QVERIFY(std::abs(centre->raDeg - CentreRaDeg) * std::cos(CentreDecDeg * M_PI / 180) < 2 * ScaleArcsec / 3600);
    QVERIFY(std::abs(centre->decDeg - CentreDecDeg) < 2 * ScaleArcsec / 3600);

    FramingWindow &framing = *w.frames().framingWindow();
    framing.setLayout({0, 2, 1, 10});
    // Opens the framing window so that its panel list exists.
    w.frames().FramingButtonClick();
    QVERIFY(framing.panelList());
    QCOMPARE(framing.panelList()->rows.size(), size_t(3)); // the mosaic, panels 1 and 2
    // The action keeps its object name, SlewToPanel1, while its text follows the chosen panel.
    QAction *slew = framing.panelTable->findChild<QAction *>(QStringLiteral("SlewToPanel1"));
    QVERIFY(slew);
    QCOMPARE(framing.panelTable->contextMenuPolicy(), Qt::ActionsContextMenu);
    framing.panelTable->setCurrentCell(0, 0);
    QVERIFY(!link.selectedPanel()); // the whole mosaic: the frame centre's button
    QVERIFY(!slew->isEnabled());
    // Row 2 holds panel 2, because row 0 is the whole mosaic.
    framing.panelTable->setCurrentCell(2, 0);
    const std::optional<TelescopeLink::Panel> panel = link.selectedPanel();
    QVERIFY(panel);
    QCOMPARE(panel->number, 2);
    QCOMPARE(panel->centre, framing.panelList()->rows[2].centre);
    QCOMPARE(slew->text(), QStringLiteral("&Slew to Panel 2"));
    QVERIFY(slew->isEnabled());
    // Not connected: the slew is refused with the reason, nothing asked.
    slew->trigger();
    QVERIFY(f.telescope->window());
    // The scripted dialogs record each text under its kind. Exactly one error was shown.
    QCOMPARE(f.image.scripted.texts(QStringLiteral("error")),
             QStringList{QStringLiteral("No mount is connected. Connect to the INDI server and choose the mount first.")});
    // The window's own button names the same panel, with its mnemonic on P rather than the
    // action's S.
    QCOMPARE(f.telescope->window()->slewPanelButton->text(), QStringLiteral("Slew to &Panel 2"));
}

void TestTelescopeHandOver::cameraAngleBothWays()
{
    HandOverFixture f;
    ProgramTelescopeLink link(f.window(), *f.night);
    QCOMPARE(link.cameraAngle(), 0.0);
    link.setCameraAngle(123.4);
    // The link writes the angle straight into the framing layout and reads it back from there.
    QCOMPARE(f.window().frames().framingLayout().angleDeg, 123.4);
    QCOMPARE(link.cameraAngle(), 123.4);
}

void TestTelescopeHandOver::siteIsTheNightPlanningsCurrentOne()
{
    {
        // Scoped so this fixture is gone before the second one is built.
        HandOverFixture f;
        ProgramTelescopeLink link(f.window(), *f.night);
        QVERIFY(!link.site()); // no sites file: no horizon to check against
    }
    HandOverFixture f;
    SiteList sites;
    ObservingSite hill;
    hill.name = QStringLiteral("Hill");
    hill.latitudeDeg = 47;
    hill.longitudeDeg = 11;
    hill.timeZoneId = "Europe/Berlin";
    // Dale differs from Hill only by its name, so the name alone shows which site was picked.
    ObservingSite dale = hill;
    dale.name = QStringLiteral("Dale");
    sites.sites = {hill, dale};
    // A zero-based index, so 1 chooses Dale.
    sites.current = 1;
    // Written after the night windows were made. The link still reports the site from the file as
    // it now stands.
    writeSiteList(f.image.path(QStringLiteral("sites.ini")), sites);
    ProgramTelescopeLink link(f.window(), *f.night);
    // value_or turns a missing site into a failed compare instead of dereferencing an empty
    // optional.
    QCOMPARE(link.site().value_or(ObservingSite{}).name, QStringLiteral("Dale"));
}

// The full (non-GUILESS) main, since these tests show windows.
QTEST_MAIN(TestTelescopeHandOver)
#include "tst_telescopehandover.moc"
