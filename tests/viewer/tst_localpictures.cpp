// The user's own pictures in the image window: "Open Picture..." with FITS
// files written here by cfitsio, JPEGs, files that are no pictures, the
// pointer read-out by the file's sky coordinates, a typed scale and the
// stretch of a FITS picture.

#include "../picture/fitsfixture.h"
#include "framingplan.h"
#include "imagewindowfixture.h"
#include "localpicture.h"
#include "localpictureopener.h"
#include "picturewcs.h"
#include "ownpicture.h"
#include "recentfilesmenu.h"
#include "sexagesimal.h"
#include "skyprojection.h"

#include <QAction>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <cmath>

class TestLocalPictures : public QObject
{
    Q_OBJECT

private slots:
    void fitsPictureReadsTheSkyByItsHeader();
    void linearStretchKeepsTheViewAndTheSky();
    void badFilesKeepThePictureShown_data();
    void badFilesKeepThePictureShown();
    void pictureWithoutSkyTakesATypedScale();
    void refusedSkyCoordinatesAreSaidInTheStatusBar();
    void anotherSourceTakesTheItemsAway();
    void failedPlanGivesThePictureItsItemsBack();
    void keyOpensThePicture();
    void centreIsInTheInfoPanel();
    void refusedSkyCoordinatesAreReadableInFull();
    void changedFileIsReadAnew();
    void fileCutShortIsSaidWithItsName();
    void readingCanBeCancelled();
    void longReadingShowsProgressWithCancel();
    void grayPictureIsPaintedWithoutA32BitCopy();
};

namespace {

constexpr int Width = 300;
constexpr int Height = 200;

// A 16-bit frame: a faint ramp over a background, a few bright stars, a
// TAN projection about Orion's belt turned 30 degrees, and the keywords of
// its info panel.
fitsfixture::Image starField(const QStringList &wcsCards)
{
    fitsfixture::Image image;
    image.bitpix = 16;
    image.axes = {Width, Height};
    image.raw.resize(size_t(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.raw[size_t(y) * Width + x] = 1000 + x + ((x * 7 + y * 13) % 17);
    for (const auto &[x, y] : {std::pair{40, 30}, {150, 100}, {260, 170}})
        image.raw[size_t(y) * Width + x] = 30000;
    image.cards = wcsCards
                + QStringList{"OBJECT  = 'Orion belt'", "TELESCOP= 'Newton 200/800'", "EXPTIME = 120.0"};
    return image;
}

QStringList turnedTan(double degrees)
{
    const double s = 0.0005, c = std::cos(degrees * M_PI / 180), n = std::sin(degrees * M_PI / 180);
    return {"CTYPE1  = 'RA---TAN'",
            "CTYPE2  = 'DEC--TAN'",
            "CRVAL1  = 84.05",
            "CRVAL2  = -1.2",
            QStringLiteral("CRPIX1  = %1").arg((Width + 1) / 2.0),
            QStringLiteral("CRPIX2  = %1").arg((Height + 1) / 2.0),
            QStringLiteral("CD1_1   = %1").arg(-s * c, 0, 'g', 17),
            QStringLiteral("CD1_2   = %1").arg(s * n, 0, 'g', 17),
            QStringLiteral("CD2_1   = %1").arg(s * n, 0, 'g', 17),
            QStringLiteral("CD2_2   = %1").arg(s * c, 0, 'g', 17)};
}

QString writeFits(const ImageWindowFixture &f, const QString &name, const QStringList &wcsCards)
{
    const QString path = f.path(name);
    fitsfixture::write(path, starField(wcsCards));
    return path;
}

void open(ImageWindowFixture &f, TForm2 &w, const QString &path)
{
    f.scripted.fileAnswers << path;
    w.localPictures()->OpenPicture1->trigger();
}

QStringList infoLines(TForm2 &w)
{
    return {w.Label2->text(), w.Label4->text(), w.Label6->text(), w.Label8->text(),
            w.Label10->text()};
}

} // namespace

void TestLocalPictures::fitsPictureReadsTheSkyByItsHeader()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    const QString path = writeFits(f, QStringLiteral("belt.fits"), turnedTan(30));
    open(f, w, path);

    QCOMPARE(f.scripted.shown, QStringList{"open: Open Picture"});
    QCOMPARE(f.scripted.fileDialogs.first().nameFilters, localPictureFilter().split(";;"));
    QCOMPARE(w.Image1->pictureSize(), QSize(Width, Height));
    QCOMPARE(w.Label4->text().section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("Orion belt"));

    // The reference: the header read by the picture library itself.
    const LocalPicture reference = openLocalPicture(path);
    const PictureWcs &wcs = reference.wcs;
    QVERIFY(wcs.hasSkyCoordinates());
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(w.SetCoordinate1->isEnabled());
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, wcs.scaleArcsecPerPixel());
    QCOMPARE(w.shown().CurrentImage.CentreRaDeg, wcs.centre().raDeg);
    QVERIFY(w.shown().skyMapping() && !w.shown().skyMapping()->isApproximate());
    QVERIFY(std::fabs(*w.shown().skyMapping()->northAngleDeg(QPointF(Width / 2.0, Height / 2.0)) + 30) < 1e-6);

