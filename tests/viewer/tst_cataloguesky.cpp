// The catalogue pictures' sky coordinates (images.wcs): the file's reader,
// and the shipped catalogue in the image window, where a turned picture
// turns its frames and lists its panels by its own world coordinates,
// checked against wcslib given the source rows of data/pictures/wcs.csv.

#include "cataloguewcs.h"
#include "framingwindow.h"
#include "imagewindowfixture.h"
#include "sexagesimal.h"
#include "skyprojection.h"
#include "wcsreference.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// wcs.csv's row for `name`, as wcslib reads it: the independent reference.
class RowReference
{
public:
    // The constructor keeps fields 1 to 12 of each row whose first field equals name byte for byte
    // and which has more than 12 fields. Shorter lines, such as a header, are skipped.
    explicit RowReference(const QString &name)
    {
        QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/data/pictures/wcs.csv"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("wcs.csv missing");
        QList<double> v;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(',');
            if (f.size() > 12 && f[0] == name.toLatin1()) {
                for (int i = 1; i <= 12; ++i)
                    v.append(f[i].toDouble());
                upPa = f[12].toDouble();
            }
        }
        // Exactly one matching row is allowed. A duplicate row would append 24 values and throw
        // here.
        if (v.size() != 12)
            throw std::runtime_error("no row");
        m_height = v[1];
        // Setting flag to -1 before wcsini tells wcslib the struct holds no allocated arrays yet.
        // wcsini(1, 2, …) then allocates them for two axes.
        m_wcs.flag = -1;
        wcsini(1, 2, &m_wcs);
        m_wcs.crval[0] = v[2];
        m_wcs.crval[1] = v[3];
        m_wcs.crpix[0] = v[4];
        m_wcs.crpix[1] = v[5];
        // Bit value 2 of altlin tells wcslib to use the CDi_j matrix instead of PCi_j with CDELT.
        m_wcs.altlin |= 2;
        // cd is row-major: cd[0] is CD1_1, cd[1] CD1_2, cd[2] CD2_1 and cd[3] CD2_2.
        m_wcs.cd[0] = v[6];
        m_wcs.cd[1] = v[7];
        m_wcs.cd[2] = v[8];
        m_wcs.cd[3] = v[9];
        std::strcpy(m_wcs.ctype[0], "RA---TAN");
        std::strcpy(m_wcs.ctype[1], "DEC--TAN");
        if (wcsset(&m_wcs) != 0)
            throw std::runtime_error("wcsset failed");
        // The square root of the CD matrix's absolute determinant is degrees per pixel, and times
        // 3600 gives arcsec. For example, 1e-3, 0, 0, 1e-3 gives sqrt(1e-6) × 3600 = 3.6 arcsec.
        scale = std::sqrt(std::fabs(v[6] * v[9] - v[7] * v[8])) * 3600;
    }
    // wcsfree releases the arrays that wcsini allocated.
    ~RowReference() { wcsfree(&m_wcs); }

    // Picture coordinates have their origin at the top-left corner and y down. FITS pixels are
    // 1-based centres with y up. So picture (0, 0) becomes (0.5, height + 0.5), the FITS grid's
    // top-left corner.
    std::pair<double, double> sky(QPointF picture)
    {
        double pixcrd[2] = {picture.x() + 0.5, m_height - picture.y() + 0.5};
        double imgcrd[2], phi, theta, world[2];
        int stat;
        wcsp2s(&m_wcs, 1, 2, pixcrd, imgcrd, &phi, &theta, world, &stat);
        return {world[0], world[1]};
    }

    // North at a picture point, counter-clockwise from up, in degrees.
    double northAngle(QPointF picture)
    {
        // The point one micro-degree north of this point's sky is mapped back to pixels. Undoing
        // sky()'s transform gives north's direction on the picture.
        const auto [ra, dec] = sky(picture);
        double world[2] = {ra, dec + 1e-6};
        double phi, theta, imgcrd[2], pixcrd[2];
        int stat;
        wcss2p(&m_wcs, 1, 2, world, &phi, &theta, imgcrd, pixcrd, &stat);
        const QPointF d = QPointF(pixcrd[0] - 0.5, m_height - pixcrd[1] + 0.5) - picture;
        // Up is -y and counter-clockwise is toward -x. So d = (0, -e) gives 0 degrees, and d =
        // (-e, 0) gives 90 degrees.
        return std::atan2(-d.x(), -d.y()) * 180 / 3.141592653589793;
    }

    double scale = 0;
    double upPa = 0;

