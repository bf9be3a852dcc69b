// Opening FITS images and reading their physical pixel values: every BITPIX
// with its BZERO/BSCALE, blank pixels, where the image sits in the file, and
// the files that must be refused before anything is allocated.

#include "fitsfile.h"
#include "fitsfixture.h"
#include "korvaneerror.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using fitsfixture::Image;
using fitsfixture::Placement;

namespace {

// The expected value for blank pixels. NaN never compares equal, so these cases are checked with
// std::isnan instead.
const float Nan = std::numeric_limits<float>::quiet_NaN();

// Reads rows 1 to height of one plane into a single width × height buffer, row 1 first.
std::vector<float> allRows(const FitsImageFile &file, int plane = 1)
{
    const auto &g = file.geometry();
    std::vector<float> values(size_t(g.width * g.height));
    file.readRows(plane, 1, g.height, values.data());
    return values;
}

// Returns the KorvaneError message that open throws. Any other exception propagates. A file that
// opens yields "(opened)", so a comparison against an expected reason fails and shows why.
QString refusal(const std::function<void()> &open)
{
    try {
        open();
    } catch (const KorvaneError &error) {
        return error.message();
    }
    return QStringLiteral("(opened)");
}

// Builds SIMPLE, BITPIX and NAXIS, then one NAXISn card per axis. Empty axes gives "NAXIS   = 0",
// a card the refused rows rewrite.
QStringList imageCards(int bitpix, const QList<qint64> &axes)
{
    QStringList cards{QStringLiteral("SIMPLE  =                    T"), QStringLiteral("BITPIX  = %1").arg(bitpix),
                      QStringLiteral("NAXIS   = %1").arg(axes.size())};
    for (int i = 0; i < axes.size(); ++i)
        cards << QStringLiteral("NAXIS%1  = %2").arg(i + 1).arg(axes[i]);
    return cards;
}

} // namespace

class TestFitsFile : public QObject
{
    Q_OBJECT

private slots:
    void physicalValues_data();
    void physicalValues();
    void imageLocation_data();
    void imageLocation();
    void threePlanesAndRowsUpwards();
    void oneByOnePicture();
    void pathIsNotCfitsioSyntax();
    void memoryFileNotWholeBlocks();
    void compressedTilesWithinTheCap();
    void refused_data();
    void refused();

private:
    // One temporary directory for all tests. Each row rewrites its file in it under the same name.
    QTemporaryDir m_dir;
};