    const QSize shown = w.Image1->size();
    for (const QPoint pointer : {QPoint(0, 0), QPoint(shown.width() / 2, shown.height() / 2),
                                 QPoint(shown.width() - 1, shown.height() - 1), QPoint(17, 333)}) {
        w.Image1MouseMove(pointer);
        // The middle of the screen pixel pointed at, in hours, minutes and
        // seconds: the file's positions are exact.
        const auto expected = wcs.pixelToSky(
            displayedToPicture(QPointF(pointer) + QPointF(0.5, 0.5), QSize(Width, Height), shown));
        QVERIFY(expected);
        const skyposition::SkyPoint sky{expected->raDeg, expected->decDeg};
        QCOMPARE(w.statusText(3), skyposition::exactPointerText(sky, shown.width()));
        QCOMPARE(w.shown().PointerSky, sky);
    }
    // At a corner of a turned picture the flat mapping would be well off.
    w.Image1MouseMove(QPoint(0, 0));
    const auto flat = skyposition::pointerSky(w.shown().CurrentImage, shown, QPointF(0, 0));
    QVERIFY(flat && w.statusText(3) != skyposition::pointerText(*flat, shown.width()));

    // "Get RA/Dec Coordinates" hands the file's position to the Surveys page.
    w.SelectImgSource->setCurrentIndex(4);
    w.SetCoordinate1->trigger();
    QCOMPARE(f.pages->surveys.form().NumberBox1->value(), w.shown().PointerSky.raDeg / 15);

    LocalPictureOpener &items = *w.localPictures();
    QVERIFY(items.AutomaticStretch1->isEnabled() && items.AutomaticStretch1->isChecked());
    QVERIFY(!items.PictureScale1->isEnabled());
}

void TestLocalPictures::linearStretchKeepsTheViewAndTheSky()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    open(f, w, writeFits(f, QStringLiteral("belt.fit"), turnedTan(30)));
    const QImage automatic = w.Image1->picture();
    w.ScrollBox1MouseWheel(120); // zoomed in: the view stays where it is
    const QRect view = w.Image1->geometry();

    w.localPictures()->LinearStretch1->trigger();
    QVERIFY(w.localPictures()->LinearStretch1->isChecked());
    const QImage linear = w.Image1->picture();
    QCOMPARE(linear.size(), automatic.size());
    // The background sits at a quarter of full brightness automatically, near
    // black when the stars set white.
    const QPoint background(150, 50);
    QVERIFY2(qGray(automatic.pixel(background)) > 40, qPrintable(QString::number(qGray(automatic.pixel(background)))));
    QVERIFY2(qGray(linear.pixel(background)) < 20, qPrintable(QString::number(qGray(linear.pixel(background)))));
    QCOMPARE(w.Image1->geometry(), view);
    QVERIFY(w.shown().skyMapping() && !w.shown().skyMapping()->isApproximate());
    QCOMPARE(w.Label4->text().section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("Orion belt"));

    // The next FITS file opens with the stretch chosen.
    open(f, w, writeFits(f, QStringLiteral("again.fits"), turnedTan(0)));
    QVERIFY(qGray(w.Image1->picture().pixel(background)) < 20);
    QCOMPARE(f.scripted.texts("error"), QStringList());
}