private:
    wcsprm m_wcs{};
    double m_height = 0;
};

// The shipped catalogue, its pictures and images.wcs in the fixture's folder.
void copyProgramData(ImageWindowFixture &f, bool withSky = true)
{
    // With withSky false, images.wcs is left out, so the catalogue pictures have no sky entry.
    f.writeObjects();
    const QDir program(QStringLiteral(KORVANE_BINARY_DIR "/korvane"));
    QStringList names{QStringLiteral("images.lst"), QStringLiteral("fov.jpg"), QStringLiteral("m33.jpg"),
                      QStringLiteral("ngc1300.jpg"), QStringLiteral("m13.jpg")};
    if (withSky)
        names.append(QString::fromLatin1(cataloguewcs::FileName));
    for (const QString &name : names)
        QVERIFY2(QFile::copy(program.filePath(name), f.path(name)), qPrintable(name));
}

void frameOn(ImageWindowFixture &f, TForm2 &w, CameraOpticsData optics = {30, 20})
{
    f.optics = optics;
    // Code 1 is the one ImageWindowLink::noticeOf decodes as OpticsChanged, so the window takes up
    // the new optics.
    w.DallaForm1(1, f.optics);
    w.frames().CheckBox1->click();
    w.frames().Button5->click();
}

// The angle of the knob about the frames' middle, counter-clockwise from up.
double knobAngle(TForm2 &w)
{
    // From the mosaic's centre as drawn on the screen to its knob.
    const QPointF middle = QPointF(w.Image1->pos())
                           + pictureToDisplayed(w.frames().mosaicCentreOnPicture(), w.Image1->pictureSize(), w.Image1->size());
    const QPointF knob = *w.frames().rotationHandle();
    return std::atan2(-(knob.x() - middle.x()), -(knob.y() - middle.y())) * 180 / 3.141592653589793;
}

} // namespace

class TestCatalogueSky : public QObject
{
    Q_OBJECT

private slots:
    void fileReadsBackWhatItWrites();
    void badLinesAreLeftOut_data();
    void badLinesAreLeftOut();
    void oversizedFileIsNotRead();

    void turnedPictureTurnsTheFrame();
    void pictureWithoutEntryStaysNorthUp();
    void pictureOfAnotherSizeStaysNorthUp();
    void panelListAgainstWcslib_data();
    void panelListAgainstWcslib();
    void pointerReadOutOnlyWithTrueSky();
};

void TestCatalogueSky::fileReadsBackWhatItWrites()
{
    QHash<QString, cataloguewcs::PictureSky> entries;
    entries.insert(QStringLiteral("m33"), {1024, 1024, 23.482941, 30.662606, 512.5, 512.5, -9.605737476e-04,
                                           -8.152983136e-04, -8.152789758e-04, 9.601899329e-04});
    entries.insert(QStringLiteral("ngc7000"), {700, 500, 359.9999999999, -89.5, 350.5, 250.5, 1e-3, 0, 0, 1e-3});
    const QByteArray text = cataloguewcs::format(entries, {QStringLiteral("ngc7000"), QStringLiteral("none"),
                                                           QStringLiteral("m33")});
    // Entries follow the order of the names list, so ngc7000 comes first. The name none has no
    // entry and writes no line.
    QVERIFY(text.startsWith("file,width,height,crval1,crval2,crpix1,crpix2,cd1_1,cd1_2,cd2_1,cd2_2\nngc7000,"));
    // There are three newlines: the header and two entries, each ending with one.
    QCOMPARE(text.count('\n'), 3);
    // Exact equality needs enough digits written for values such as 359.9999999999 and
    // -9.605737476e-04 to round-trip.
    QCOMPARE(cataloguewcs::parse(text), entries);
    // Read whatever the locale: numbers are written and read with a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(cataloguewcs::parse(cataloguewcs::format(entries, entries.keys())), entries);
    // CRLF line endings parse the same way.
    QCOMPARE(cataloguewcs::parse(QByteArray(text).replace('\n', "\r\n")), entries);
}

