#include "displayedpicture.h"
#include "imagewindowlink.h"

#include <QtTest>

#include <cmath>

namespace {

// A mapping whose sky is a plain sum of the pixel: 0.001 degree per
// picture pixel east and south of (100, +20). Answers nothing beyond
// x = 1000, where a "centre" can be put to test a refused mapping.
class LinearMapping : public SkyMapping
{
public:
    std::optional<skyposition::SkyPoint> pixelToSky(QPointF p) const override
    {
        if (p.x() > 1000)
            return std::nullopt;
        return skyposition::SkyPoint{100 + p.x() / 1000, 20 - p.y() / 1000};
    }
    std::optional<QPointF> skyToPixel(const skyposition::SkyPoint &sky) const override
    {
        return QPointF((sky.raDeg - 100) * 1000, (20 - sky.decDeg) * 1000);
    }
    std::optional<double> northAngleDeg(QPointF) const override { return 0.0; }
    bool isApproximate() const override { return false; }
};

SourcePicture sourceWith(SourcePicture::Sky sky, std::shared_ptr<const SkyMapping> mapping = nullptr)
{
    SourcePicture source;
    source.scaleArcsecPerPixel = 2.5;
    source.sky = sky;
    source.centreRaDeg = 83.625;
    source.centreDecDeg = 22.017;
    source.origin = PictureSource::SkyView;
    source.request = QStringLiteral("https://skyview.example/q?Survey=DSS");
    source.skyMapping = std::move(mapping);
    return source;
}

} // namespace

class TestDisplayedPicture : public QObject
{
    Q_OBJECT

private slots:
    void handOver_data();
    void handOver();
    void catalogueSkyReadsOutOnlyWhenAsked();
    void refusedMappingChangesNothing();
    void originDropsTheOwnMapping();
    void noticeCodes_data();
    void noticeCodes();
};

// What a source says of its sky decides "Get RA/Dec Coordinates"; a source
// that says nothing leaves the sky of the picture before.
void TestDisplayedPicture::handOver_data()
{
    QTest::addColumn<int>("sky");
    QTest::addColumn<bool>("before");
    QTest::addColumn<int>("item"); // -1: left as it was
    QTest::addColumn<bool>("after");
    QTest::newRow("centre") << int(SourcePicture::Sky::Centre) << false << 1 << true;
    QTest::newRow("none") << int(SourcePicture::Sky::None) << true << 0 << false;
    QTest::newRow("unchanged, had sky") << int(SourcePicture::Sky::Unchanged) << true << -1 << true;
    QTest::newRow("unchanged, had none") << int(SourcePicture::Sky::Unchanged) << false << -1 << false;
}

void TestDisplayedPicture::handOver()
{
    QFETCH(int, sky);
    QFETCH(bool, before);
    QFETCH(int, item);
    QFETCH(bool, after);
    DisplayedPicture shown;
    shown.CurrentImage.HasSkyCoordinates = before;
    shown.CurrentImage.CentreRaDeg = 1;
    const std::optional<bool> skyItem = shown.take(sourceWith(SourcePicture::Sky(sky)));
    QCOMPARE(skyItem.has_value(), item >= 0);
    if (skyItem)
        QCOMPARE(*skyItem, item == 1);
    QCOMPARE(shown.CurrentImage.HasSkyCoordinates, after);
    QCOMPARE(shown.CurrentImage.CentreRaDeg, sky == int(SourcePicture::Sky::Centre) ? 83.625 : 1.0);
    QCOMPARE(shown.CurrentImage.ScaleArcsecPerPixel, 2.5);
    QCOMPARE(shown.origin(), std::optional(PictureSource::SkyView));
    QCOMPARE(shown.request(), QStringLiteral("https://skyview.example/q?Survey=DSS"));
}