void TestLocalPictures::badFilesKeepThePictureShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("text named FITS") << "notes.fits" << QByteArray("SIMPLE? no, a shopping list\n");
    QTest::newRow("FITS cut short")
        << "cut.fits"
        << fitsfixture::handMade({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = 300", "NAXIS2  = 200"}, 5000);
    QTest::newRow("declared 100000 x 100000")
        << "huge.fts"
        << fitsfixture::handMade({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 100000", "NAXIS2  = 100000"},
                                 2880);
    QTest::newRow("JPEG that is not one") << "photo.jpg" << QByteArray("GIF89a and then nothing");
    QTest::newRow("JPEG cut short") << "half.jpg" << jpegOf(400, 300).left(600);
}

void TestLocalPictures::badFilesKeepThePictureShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    open(f, w, writeFits(f, QStringLiteral("good.fits"), turnedTan(30)));
    const qint64 shownPicture = w.Image1->picture().cacheKey();
    const QStringList lines = infoLines(w);
    const CurrentImageData before = w.shown().CurrentImage;
    f.write(name, bytes);

    open(f, w, f.path(name));
    const QStringList errors = f.scripted.texts("error");
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith("Error loading picture " + name + ": "), qPrintable(errors.first()));
    QVERIFY(errors.first().size() > QString("Error loading picture " + name + ": ").size() + 5);
    QCOMPARE(w.Image1->picture().cacheKey(), shownPicture);
    QCOMPARE(infoLines(w), lines);
    QCOMPARE(w.shown().CurrentImage.CentreRaDeg, before.CentreRaDeg);
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, before.ScaleArcsecPerPixel);
    // The shown FITS picture keeps its items.
    QVERIFY(w.localPictures()->LinearStretch1->isEnabled());
    QVERIFY(w.shown().skyMapping() && !w.shown().skyMapping()->isApproximate());
}

void TestLocalPictures::pictureWithoutSkyTakesATypedScale()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.write(QStringLiteral("moon.jpg"), jpegOf(400, 300));
    open(f, w, f.path(QStringLiteral("moon.jpg")));

    QCOMPARE(w.Image1->pictureSize(), QSize(400, 300));
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    QVERIFY(!w.shown().skyMapping());
    w.Image1MouseMove(QPoint(100, 100));
    QCOMPARE(w.statusText(3), QString());
    QCOMPARE(w.Label4->text(), QStringLiteral("moon.jpg"));
    LocalPictureOpener &items = *w.localPictures();
    QVERIFY(!items.AutomaticStretch1->isEnabled() && !items.LinearStretch1->isEnabled());
    QVERIFY(items.PictureScale1->isEnabled());

    // No scale yet: no frame, and no scale or field of 0 shown.
    QCOMPARE(w.statusText(1), QString());
    QCOMPARE(w.statusText(2), QString());
    w.frames().CheckBox1->setChecked(true);
    QCOMPARE(w.frames().PaintBox1->size(), QSize(0, 0));

    // 2"/px: the camera's 30' x 20' cover 900 x 600 picture pixels.
    f.scripted.numberAnswers << 2.0;
    items.PictureScale1->trigger();
    QCOMPARE(f.scripted.texts("number"), QStringList{"Arc-seconds per pixel (0: none):"});
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV ('): 13.3x10.0"));
    const QSize shown = w.Image1->size();
    QVERIFY(std::abs(w.frames().PaintBox1->width() - 900.0 * shown.width() / 400) <= 1);
    QVERIFY(std::abs(w.frames().PaintBox1->height() - 600.0 * shown.height() / 300) <= 1);
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);

    // The next picture without sky coordinates takes the typed scale; a
    // cancelled box changes nothing; 0 is none again.
    f.write(QStringLiteral("moon2.png"), QByteArray());
    QImage(200, 100, QImage::Format_RGB32).save(f.path(QStringLiteral("moon2.png")));
    open(f, w, f.path(QStringLiteral("moon2.png")));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    items.PictureScale1->trigger();
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    f.scripted.numberAnswers << 0.0;
    items.PictureScale1->trigger();
    QCOMPARE(w.statusText(1), QString());
    QCOMPARE(w.frames().PaintBox1->size(), QSize(0, 0));
    QCOMPARE(f.scripted.texts("error"), QStringList());
}

