// The display stretch: the statistics and curves alone, then whole FITS
// pictures stretched into displayable 8-bit pictures.

#include "fitsfile.h"
#include "fitsfixture.h"
#include "fitspicture.h"
#include "stretch.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <random>

using fitsfixture::Image;

class TestPictureStretch : public QObject
{
    Q_OBJECT

private slots:
    void midtonesTransfer_data();
    void midtonesTransfer();
    void statistics_data();
    void statistics();
    void automaticCurveBringsTheBackgroundToAQuarter();
    void curvesOfPlanesWithoutSpread();
    void linearPictureRowsUpwards();
    void blankAndNanAreBlack(); // and values beyond a float white or black
    void colourPlanesStretchedApart();
    void rawFrameAutomatic();
    void linearUsesTheWholePicturesRange();
    void storedValueTableMatchesPhysicalValues();

private:
    QImage stretched(const Image &image, StretchKind kind)
    {
        const QString path = m_dir.filePath(QStringLiteral("picture.fits"));
        fitsfixture::write(path, image);
        return stretchedFitsPicture(FitsImageFile::openFile(path), kind);
    }

    QTemporaryDir m_dir;
};

void TestPictureStretch::midtonesTransfer_data()
{
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("balance 0.5 is the identity") << 0.5 << 0.3 << 0.3;
    QTest::newRow("the balance point goes to half") << 0.25 << 0.25 << 0.5;
    QTest::newRow("black stays") << 0.01 << 0.0 << 0.0;
    QTest::newRow("white stays") << 0.01 << 1.0 << 1.0;
    QTest::newRow("small balance brightens") << 0.1 << 0.5 << 0.9;
    QTest::newRow("large balance darkens") << 0.9 << 0.5 << 0.1;
}

void TestPictureStretch::midtonesTransfer()
{
    QFETCH(double, m);
    QFETCH(double, x);
    QFETCH(double, y);
    QVERIFY(std::fabs(::midtonesTransfer(m, x) - y) < 1e-12);
}

void TestPictureStretch::statistics_data()
{
    QTest::addColumn<std::vector<float>>("values");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("mad");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<qsizetype>("count");
    const float nan = std::nanf("");
    QTest::newRow("odd count, an outlier, NaN left out")
        << std::vector<float>{4, nan, 1, 100, 3, 2} << 3.0 << 1.0 << 1.0 << 100.0 << qsizetype(5);
    QTest::newRow("even count: mean of the middle two") << std::vector<float>{4, 1, 3, 2} << 2.5 << 1.0 << 1.0 << 4.0
                                                        << qsizetype(4);
    QTest::newRow("all NaN") << std::vector<float>{nan, nan} << 0.0 << 0.0 << 0.0 << 0.0 << qsizetype(0);
    QTest::newRow("one value") << std::vector<float>{-7} << -7.0 << 0.0 << -7.0 << -7.0 << qsizetype(1);
}

void TestPictureStretch::statistics()
{
    QFETCH(std::vector<float>, values);
    const PlaneStatistics s = planeStatistics(values);
    QTEST(s.median, "median");
    QTEST(s.mad, "mad");
    QTEST(s.minimum, "minimum");
    QTEST(s.maximum, "maximum");
    QTEST(s.count, "count");
}

void TestPictureStretch::automaticCurveBringsTheBackgroundToAQuarter()
{
    PlaneStatistics s;
    s.median = 1000;
    s.mad = 10;
    s.minimum = 900;
    s.maximum = 60000;
    const StretchCurve curve = automaticCurve(s);
    QVERIFY(std::fabs(curve.black - (1000 - 2.8 * 1.4826 * 10)) < 1e-9);
    QCOMPARE(curve.white, 60000.0);
    const CurveMapper mapper(curve);
    QCOMPARE(int(mapper.map(1000)), 64); // 0.25 x 255
    QCOMPARE(int(mapper.map(float(curve.black))), 0);
    QCOMPARE(int(mapper.map(900)), 0);
    QCOMPARE(int(mapper.map(60000)), 255);
    QVERIFY(mapper.map(1050) > 100); // five sigma up is well above the background
    QCOMPARE(int(mapper.map(std::nanf(""))), 0);
}

void TestPictureStretch::curvesOfPlanesWithoutSpread()
{
    PlaneStatistics flat;
    flat.median = flat.minimum = flat.maximum = 5;
    for (const StretchCurve &curve : {automaticCurve(flat), linearCurve(flat)})
        QCOMPARE(int(CurveMapper(curve).map(5)), 0);

    // A dark frame: one value almost everywhere (MAD 0), a few hot pixels.
    PlaneStatistics dark;
    dark.median = dark.minimum = 100;
    dark.maximum = 200;
    const CurveMapper mapper(automaticCurve(dark));
    QCOMPARE(int(mapper.map(100)), 0);
    QCOMPARE(int(mapper.map(200)), 255);
    QCOMPARE(int(mapper.map(150)), 128);
}

void TestPictureStretch::linearPictureRowsUpwards()
{
    // FITS row 1 (0, 1) is the bottom row as displayed, row 2 (2, 3) the top.
    const QImage picture = stretched(Image{16, {2, 2}, {0, 1, 2, 3}, {}}, StretchKind::Linear);
    QCOMPARE(picture.format(), QImage::Format_Grayscale8);
    QCOMPARE(picture.size(), QSize(2, 2));
    QCOMPARE(int(picture.constScanLine(0)[0]), 170);
    QCOMPARE(int(picture.constScanLine(0)[1]), 255);
    QCOMPARE(int(picture.constScanLine(1)[0]), 0);
    QCOMPARE(int(picture.constScanLine(1)[1]), 85);
}