// stored holds the raw values before scaling, and physical holds stored × BSCALE + BZERO. For
// example, with BSCALE 0.5 and BZERO 100, the value -2 becomes -1 + 100 = 99, and 10 becomes 105.
void TestFitsFile::physicalValues_data()
{
    QTest::addColumn<int>("bitpix");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<std::vector<double>>("stored");
    QTest::addColumn<std::vector<float>>("physical");

    QTest::newRow("8-bit") << 8 << QStringList{} << std::vector<double>{0, 1, 128, 255}
                           << std::vector<float>{0, 1, 128, 255};
    // BZERO -128 turns unsigned bytes into signed values: 0 becomes -128 and 255 becomes 127.
    QTest::newRow("8-bit signed by BZERO -128") << 8 << QStringList{"BZERO   = -128"}
                                                << std::vector<double>{0, 128, 255, 1}
                                                << std::vector<float>{-128, 0, 127, -127};
    QTest::newRow("16-bit unsigned by BZERO 32768")
        << 16 << QStringList{"BZERO   = 32768", "BSCALE  = 1"} << std::vector<double>{-32768, 0, 32767, 1}
        << std::vector<float>{0, 32768, 65535, 32769};
    QTest::newRow("16-bit BSCALE 0.5 BZERO 100") << 16 << QStringList{"BSCALE  = 0.5", "BZERO   = 100"}
                                                 << std::vector<double>{-2, 0, 4, 10}
                                                 << std::vector<float>{99, 100, 102, 105};
    QTest::newRow("16-bit BLANK") << 16 << QStringList{"BLANK   = -1"} << std::vector<double>{-1, 5, 6, 7}
                                  << std::vector<float>{Nan, 5, 6, 7};
    // BLANK is matched against the stored value before scaling. The stored -32768 is blank here,
    // although its scaled value would be 0.
    QTest::newRow("16-bit BLANK with BZERO") << 16 << QStringList{"BZERO   = 32768", "BLANK   = -32768"}
                                             << std::vector<double>{-32768, -32767, 0, 32767}
                                             << std::vector<float>{Nan, 1, 32768, 65535};
    QTest::newRow("32-bit") << 32 << QStringList{} << std::vector<double>{-2000000000, 0, 123456, 2000000000}
                            << std::vector<float>{-2000000000.f, 0, 123456, 2000000000.f};
    QTest::newRow("32-bit unsigned by BZERO 2147483648")
        << 32 << QStringList{"BZERO   = 2147483648"} << std::vector<double>{-2147483648.0, 0, 1, 2147483647}
        << std::vector<float>{0, 2147483648.f, 2147483649.f, 4294967295.f};
    QTest::newRow("64-bit BSCALE 2") << 64 << QStringList{"BSCALE  = 2"} << std::vector<double>{1, 2, 3, -4}
                                     << std::vector<float>{2, 4, 6, -8};
    QTest::newRow("64-bit large") << 64 << QStringList{} << std::vector<double>{-1e15, 0, 42, 1e15}
                                  << std::vector<float>{-1e15f, 0, 42, 1e15f};
    QTest::newRow("-32 float with NaN") << -32 << QStringList{} << std::vector<double>{1.5, NAN, -2.25, 1e30}
                                        << std::vector<float>{1.5, Nan, -2.25, 1e30f};
    // Scaled by 2, 1e300 and -3e300 lie beyond the float range and must come back as plus and
    // minus infinity. 0.25 becomes 0.5.
    QTest::newRow("-64 double scaled, beyond a float")
        << -64 << QStringList{"BSCALE  = 2"} << std::vector<double>{0.25, NAN, -3e300, 1e300}
        << std::vector<float>{0.5, Nan, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
}

void TestFitsFile::physicalValues()
{
    QFETCH(int, bitpix);
    QFETCH(QStringList, cards);
    QFETCH(std::vector<double>, stored);
    QFETCH(std::vector<float>, physical);

    const QString path = m_dir.filePath(QStringLiteral("values.fits"));
    // Writes a 2 × 2 image with the row's BITPIX, stored values and cards, then compares all four
    // physical values.
    fitsfixture::write(path, Image{bitpix, {2, 2}, stored, cards});
    const FitsImageFile file = FitsImageFile::openFile(path);
    QCOMPARE(file.geometry().bitpix, bitpix);
    const std::vector<float> values = allRows(file);
    for (size_t i = 0; i < physical.size(); ++i) {
        if (std::isnan(physical[i]))
            QVERIFY2(std::isnan(values[i]), qPrintable(QStringLiteral("value %1 is %2").arg(i).arg(values[i])));
        else
            QCOMPARE(values[i], physical[i]);
    }
}

void TestFitsFile::imageLocation_data()
{
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QString>("name");
    QTest::newRow("primary") << Placement::Primary << false << "ramp.fits";
    QTest::newRow("extension after an empty primary") << Placement::AfterEmptyPrimary << false << "ramp.fit";
    QTest::newRow("tile-compressed .fz") << Placement::TileCompressed << true << "ramp.fits.fz";
}

// The same 5 × 4 ramp of 0 to 1900 must read identically whether the image is the primary, an
// extension after an empty primary, or tile-compressed. Only the compressed flag differs. A
// keyword that is not in the header gives an empty optional.
void TestFitsFile::imageLocation()
{
    QFETCH(Placement, placement);
    QFETCH(bool, compressed);
    QFETCH(QString, name);

    std::vector<double> ramp;
    for (int i = 0; i < 5 * 4; ++i)
        ramp.push_back(i * 100);
    const QString path = m_dir.filePath(name);
    fitsfixture::write(path, Image{16, {5, 4}, ramp, {"OBJECT  = 'M 42'", "CTYPE1  = 'RA---TAN'"}}, placement);

    const FitsImageFile file = FitsImageFile::openFile(path);
    QCOMPARE(file.geometry().width, qint64(5));
    QCOMPARE(file.geometry().height, qint64(4));
    QCOMPARE(file.geometry().compressed, compressed);
    const std::vector<float> values = allRows(file);
    for (size_t i = 0; i < values.size(); ++i)
        QCOMPARE(values[i], float(ramp[i]));
    QCOMPARE(file.textKeyword("OBJECT").value_or(QString()), QStringLiteral("M 42"));
    QVERIFY(!file.textKeyword("TELESCOP"));

    // The header as the image's own, whatever its storage: what wcslib reads.
    const QByteArray header = file.headerCards();
    // The header must be whole 80-byte cards. The compression's own ZIMAGE card must not show, so
    // the compressed image's header reads like a plain image header.
    QCOMPARE(header.size() % 80, 0);
    QVERIFY(header.contains("NAXIS1  =                    5"));
    QVERIFY(header.contains("CTYPE1  = 'RA---TAN'"));
    QVERIFY(!header.contains("ZIMAGE"));
}

// readRows takes the plane, the first row and the row count. Plane 2, row 2 holds 221, 222 and
// 223. Plane 3, row 1, column 2 holds 312.
void TestFitsFile::threePlanesAndRowsUpwards()
{
    // Plane p, row r, column c holds p * 100 + r * 10 + c.
    std::vector<double> cube;
    for (int p = 1; p <= 3; ++p)
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 3; ++c)
                cube.push_back(p * 100 + r * 10 + c);
    const QString path = m_dir.filePath(QStringLiteral("colour.fits"));
    fitsfixture::write(path, Image{16, {3, 2, 3}, cube, {}});

    const FitsImageFile file = FitsImageFile::openFile(path);
    QCOMPARE(file.geometry().planes, 3);
    float row[3];
    file.readRows(2, 2, 1, row);
    QCOMPARE(row[0], 221.f);
    QCOMPARE(row[2], 223.f);
    file.readRows(3, 1, 1, row);
    QCOMPARE(row[1], 312.f);
}