void TestLocalPictures::refusedSkyCoordinatesAreSaidInTheStatusBar()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    QStringList singular = turnedTan(0).filter(QRegularExpression("^(?!CD)"));
    singular << "CD1_1   = 0.0" << "CD1_2   = 0.0" << "CD2_1   = 0.0" << "CD2_2   = 0.0";
    open(f, w, writeFits(f, QStringLiteral("flat.fits"), singular));

    // Said whole as it opens, then kept in the status bar.
    QCOMPARE(f.scripted.shown, (QStringList{"open: Open Picture",
                                            "message: flat.fits: The file's sky coordinates are not used: its "
                                            "coordinate matrix is singular."}));
    QCOMPARE(w.Image1->pictureSize(), QSize(Width, Height));
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.shown().skyMapping());
    QCOMPARE(w.statusText(4), QStringLiteral("The file's sky coordinates are not used: its coordinate matrix is singular."));
    QVERIFY(w.localPictures()->PictureScale1->isEnabled());
    // A scale typed for it describes the same picture: the note stays.
    f.scripted.numberAnswers << 2.0;
    w.localPictures()->PictureScale1->trigger();
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    QCOMPARE(w.statusText(4), QStringLiteral("The file's sky coordinates are not used: its coordinate matrix is singular."));

    // The note belongs to that picture only.
    open(f, w, writeFits(f, QStringLiteral("good.fits"), turnedTan(0)));
    QCOMPARE(w.statusText(4), QString());
}

void TestLocalPictures::anotherSourceTakesTheItemsAway()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    open(f, w, writeFits(f, QStringLiteral("belt.fits"), turnedTan(30)));

    // A survey picture: centre and scale, no mapping of its own.
    SourcePicture survey;
    survey.picture = QImage(1800, 1800, QImage::Format_RGB32);
    survey.scaleArcsecPerPixel = 2;
    survey.sky = SourcePicture::Sky::Centre;
    survey.centreRaDeg = 83.625;
    survey.centreDecDeg = 22.017;
    w.showSourcePicture(survey);
    LocalPictureOpener &items = *w.localPictures();
    QVERIFY(!items.LinearStretch1->isEnabled() && !items.PictureScale1->isEnabled());
    w.Image1MouseMove(QPoint(369, 369));
    QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 5.575 / +22.017 738"));

    // A catalogue picture too.
    open(f, w, writeFits(f, QStringLiteral("belt.fits"), turnedTan(30)));
    w.loadPicture(QStringLiteral("m31.jpg"));
    QVERIFY(!items.AutomaticStretch1->isEnabled() && !items.PictureScale1->isEnabled());
}