// A catalogue picture's own mapping reads out only with "True Sky
// Positions"; then at the middle of the screen pixel pointed at, through
// the zoom, and the position is kept for "Get RA/Dec Coordinates".
void TestDisplayedPicture::catalogueSkyReadsOutOnlyWhenAsked()
{
    DisplayedPicture shown;
    const QSize pixels(200, 100);
    QVERIFY(shown.takeSkyMapping(std::make_shared<LinearMapping>(), 3.6, DisplayedPicture::SkyReadOut::WhenTrueSky,
                                 pixels));
    QVERIFY(shown.CurrentImage.HasSkyCoordinates);
    QCOMPARE(shown.CurrentImage.CentreRaDeg, 100.1);
    QCOMPARE(shown.CurrentImage.CentreDecDeg, 19.95);
    QVERIFY(!shown.readOutShown(false));
    QVERIFY(shown.readOutShown(true));

    const QSize displayed(400, 200); // zoomed in twice
    QVERIFY(!shown.pointerSkyAt(QPoint(10, 20), displayed, pixels, false));
    QCOMPARE(shown.pointerReadout(QPoint(10, 20), displayed, pixels, false), QString());
    const auto sky = shown.pointerSkyAt(QPoint(10, 20), displayed, pixels, true);
    QVERIFY(sky);
    // (10.5, 20.5) on the screen is (5.25, 10.25) on the picture.
    QVERIFY(std::abs(sky->raDeg - 100.00525) < 1e-9);
    QVERIFY(std::abs(sky->decDeg - 19.98975) < 1e-9);
    QVERIFY(!shown.pointerReadout(QPoint(10, 20), displayed, pixels, true).isEmpty());
    QVERIFY(std::abs(shown.PointerSky.raDeg - 100.00525) < 1e-9);

    // A picture that carries its sky reads out always.
    QVERIFY(shown.takeSkyMapping(std::make_shared<LinearMapping>(), 3.6, DisplayedPicture::SkyReadOut::Always,
                                 pixels));
    QVERIFY(shown.pointerSkyAt(QPoint(10, 20), displayed, pixels, false));
}

// A mapping without a sky at the picture's centre, or no positive scale, is
// refused whole: the picture keeps what it had.
void TestDisplayedPicture::refusedMappingChangesNothing()
{
    DisplayedPicture shown;
    shown.take(sourceWith(SourcePicture::Sky::Centre));
    const DisplayedPicture::State before = shown.state();
    QVERIFY(!shown.takeSkyMapping(std::make_shared<LinearMapping>(), 3.6, DisplayedPicture::SkyReadOut::Always,
                                  QSize(4000, 100)));
    QVERIFY(!shown.takeSkyMapping(std::make_shared<LinearMapping>(), 0, DisplayedPicture::SkyReadOut::Always,
                                  QSize(200, 100)));
    QVERIFY(!shown.takeSkyMapping(nullptr, 3.6, DisplayedPicture::SkyReadOut::Always, QSize(200, 100)));
    QVERIFY(!shown.ownSkyMapping());
    QCOMPARE(shown.CurrentImage.CentreRaDeg, before.image.CentreRaDeg);
    QCOMPARE(shown.CurrentImage.ScaleArcsecPerPixel, before.image.ScaleArcsecPerPixel);
}

// A picture shown without a hand-over drops the mapping of the one before;
// with a sky centre it maps by the projection about it, without one not at all.
void TestDisplayedPicture::originDropsTheOwnMapping()
{
    DisplayedPicture shown;
    shown.take(sourceWith(SourcePicture::Sky::Centre, std::make_shared<LinearMapping>()));
    QVERIFY(shown.ownSkyMapping());
    shown.CurrentImage.PixelWidth = 200;
    shown.CurrentImage.PixelHeight = 100;
    shown.setOrigin(PictureSource::Catalogue, QStringLiteral("m31"));
    QVERIFY(!shown.ownSkyMapping());
    const auto mapping = shown.skyMapping();
    QVERIFY(mapping);
    QVERIFY(!std::dynamic_pointer_cast<const LinearMapping>(mapping));
    const auto centre = mapping->pixelToSky(QPointF(100, 50));
    QVERIFY(centre);
    QVERIFY(std::abs(centre->raDeg - 83.625) < 1e-6);
    QVERIFY(std::abs(centre->decDeg - 22.017) < 1e-6);
    shown.CurrentImage.HasSkyCoordinates = false;
    QVERIFY(!shown.skyMapping());
}

void TestDisplayedPicture::noticeCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("notice"); // 0: none
    QTest::newRow("optics") << 1 << int(ImageWindowLink::Notice::OpticsChanged);
    QTest::newRow("catalogue") << 2 << int(ImageWindowLink::Notice::CatalogueChanged);
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("three") << 3 << 0;
    QTest::newRow("negative") << -1 << 0;
}

// DallaForm1's codes: the two it names, and nothing for any other.
void TestDisplayedPicture::noticeCodes()
{
    QFETCH(int, code);
    QFETCH(int, notice);
    const auto decoded = ImageWindowLink::noticeOf(code);
    QCOMPARE(decoded.has_value(), notice != 0);
    if (decoded)
        QCOMPARE(int(*decoded), notice);
}

QTEST_APPLESS_MAIN(TestDisplayedPicture)
#include "tst_displayedpicture.moc"