void TestCatalogueSky::badLinesAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("line");
    // A valid line has a name and ten numbers, eleven fields in all.
    const QByteArray good = "m33,1024,1024,23.48,30.66,512.5,512.5,-9.6e-04,-8.1e-04,-8.1e-04,9.6e-04";
    QTest::newRow("good") << good;
    QTest::newRow("a field short") << QByteArray("m33,1024,1024,23.48,30.66,512.5,512.5,-9.6e-04,-8.1e-04,-8.1e-04");
    QTest::newRow("a field more") << good + ",1";
    QTest::newRow("a comma decimal") << QByteArray(good).replace("23.48", "23,48");
    QTest::newRow("blank in a number") << QByteArray(good).replace("23.48", "23.48 ");
    QTest::newRow("not a number") << QByteArray(good).replace("30.66", "nan");
    QTest::newRow("infinite") << QByteArray(good).replace("512.5,512.5", "inf,512.5");
    QTest::newRow("declination beyond the pole") << QByteArray(good).replace("30.66", "90.5");
    // Right ascension may reach 360 but not pass it. The ngc7000 entry at 359.9999999999 above is
    // kept.
    QTest::newRow("right ascension beyond 360") << QByteArray(good).replace("23.48", "360.1");
    QTest::newRow("side zero") << QByteArray(good).replace("m33,1024", "m33,0");
    QTest::newRow("side huge") << QByteArray(good).replace("m33,1024", "m33,100001");
    // The determinant is 1e-3 × 4e-3 − 2e-3 × 2e-3 = 0, so the matrix cannot be inverted.
    QTest::newRow("singular matrix") << QByteArray("m33,1024,1024,23.48,30.66,512.5,512.5,1e-3,2e-3,2e-3,4e-3");
    QTest::newRow("zero matrix") << QByteArray("m33,1024,1024,23.48,30.66,512.5,512.5,0,0,0,0");
    QTest::newRow("a path for a name") << QByteArray(good).replace("m33", "../m33");
    QTest::newRow("a name not ASCII") << QByteArray(good).replace("m33", "m\xc3\xa9");
    // mid(3) drops m33 and leaves a line that starts with a comma.
    QTest::newRow("empty name") << QByteArray(good).mid(3);
}

void TestCatalogueSky::badLinesAreLeftOut()
{
    QFETCH(QByteArray, line);
    // A bad line costs its own picture only: the line after it is read.
    const QByteArray text = "file,width\n" + line + "\nm13,512,512,250.4,36.46,256.5,256.5,-1e-4,0,0,1e-4\n";
    const auto entries = cataloguewcs::parse(text);
    QVERIFY(entries.contains(QStringLiteral("m13")));
    // Only the good row adds m33 beside m13.
    QCOMPARE(entries.size(), QTest::currentDataTag() == QByteArray("good") ? 2 : 1);
}