void TestLocalPictures::failedPlanGivesThePictureItsItemsBack()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // A plan on the catalogue picture whose frames lie far outside it.
    f.optics = CameraOpticsData{10, 7};
    f.optics.train = {QStringLiteral("ZWO ASI533MC"), 1000, 200, 1};
    w.DallaForm1(1, f.optics);
    f.choose(0);
    QString plan = QString::fromUtf8(framingplan::planText(w.frames().currentPlan()));
    QVERIFY(plan.contains(QStringLiteral("CentreX=")));
    f.write(QStringLiteral("far.kfp"), plan.replace(QRegularExpression(QStringLiteral("CentreX=[-0-9.]+")), QStringLiteral("CentreX=5000")).toUtf8());

    open(f, w, writeFits(f, QStringLiteral("belt.fits"), turnedTan(30)));
    const QImage own = w.Image1->picture();
    f.scripted.fileAnswers << f.path(QStringLiteral("far.kfp"));
    w.frames().OpenFraming1Click();
    QCOMPARE(f.scripted.texts(QStringLiteral("message")).size(), 1);

    // The own picture is back, and still the user's file: it can be
    // stretched again.
    QCOMPARE(w.Image1->picture(), own);
    LocalPictureOpener &items = *w.localPictures();
    QVERIFY(items.LinearStretch1->isEnabled() && items.AutomaticStretch1->isEnabled());
    items.LinearStretch1->trigger();
    QCOMPARE(f.scripted.texts(QStringLiteral("error")), QStringList());
    QVERIFY(w.Image1->picture() != own);
}

void TestLocalPictures::keyOpensThePicture()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // Ctrl+O means this item only, wherever the window has the focus.
    int bound = 0;
    for (const QAction *action : w.findChildren<QAction *>())
        bound += action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_O);
    for (const QShortcut *shortcut : w.findChildren<QShortcut *>())
        bound += shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_O);
    QCOMPARE(bound, 1);

    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.scripted.fileAnswers << writeFits(f, QStringLiteral("belt.fits"), turnedTan(30));
    f.pages->surveys.form().Edit1->setFocus();
    QTest::keyClick(f.pages->surveys.form().Edit1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.scripted.shown, QStringList{"open: Open Picture"});
    QCOMPARE(w.Image1->pictureSize(), QSize(Width, Height));
}

void TestLocalPictures::centreIsInTheInfoPanel()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    const QString path = writeFits(f, QStringLiteral("belt.fits"), turnedTan(30));
    open(f, w, path);
    const SkyPoint centre = openLocalPicture(path).wcs.centre();
    QCOMPARE(w.Label4->text(), "Orion belt\r\nCentre " + sexagesimal::raText(centre.raDeg) + " "
                                      + sexagesimal::decText(centre.decDeg));
    QCOMPARE(w.Label4->text().section("\r\n", 1), QStringLiteral("Centre 05:36:12.0 -01:12:00"));
    // The framing plan's target is the object alone.
    QCOMPARE(w.frames().currentPlan().targetName, QStringLiteral("Orion belt"));
}

void TestLocalPictures::refusedSkyCoordinatesAreReadableInFull()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList galactic = turnedTan(0);
    galactic.replaceInStrings("RA---TAN", "GLON-TAN").replaceInStrings("DEC--TAN", "GLAT-TAN");
    open(f, w, writeFits(f, QStringLiteral("galactic.fits"), galactic));

    const QString reason = openLocalPicture(f.path("galactic.fits")).wcs.reason();
    QVERIFY2(reason.contains("GLON/GLAT"), qPrintable(reason));
    // The bar cuts it at the window's width: it is said whole as the
    // picture opens, and the panel keeps it whole as its tip.
    QCOMPARE(f.scripted.texts("message"), QStringList{"galactic.fits: " + reason});
    QCOMPARE(w.statusText(4), reason);
    auto *panel = w.findChild<QLabel *>("StatusPanel4");
    QCOMPARE(panel->toolTip(), reason);
    // Another picture: no note, no tip.
    open(f, w, writeFits(f, QStringLiteral("good.fits"), turnedTan(0)));
    QCOMPARE(panel->toolTip(), QString());
    QCOMPARE(f.scripted.texts("message").size(), 1);
}