// The smallest accepted picture: one pixel, with width and height both 1.
void TestFitsFile::oneByOnePicture()
{
    const QString path = m_dir.filePath(QStringLiteral("one.fits"));
    fitsfixture::write(path, Image{-32, {1, 1}, {7.5}, {}});
    const FitsImageFile file = FitsImageFile::openFile(path);
    QCOMPARE(file.geometry().width, qint64(1));
    QCOMPARE(file.geometry().height, qint64(1));
    QCOMPARE(allRows(file).front(), 7.5f);
}

void TestFitsFile::pathIsNotCfitsioSyntax()
{
    // cfitsio's own open would read "[1]" as "the first extension" and
    // "-" as standard input; a file dialog's path is a path.
    const QString path = m_dir.filePath(QStringLiteral("frame[1].fits"));
    // The file name contains "[1]", and it must still open as that plain file.
    fitsfixture::write(path, Image{8, {2, 2}, {1, 2, 3, 4}, {}});
    QCOMPARE(FitsImageFile::openFile(path).geometry().width, qint64(2));
}

void TestFitsFile::memoryFileNotWholeBlocks()
{
    // Data that ends with the last pixel, without the padding to a whole
    // 2880-byte block: cfitsio's memory driver copies whole blocks, so it
    // must find the rest of the block in the buffer.
    QByteArray bytes = fitsfixture::handMade({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 100", "NAXIS2  = 3"}, 0);
    for (int i = 0; i < 300; ++i)
        bytes += char(i % 200);
    const FitsImageFile file = FitsImageFile::openMemory(bytes);
    const std::vector<float> values = allRows(file);
    QCOMPARE(values.back(), float(299 % 200));
    QCOMPARE(values[150], 150.f);
}

void TestFitsFile::compressedTilesWithinTheCap()
{
    // A compressed image's table states its tile size; cfitsio sizes its
    // buffers by it, so a tile beyond the cap is refused before reading.
    const QString path = m_dir.filePath(QStringLiteral("tiles.fz"));
    fitsfixture::write(path, Image{16, {5, 4}, std::vector<double>(20, 7), {}}, Placement::TileCompressed);
    QByteArray bytes;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    // The unmodified bytes must open first, which shows that the refusal below comes from the
    // rewritten card alone.
    QCOMPARE(FitsImageFile::openMemory(bytes).geometry().compressed, true);
    const qsizetype card = bytes.indexOf("ZTILE1  =");
    QVERIFY(card > 0);
    // The card is replaced in place at its full 80 bytes, so every later card and the header block
    // keep their offsets.
    bytes.replace(card, 80, QByteArray("ZTILE1  =             99999999").leftJustified(80, ' '));
    QCOMPARE(refusal([&] { FitsImageFile::openMemory(bytes); }),
             QStringLiteral("its compressed tiles are too large (99999999 x 1 pixels)"));
}

// Each row holds file bytes and the exact reason the refusal must give.
void TestFitsFile::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QStringList small = imageCards(16, {100, 80});
    // 100 × 80 pixels at 2 bytes each declares 16000 bytes of pixels, against 1000 in the file.
    QTest::newRow("data cut short") << fitsfixture::handMade(small, 1000)
                                    << "the file ends before its pixels do: the header declares 16000 bytes of "
                                       "pixels, the file holds 1000";
    // 4000 × 80 × 2 is 640000 bytes, while the 16000 present only fit the 100-wide image.
    QTest::newRow("NAXIS1 larger than the data")
        << fitsfixture::handMade(imageCards(16, {4000, 80}), 16000)
        << "the file ends before its pixels do: the header declares 640000 bytes of pixels, the file holds 16000";
    QTest::newRow("BITPIX 12") << fitsfixture::handMade(imageCards(12, {100, 80}), 16000)
                               << "the header's BITPIX names no FITS pixel type";
    // NAXIS says two axes, but only NAXIS1 is present.
    QTest::newRow("NAXIS 2, no NAXIS2") << fitsfixture::handMade(imageCards(16, {100}).replaceInStrings("NAXIS   = 1", "NAXIS   = 2"), 200)
                                       << "the header's NAXIS values are not valid";
    QTest::newRow("NAXIS 1000") << fitsfixture::handMade(imageCards(16, {}).replaceInStrings("NAXIS   = 0", "NAXIS   = 1000"), 0)
                                << "the header's NAXIS values are not valid";
    // The data is short here too, yet the expected reason is the size, so the size check comes
    // before the data-length check.
    QTest::newRow("100,000 x 100,000")
        << fitsfixture::handMade(imageCards(16, {100000, 100000}), 2880)
        << "the picture is 100000 x 100000 pixels, larger than Korvane shows (512 MB of display, 65535 pixels a side)";
    // Each side is within 65535, so here it is the display-size cap that refuses the picture.
    QTest::newRow("colour beyond the display cap")
        << fitsfixture::handMade(imageCards(8, {12000, 12000, 3}), 2880)
        << "the picture is 12000 x 12000 pixels, larger than Korvane shows (512 MB of display, 65535 pixels a side)";
    QTest::newRow("two planes") << fitsfixture::handMade(imageCards(8, {4, 4, 2}), 32)
                                << "the picture has 2 planes; Korvane shows one (mono) or three (colour)";
    QTest::newRow("a fourth axis") << fitsfixture::handMade(imageCards(8, {4, 4, 1, 2}), 32)
                                   << "the picture has more than three axes (NAXIS4 = 2)";
    QTest::newRow("zero width") << fitsfixture::handMade(imageCards(8, {0, 4}), 0) << "the picture is empty (NAXIS1 = 0)";
    // NAXIS 0 and a single axis both count as holding no picture.
    QTest::newRow("no image at all") << fitsfixture::handMade(imageCards(8, {}), 0)
                                     << "the file holds no picture (no image with two axes)";
    QTest::newRow("one axis") << fitsfixture::handMade(imageCards(8, {100}), 100)
                              << "the file holds no picture (no image with two axes)";
    // Sixty copies of a 59-byte line make 3540 bytes, more than one 2880-byte header block, and
    // none of it is a FITS header.
    QTest::newRow("text") << QByteArray("just some text, long enough to be read as a header block?\n").repeated(60)
                          << "this is not a FITS file";
    QTest::newRow("empty file") << QByteArray() << "the file is empty";
}

// The same bytes must be refused with the same reason whether they are opened from a file or from
// memory.
void TestFitsFile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    const QString path = m_dir.filePath(QStringLiteral("bad.fits"));
    fitsfixture::writeBytes(path, bytes);
    QCOMPARE(refusal([&] { FitsImageFile::openFile(path); }), reason);
    QCOMPARE(refusal([&] { FitsImageFile::openMemory(bytes); }), reason);
}

QTEST_GUILESS_MAIN(TestFitsFile)
#include "tst_fitsfile.moc"