void TestCatalogueSky::oversizedFileIsNotRead()
{
    QTemporaryDir dir;
    const QByteArray line = "m13,512,512,250.4,36.46,256.5,256.5,-1e-4,0,0,1e-4\n";
    QFile file(dir.filePath(QString::fromLatin1(cataloguewcs::FileName)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(line);
    // flush puts the line on disk before read() opens the file by its folder path.
    file.flush();
    QCOMPARE(cataloguewcs::read(dir.path()).size(), 1);
    // Appending MaxFileBytes newlines pushes the file past the limit. The whole file is then
    // refused, valid first line included.
    file.write(QByteArray(cataloguewcs::MaxFileBytes, '\n'));
    file.close();
    QVERIFY(cataloguewcs::read(dir.path()).isEmpty());
    QVERIFY(cataloguewcs::read(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

void TestCatalogueSky::turnedPictureTurnsTheFrame()
{
    ImageWindowFixture f;
    copyProgramData(f);
    TForm2 &w = f.open();
    // The window is shown and exposed so that widget positions and sizes used by knobAngle are
    // real.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // showCataloguePicture returns an empty string on success.
    QCOMPARE(f.images().showCataloguePicture(QStringLiteral("m33")), QString());
    frameOn(f, w);
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);
    QCOMPARE(w.frames().framingLayout().angleDeg, 0.0);
    // M33 is shown with its up 319.67 degrees from north: an angle-0 frame,
    // its long side east-west, lies 40.3 degrees counter-clockwise on the
    // screen, and so does its knob, drawn on its north side.
    QVERIFY(w.frames().PaintBox1->hasMosaic());
    RowReference m33(QStringLiteral("m33"));
    // In knobAngle's counter-clockwise-from-up convention, a frame at the picture's up position
    // angle is drawn at 360 − upPa.
    const double expected = 360 - m33.upPa;
    QVERIFY2(std::abs(knobAngle(w) - expected) < 0.5, qPrintable(QString::number(knobAngle(w))));
    // The plan says the camera angle, not the screen's.
    QCOMPARE(w.frames().currentPlan().panels.rows[0].angleDeg, 0.0);
    QVERIFY(w.frames().currentPlan().hasSkyCoordinates);

    // The frame at the picture's own angle is upright on the screen.
    w.frames().framingWindow()->setLayout({m33.upPa, 1, 1, 0});
    // angleApart compares angles across the 0/360 wrap.
    QVERIFY2(angleApart(knobAngle(w), 0) < 0.5, qPrintable(QString::number(knobAngle(w))));
}

void TestCatalogueSky::pictureWithoutEntryStaysNorthUp()
{
    ImageWindowFixture f;
    copyProgramData(f, false);
    TForm2 &w = f.open();
    QCOMPARE(f.images().showCataloguePicture(QStringLiteral("m33")), QString());
    frameOn(f, w);
    // Without images.wcs, no sky mapping is available, so no mosaic is drawn and the coordinate
    // action is disabled.
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.frames().PaintBox1->hasMosaic());
    QVERIFY(!w.shown().skyMapping());
    QVERIFY(!w.SetCoordinate1->isEnabled());
}

void TestCatalogueSky::pictureOfAnotherSizeStaysNorthUp()
{
    // A picture replaced by one of another size (a catalogue update that
    // brought no new images.wcs) keeps none of the old one's coordinates.
    ImageWindowFixture f;
    copyProgramData(f);
    // The replacement is 800 × 800 and the catalogue's MD5 is rewritten to it, so the record
    // accepts the file. Any images.wcs entry made for the old size must then be ignored.
    const QByteArray smaller = jpegOf(800, 800);
    QFile::remove(f.path(QStringLiteral("m33.jpg")));
    f.write(QStringLiteral("m33.jpg"), smaller);
    QVector<imgdata> records;
    QFile lst(f.path(QStringLiteral("images.lst")));
    QVERIFY(lst.open(QIODevice::ReadOnly));
    const QByteArray bytes = lst.readAll();
    lst.close();
    // images.lst is read as back-to-back records of ImgdataSize bytes, and a trailing partial
    // record is skipped.
    for (qsizetype at = 0; at + ImgdataSize <= bytes.size(); at += ImgdataSize) {
        imgdata d = decodeImgdata(bytes.constData() + at);
        if (d.nomefile == QLatin1String("m33"))
            d.md5 = md5Upper(smaller);
        records.append(d);
    }
    f.writeCatalogue(records);
    TForm2 &w = f.open();
    QCOMPARE(f.images().showCataloguePicture(QStringLiteral("m33")), QString());
    QCOMPARE(w.Image1->pictureSize(), QSize(800, 800));
    frameOn(f, w);
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(!w.frames().PaintBox1->hasMosaic());
}

void TestCatalogueSky::panelListAgainstWcslib_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("rotated");
    QTest::newRow("M33, angle 0") << "m33" << 0.0 << false;
    QTest::newRow("NGC 1300, angle 30, rotated") << "ngc1300" << 30.0 << true;
}

void TestCatalogueSky::panelListAgainstWcslib()
{
    QFETCH(QString, picture);
    QFETCH(double, angle);
    QFETCH(bool, rotated);

    ImageWindowFixture f;
    copyProgramData(f);
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(f.images().showCataloguePicture(picture), QString());
    // The layout below is three by two, so seven rows are expected: row 0 is the mosaic centre and
    // rows 1 to 6 are the panels.
    frameOn(f, w, {4, 3});
    if (rotated)
        w.frames().CheckBox2->click();
    w.frames().framingWindow()->setLayout({angle, 3, 2, 20});
    const FramingPlan plan = w.frames().currentPlan();
    QCOMPARE(int(plan.panels.rows.size()), 7);
    QVERIFY(!plan.panels.approximate);

    // The panel centres worked out here from wcs.csv's row through wcslib:
    // the mosaic turned on the screen by the camera angle plus the
    // picture's north at its middle, offsets along its axes at the row's
    // scale, each centre's sky and north from wcslib.
    RowReference row(picture);
    // The shown picture's scale must equal the row's CD-derived scale to within one part in a
    // million.
    QVERIFY(std::abs(w.shown().CurrentImage.ScaleArcsecPerPixel - row.scale) < 1e-6 * row.scale);
    const QSize size = w.Image1->pictureSize();
    // The screen angle of the mosaic is the camera angle plus north's angle at the picture's
    // middle.
    const double drawn = angle + row.northAngle(QPointF(size.width() / 2.0, size.height() / 2.0));
    const double a = drawn * 3.141592653589793 / 180;
    const overlaygeometry::FrameSides sides = overlaygeometry::frameSides({4, 3}, rotated);
    // A step is 0.8 of a frame side in picture pixels at the row's scale, which matches the
    // layout's last field of 20.
    const double stepX = sides.across * 60 / row.scale * 0.8;
    const double stepY = sides.upDown * 60 / row.scale * 0.8;
    const QPointF centre = w.frames().mosaicCentreOnPicture();
    for (int i = 0; i < 7; ++i) {
        QPointF expected = centre;
        if (i > 0) {
            // For i − 1 from 0 to 5, the column is −1, 0 or 1 and the row is −0.5 or 0.5. So i = 1
            // sits at (−stepX, −stepY/2) and i = 6 at (stepX, stepY/2) before turning.
            const double u = ((i - 1) % 3 - 1) * stepX;
            const double v = ((i - 1) / 3 - 0.5) * stepY;
            // This turns (u, v) counter-clockwise on a y-down screen. At a = 90, a step along +x
            // becomes (0, −u), which points up.
            expected += QPointF(u * std::cos(a) + v * std::sin(a), -u * std::sin(a) + v * std::cos(a));
        }
        const auto [ra, dec] = row.sky(expected);
        const panellist::PanelPosition &p = plan.panels.rows[size_t(i)];
        const double apart = separationArcsec(p.centre.raDeg, p.centre.decDeg, ra, dec);
        QVERIFY2(apart < 0.1, qPrintable(QStringLiteral("panel %1: %2 arcsec from wcslib").arg(i).arg(apart)));
        // North changes across a tangent projection, so each panel's camera angle subtracts north
        // at that panel's own centre. Adding 90 when the frame is rotated gives the expected
        // value.
        const double wanted = sexagesimal::normalisedAngle(drawn + (rotated ? 90 : 0) - row.northAngle(expected));
        QVERIFY2(angleApart(p.angleDeg, wanted) < 0.051,
                 qPrintable(QStringLiteral("panel %1: angle %2, wanted %3").arg(i).arg(p.angleDeg).arg(wanted)));
    }
}

void TestCatalogueSky::pointerReadOutOnlyWithTrueSky()
{
    ImageWindowFixture f;
    copyProgramData(f);
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // True Sky Positions starts off, so the catalogue picture gives no pointer reading.
    QVERIFY(!w.TrueSky1->isChecked());
    QCOMPARE(f.images().showCataloguePicture(QStringLiteral("ngc1300")), QString());
    const QPoint pointer(w.Image1->width() / 3, w.Image1->height() / 4);
    // Off: the status bar is empty over a catalogue picture, as it was.
    QVERIFY(!w.pointerSkyAt(pointer));
    QVERIFY(!w.SetCoordinate1->isEnabled());

    w.TrueSky1->trigger();
    const auto sky = w.pointerSkyAt(pointer);
    QVERIFY(sky);
    QVERIFY(w.SetCoordinate1->isEnabled());
    RowReference row(QStringLiteral("ngc1300"));
    const QSize size = w.Image1->pictureSize();
    // Read at the middle of the screen pixel pointed at.
    const QPointF onPicture((pointer.x() + 0.5) * double(size.width()) / w.Image1->width(),
                            (pointer.y() + 0.5) * double(size.height()) / w.Image1->height());
    const auto [ra, dec] = row.sky(onPicture);
    QVERIFY(separationArcsec(sky->raDeg, sky->decDeg, ra, dec) < 0.1);
    // The second trigger turns True Sky Positions back off.
    w.TrueSky1->trigger();
}

QTEST_MAIN(TestCatalogueSky)
#include "tst_cataloguesky.moc"