namespace {

// Writes the file again in place with other pixels and header, of the same
// size, its time set apart as a later write's would be.
void rewrite(const QString &path, const QStringList &cards)
{
    QTemporaryDir other;
    const QString written = other.filePath("other.fits");
    fitsfixture::Image image = starField(cards);
    for (double &value : image.raw)
        value = 5000 - value / 10;
    image.cards.replaceInStrings("Orion belt", "Flame nebula");
    fitsfixture::write(written, image);
    QFile source(written);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QDateTime before = QFileInfo(path).lastModified();
    QFile target(path);
    QCOMPARE(target.size(), bytes.size());
    QVERIFY(target.open(QIODevice::ReadWrite));
    QCOMPARE(target.write(bytes), bytes.size());
    QVERIFY(target.setFileTime(before.addSecs(3), QFileDevice::FileModificationTime));
}

} // namespace

void TestLocalPictures::changedFileIsReadAnew()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    const QString path = writeFits(f, QStringLiteral("belt.fits"), turnedTan(30));
    open(f, w, path);
    rewrite(path, turnedTan(0));

    w.localPictures()->LinearStretch1->trigger();
    QCOMPARE(f.scripted.texts("error"), QStringList());
    // The picture, header, sky and info of the file as it is now.
    QCOMPARE(w.Label4->text().section("\r\n", 0, 0), QStringLiteral("Flame nebula"));
    QVERIFY(std::fabs(*w.shown().skyMapping()->northAngleDeg(QPointF(Width / 2.0, Height / 2.0))) < 1e-6);
    QCOMPARE(w.Image1->picture(), openLocalPicture(path, StretchKind::Linear).image);
    QCOMPARE(w.statusText(4), QStringLiteral("belt.fits had changed on disk since it was opened: it was read anew."));
    QVERIFY(w.localPictures()->LinearStretch1->isChecked() && w.localPictures()->LinearStretch1->isEnabled());

    // Unchanged since: the next stretch reads the open file.
    w.localPictures()->AutomaticStretch1->trigger();
    QCOMPARE(w.statusText(4), QString());
    QCOMPARE(w.Image1->picture(), openLocalPicture(path, StretchKind::Automatic).image);
}

void TestLocalPictures::fileCutShortIsSaidWithItsName()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    const QString path = writeFits(f, QStringLiteral("belt.fits"), turnedTan(30));
    open(f, w, path);
    const qint64 shownPicture = w.Image1->picture().cacheKey();
    QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));

    w.localPictures()->LinearStretch1->trigger();
    const QStringList errors = f.scripted.texts("error");
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith("Error loading picture belt.fits: the file ends before its pixels do: "),
             qPrintable(errors.first()));
    QCOMPARE(w.Image1->picture().cacheKey(), shownPicture);
    QCOMPARE(w.Label4->text().section("\r\n", 0, 0), QStringLiteral("Orion belt"));
}

void TestLocalPictures::readingCanBeCancelled()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    open(f, w, writeFits(f, QStringLiteral("belt.fits"), turnedTan(30)));
    const qint64 shownPicture = w.Image1->picture().cacheKey();
    const QStringList lines = infoLines(w);

    // Cancel as soon as the reading begins: whether the worker had finished
    // or not, nothing changes.
    LocalPictureOpener &items = *w.localPictures();
    const auto cancelling = connect(&items, &LocalPictureOpener::readingStarted, &items,
                                    [&items] { items.cancelReading(); });
    f.write(QStringLiteral("moon.jpg"), jpegOf(400, 300));
    open(f, w, f.path("moon.jpg"));
    open(f, w, writeFits(f, QStringLiteral("other.fits"), turnedTan(0)));
    items.LinearStretch1->trigger();
    disconnect(cancelling);

    QCOMPARE(f.scripted.texts("error"), QStringList());
    QCOMPARE(w.Image1->picture().cacheKey(), shownPicture);
    QCOMPARE(infoLines(w), lines);
    QVERIFY(!items.isReading());
    QVERIFY(items.OpenPicture1->isEnabled() && items.LinearStretch1->isEnabled());
    // A cancelled reading opened nothing: "Open Recent" has the picture shown first.
    QCOMPARE(w.recentFiles()->files().entries().first(), f.path(QStringLiteral("belt.fits")));
    QVERIFY(!w.recentFiles()->files().entries().contains(f.path(QStringLiteral("moon.jpg"))));
    QVERIFY(!w.recentFiles()->files().entries().contains(f.path(QStringLiteral("other.fits"))));
}