void TestPictureStretch::blankAndNanAreBlack()
{
    for (StretchKind kind : {StretchKind::Linear, StretchKind::Automatic}) {
        const QImage floats = stretched(Image{-32, {3, 1}, {10, NAN, 20}, {}}, kind);
        QCOMPARE(int(floats.constScanLine(0)[1]), 0);
        QCOMPARE(int(floats.constScanLine(0)[2]), 255);
        const QImage blanks = stretched(Image{16, {3, 1}, {10, -32768, 20}, {"BLANK   = -32768"}}, kind);
        QCOMPARE(int(blanks.constScanLine(0)[1]), 0);
        QCOMPARE(int(blanks.constScanLine(0)[2]), 255);
        // Beyond a float: white or black, and the rest keeps its range.
        const QImage huge = stretched(Image{-64, {4, 1}, {10, -1e300, 20, 1e300}, {}}, kind);
        QCOMPARE(int(huge.constScanLine(0)[0]), 0);
        QCOMPARE(int(huge.constScanLine(0)[1]), 0);
        QCOMPARE(int(huge.constScanLine(0)[2]), 255);
        QCOMPARE(int(huge.constScanLine(0)[3]), 255);
    }
}

void TestPictureStretch::colourPlanesStretchedApart()
{
    // Red rises, green falls, blue is flat; each plane has its own range.
    const QImage picture = stretched(Image{16, {2, 1, 3}, {0, 10, 500, 0, 7, 7}, {}}, StretchKind::Linear);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(picture.pixel(1, 0), qRgb(255, 0, 0));
}

void TestPictureStretch::rawFrameAutomatic()
{
    // A raw 16-bit camera frame: sky 1000 with noise of 20, a few stars.
    const long width = 300, height = 200;
    std::mt19937 random(20);
    std::normal_distribution<double> noise(1000, 20);
    std::vector<double> stored;
    for (long i = 0; i < width * height; ++i)
        stored.push_back(std::round(noise(random)) - 32768);
    for (long star : {1234L, 20000L, 45678L})
        stored[size_t(star)] = 60000 - 32768;
    const QImage picture = stretched(Image{16, {width, height}, stored, {"BZERO   = 32768"}}, StretchKind::Automatic);

    std::vector<int> levels;
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            levels.push_back(picture.constScanLine(y)[x]);
            black += levels.back() == 0;
        }
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    const int median = levels[levels.size() / 2];
    QVERIFY2(std::abs(median - 64) <= 3, qPrintable(QString::number(median)));
    QVERIFY2(black < width * height / 100, qPrintable(QString::number(black))); // about 0.3 % lie below -2.8 sigma
    QCOMPARE(int(picture.constScanLine(int(height - 1 - 1234 / width))[1234 % width]), 255);

    // The straight min/max view of the same frame is nearly black.
    const QImage linear = stretched(Image{16, {width, height}, stored, {"BZERO   = 32768"}}, StretchKind::Linear);
    QVERIFY(linear.constScanLine(100)[100] < 25);
}

void TestPictureStretch::linearUsesTheWholePicturesRange()
{
    // 2000 columns: the statistics sample every other row, from row 2, so
    // row 1's brightest pixel is missed by the sample and must still be white.
    const long width = 2000, height = 1200;
    std::vector<double> stored(size_t(width * height), 100);
    stored[5] = 1000;       // row 1, never sampled
    stored[width + 5] = 500; // row 2
    const QImage picture = stretched(Image{16, {width, height}, stored, {}}, StretchKind::Linear);
    QCOMPARE(int(picture.constScanLine(int(height - 1))[5]), 255);
    QCOMPARE(int(picture.constScanLine(int(height - 2))[5]), 113); // 400 / 900 of the way
}

void TestPictureStretch::storedValueTableMatchesPhysicalValues()
{
    // 8- and 16-bit images are stretched through a table of stored values;
    // the same physical values as floats take the per-pixel way. Both must
    // give the same picture, BZERO, BSCALE and BLANK included.
    struct Case
    {
        int bitpix;
        QStringList cards;
        double zero, scale;
        std::optional<double> blank;
    };
    const Case cases[] = {{16, {"BZERO   = 32768", "BLANK   = -32768"}, 32768, 1, -32768},
                          {16, {"BSCALE  = 0.25", "BZERO   = -7.5"}, -7.5, 0.25, std::nullopt},
                          {8, {"BZERO   = -128", "BLANK   = 3"}, -128, 1, 3}};
    std::mt19937 random(7);
    for (const Case &c : cases) {
        std::uniform_int_distribution<int> stored(c.bitpix == 8 ? 0 : -32768, c.bitpix == 8 ? 255 : 32767);
        std::vector<double> raw, physical;
        for (int i = 0; i < 64 * 48; ++i) {
            raw.push_back(c.blank && i % 97 == 0 ? *c.blank : (i % 5 == 0 ? stored(random) : (c.bitpix == 8 ? 20 : 1000) + i % 7));
            physical.push_back(c.blank && raw.back() == *c.blank ? NAN : c.zero + c.scale * raw.back());
        }
        for (StretchKind kind : {StretchKind::Automatic, StretchKind::Linear}) {
            const QImage table = stretched(Image{c.bitpix, {64, 48}, raw, c.cards}, kind);
            const QImage floats = stretched(Image{-32, {64, 48}, physical, {}}, kind);
            QCOMPARE(table, floats);
        }
    }
}

QTEST_GUILESS_MAIN(TestPictureStretch)
#include "tst_picturestretch.moc"