void TestLocalPictures::longReadingShowsProgressWithCancel()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A frame large enough to take a while, and no quiet wait: the box
    // shows at once.
    fitsfixture::Image big;
    big.bitpix = 16;
    big.axes = {4000, 3000};
    big.raw.resize(size_t(4000) * 3000);
    for (size_t i = 0; i < big.raw.size(); ++i)
        big.raw[i] = double((i * 2654435761u) % 3000);
    const QString path = f.path("big.fits");
    fitsfixture::write(path, big);
    w.localPictures()->setQuietWait(0);

    QString label;
    bool cancelShown = false;
    bool windowPainted = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = w.findChild<QProgressDialog *>("PictureProgress");
        if (!box || !box->isVisible())
            return;
        label = box->labelText();
        const auto buttons = box->findChildren<QPushButton *>();
        cancelShown = buttons.size() == 1 && buttons.first()->text() == "Cancel";
        // The window behind it still paints.
        w.Image1->repaint();
        windowPainted = true;
        buttons.first()->click();
        watch.stop();
    });
    watch.start();
    const qint64 shownPicture = w.Image1->picture().cacheKey();
    open(f, w, path);
    watch.stop();

    QCOMPARE(label, QStringLiteral("Reading big.fits..."));
    QVERIFY(cancelShown);
    QVERIFY(windowPainted);
    QCOMPARE(w.Image1->picture().cacheKey(), shownPicture);
    QCOMPARE(f.scripted.texts("error"), QStringList());
    QVERIFY(!w.findChild<QProgressDialog *>("PictureProgress"));
}

void TestLocalPictures::grayPictureIsPaintedWithoutA32BitCopy()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // 2400 x 1600: fitted, the view shows it at less than a third of its size.
    fitsfixture::Image image;
    image.bitpix = 8;
    image.axes = {2400, 1600};
    image.raw.resize(size_t(2400) * 1600);
    for (int y = 0; y < 1600; ++y)
        for (int x = 0; x < 2400; ++x)
            image.raw[size_t(y) * 2400 + x] = x < 1200 ? 20 : 220; // dark left, bright right
    const QString path = f.path("halves.fits");
    fitsfixture::write(path, image);
    w.localPictures()->LinearStretch1->setChecked(true);
    open(f, w, path);
    const QImage shown = w.Image1->picture();
    QCOMPARE(shown.format(), QImage::Format_Grayscale8);

    const QImage painted = w.Image1->grab().toImage();
    // The picture is kept as it came; the view was drawn from a reduced copy.
    QCOMPARE(w.Image1->picture().format(), QImage::Format_Grayscale8);
    QCOMPARE(w.Image1->picture().cacheKey(), shown.cacheKey());
    QVERIFY(w.Image1->reducedCopies() >= 1);
    const QSize size = painted.size();
    QCOMPARE(qGray(painted.pixel(size.width() / 4, size.height() / 2)), 0);
    // Right of the middle but inside the part of the window on the screen
    // (the offscreen screen is narrower than the window).
    QCOMPARE(qGray(painted.pixel(size.width() * 5 / 8, size.height() / 2)), 255);

    // Zoomed in, a part of the full picture: the same halves.
    for (int i = 0; i < 6; ++i)
        w.ScrollBox1MouseWheel(120);
    const QImage zoomed = w.ScrollBox1->grab().toImage();
    QVERIFY(!zoomed.isNull());
    QCOMPARE(w.Image1->picture().format(), QImage::Format_Grayscale8);
}

QTEST_MAIN(TestLocalPictures)
#include "tst_localpictures.moc"
