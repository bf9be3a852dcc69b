// The user's own picture files end to end: FITS with its keywords and sky
// coordinates, JPEG, PNG and TIFF, and the files that must give a clear
// message instead of a picture.

#include "fitsfixture.h"
#include "fitsinfo.h"
#include "korvaneerror.h"
#include "localpicture.h"
#include "rasterpicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <sys/stat.h>

using fitsfixture::Image;
using fitsfixture::Placement;

namespace {

QString refusalOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const KorvaneError &error) {
        return error.message();
    }
    return QStringLiteral("(opened)");
}

QString failure(const QString &path)
{
    try {
        openLocalPicture(path);
    } catch (const KorvaneError &error) {
        return error.message();
    }
    return QStringLiteral("(opened)");
}

// `bytes` compressed as gzip does it (one member, with its header and
// trailer).
QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(result == Z_STREAM_END ? qsizetype(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small frame with a plate solution, as cfitsio writes it.
QByteArray plateSolvedFits(const QString &object)
{
    Image image{16, {60, 40}, std::vector<double>(60 * 40), fitsfixture::tanCards(83.82, -5.39, 1.0 / 3600, 60, 40)};
    for (size_t i = 0; i < image.raw.size(); ++i)
        image.raw[i] = double(i % 60) * 10;
    image.cards << QStringLiteral("OBJECT  = '%1'").arg(object);
    return fitsfixture::bytesOf(image);
}

QImage drawing(QImage::Format format)
{
    QImage picture(64, 48, format);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.fillRect(10, 10, 20, 20, Qt::white);
    return picture;
}

} // namespace

class TestLocalPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void fitsFrameWithSkyCoordinates_data();
    void fitsFrameWithSkyCoordinates();
    void fitsWithoutUsableSky();
    void infoLines_data();
    void infoLines();
    void rasterPictures_data();
    void rasterPictures();
    void unreadableFiles_data();
    void unreadableFiles();
    void tileCompressedByAstropy();
    void gzipCompressedFits_data();
    void gzipCompressedFits();
    void notRegularFiles_data();
    void notRegularFiles();
    void newStretchChecksTheFile();

private:
    QTemporaryDir m_dir;
};

void TestLocalPicture::fitsFrameWithSkyCoordinates_data()
{
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<QString>("name");
    QTest::newRow("primary") << Placement::Primary << "m42.fits";
    QTest::newRow("extension") << Placement::AfterEmptyPrimary << "m42.fts";
    QTest::newRow("tile-compressed") << Placement::TileCompressed << "m42.fz";
}

void TestLocalPicture::fitsFrameWithSkyCoordinates()
{
    QFETCH(Placement, placement);
    QFETCH(QString, name);

    QStringList cards = fitsfixture::tanCards(83.82, -5.39, 1.0 / 3600, 60, 40);
    cards << "OBJECT  = 'M 42'" << "TELESCOP= 'Newton 200/800'" << "INSTRUME= 'ZWO ASI2600MM'" << "EXPTIME = 300.0"
          << "DATE-OBS= '2024-01-12T21:03:00'" << "FILTER  = 'Ha'" << "OBSERVER= 'A. Observer'";
    std::vector<double> stored(60 * 40);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = double(i % 60) * 10;
    const QString path = m_dir.filePath(name);
    fitsfixture::write(path, Image{16, {60, 40}, stored, cards}, placement);

    const LocalPicture picture = openLocalPicture(path);
    QVERIFY(picture.isFits);
    QCOMPARE(picture.image.size(), QSize(60, 40));
    QVERIFY2(picture.wcs.hasSkyCoordinates(), qPrintable(picture.wcs.reason()));
    QVERIFY(std::fabs(picture.wcs.centre().raDeg - 83.82) < 1e-9);
    QVERIFY(std::fabs(picture.wcs.centre().decDeg + 5.39) < 1e-9);
    QVERIFY(std::fabs(picture.wcs.scaleArcsecPerPixel() - 1) < 1e-6);
    QCOMPARE(picture.info.author, "A. Observer");
    QCOMPARE(picture.info.object, "M 42");
    QCOMPARE(picture.info.equipment, "Newton 200/800\r\nZWO ASI2600MM");
    QCOMPARE(picture.info.exposure, "Exposure 300 s, Filter Ha\r\n2024-01-12T21:03:00");
    QCOMPARE(picture.info.credits, name);
}

void TestLocalPicture::fitsWithoutUsableSky()
{
    const QString plain = m_dir.filePath(QStringLiteral("flat.fit"));
    fitsfixture::write(plain, Image{8, {4, 4}, std::vector<double>(16, 3), {}});
    const LocalPicture none = openLocalPicture(plain);
    QVERIFY(!none.wcs.hasSkyCoordinates());
    QCOMPARE(none.wcs.reason(), QString());
    QCOMPARE(none.info.object, "flat.fit");

    const QString singular = m_dir.filePath(QStringLiteral("singular.fits"));
    fitsfixture::write(singular, Image{8, {4, 4}, std::vector<double>(16, 3),
                                       fitsfixture::tanCards(10, 20, 0, 4, 4)});
    const LocalPicture refused = openLocalPicture(singular);
    QCOMPARE(refused.image.size(), QSize(4, 4));
    QCOMPARE(refused.wcs.reason(), "The file's sky coordinates are not used: its coordinate matrix is singular.");
}

void TestLocalPicture::infoLines_data()
{
    QTest::addColumn<FitsKeywords>("keywords");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("lines"); // author, object, equipment, exposure, credits

    QTest::newRow("no keywords: the file name") << FitsKeywords{} << "frame 1.jpg"
                                                << QStringList{"", "frame 1.jpg", "", "", "frame 1.jpg"};
    FitsKeywords some;
    some.object = "NGC 7000";
    some.exposureSeconds = 0.5;
    QTest::newRow("object and exposure only") << some << "n.fits"
                                              << QStringList{"", "NGC 7000", "", "Exposure 0.5 s", "n.fits"};
    FitsKeywords hostile;
    hostile.object = "M 81 & M 82\n<b>bold</b>";
    hostile.telescope = QStringLiteral("RC\t8\"");
    hostile.filter = "  ";
    FitsKeywords filterAndDate;
    filterAndDate.filter = "OIII";
    filterAndDate.dateObs = "2025-09-01";
    QTest::newRow("filter without exposure, date") << filterAndDate << "o.fit"
                                                    << QStringList{"", "o.fit", "", "Filter OIII\r\n2025-09-01", "o.fit"};
    QTest::newRow("ampersands doubled, control characters blanked")
        << hostile << "a&b.fits"
        << QStringList{"", "M 81 && M 82 <b>bold</b>", "RC 8\"", "", "a&&b.fits"};
}

void TestLocalPicture::infoLines()
{
    QFETCH(FitsKeywords, keywords);
    QFETCH(QString, fileName);
    QFETCH(QStringList, lines);
    const InfoLines info = fitsInfoLines(keywords, fileName);
    QCOMPARE((QStringList{info.author, info.object, info.equipment, info.exposure, info.credits}), lines);
}

void TestLocalPicture::rasterPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("JPEG") << "shot.jpg" << QByteArray("JPEG");
    QTest::newRow("JPEG, long extension") << "shot.JPEG" << QByteArray("JPEG");
    QTest::newRow("PNG") << "shot.png" << QByteArray("PNG");
    QTest::newRow("TIFF") << "shot.tif" << QByteArray("TIFF");
}

void TestLocalPicture::rasterPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = m_dir.filePath(name);
    QVERIFY(drawing(QImage::Format_RGB32).save(path, format.constData()));

    const LocalPicture picture = openLocalPicture(path);
    QVERIFY(!picture.isFits);
    QCOMPARE(picture.image.size(), QSize(64, 48));
    QVERIFY(qGray(picture.image.pixel(20, 20)) > 200);
    QVERIFY(!picture.wcs.hasSkyCoordinates());
    QCOMPARE(picture.info.object, name);
}

void TestLocalPicture::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage noise(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
        noise.save(&buffer, "JPEG", 95);
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        drawing(QImage::Format_RGB32).save(&buffer, "PNG");
    }
    QByteArray fits = fitsfixture::handMade({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = 100", "NAXIS2  = 80"}, 3000);

    QTest::newRow("a JPEG that is not one") << "fake.jpg" << QByteArray("<html>Not found</html>")
                                            << "Error loading picture fake.jpg: this is not a readable JPEG picture";
    QTest::newRow("a JPEG cut in half") << "cut.jpg" << jpeg.left(jpeg.size() / 2)
                                        << "Error loading picture cut.jpg: the picture is cut short";
    QTest::newRow("a PNG cut in half") << "cut.png" << png.left(png.size() / 2)
                                       << "Error loading picture cut.png: this is not a readable PNG picture";
    QTest::newRow("a PNG that is a JPEG") << "other.png" << jpeg
                                          << "Error loading picture other.png: this is not a readable PNG picture";
    QTest::newRow("a FITS file cut short") << "cut.fits" << fits
                                           << "Error loading picture cut.fits: the file ends before its pixels do: "
                                              "the header declares 16000 bytes of pixels, the file holds 3000";
    QTest::newRow("a FITS file that is a JPEG") << "photo.fits" << jpeg
                                                << "Error loading picture photo.fits: this is not a FITS file: it "
                                                   "holds a JPEG picture";
    QTest::newRow("a FITS file that is a web page")
        << "frame.fit" << QByteArray("<!DOCTYPE html><html>Not found</html>").leftJustified(3000, ' ')
        << "Error loading picture frame.fit: this is not a FITS file: it holds a web page (HTML)";
    QTest::newRow("an empty FITS file") << "empty.fits" << QByteArray() << "Error loading picture empty.fits: the file is empty";
    QTest::newRow("a gzip-compressed JPEG named .fz")
        << "photo.fz" << gzipped(jpeg)
        << "Error loading picture photo.fz: this is not a FITS file: it holds gzip-compressed data (a JPEG picture)";
    QTest::newRow("a gzip-compressed FITS cut short")
        << "cut.fits.gz" << gzipped(fits).left(40)
        << "Error loading picture cut.fits.gz: it is compressed by gzip and its compressed data are damaged or cut short";
    QTest::newRow("a FITS compressed by compress")
        << "old.fits" << QByteArray("\x1f\x9d\x90SIMPLE  = T and so on", 24)
        << "Error loading picture old.fits: it holds data compressed by compress or pack (.Z, .z); Korvane reads FITS "
           "files as they are, tile-compressed (fpack) or compressed by gzip";
    QTest::newRow("a JPEG named .tif") << "photo.tif" << jpeg
                                       << "Error loading picture photo.tif: this is not a readable TIFF picture: the "
                                          "file holds a JPEG picture";
    QTest::newRow("a PNG named .jpg") << "shot.jpg" << png
                                      << "Error loading picture shot.jpg: this is not a readable JPEG picture: the "
                                         "file holds a PNG picture";
    QTest::newRow("an empty JPEG") << "empty.jpg" << QByteArray() << "Error loading picture empty.jpg: the file is empty";
    QTest::newRow("another kind") << "map.bmp" << png
                                  << "Error loading picture map.bmp: Korvane opens FITS, JPEG, PNG and TIFF pictures";
}

void TestLocalPicture::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(name);
    fitsfixture::writeBytes(path, bytes);
    const QString text = failure(path);
    QVERIFY2(text.startsWith(message), qPrintable(text));
    QVERIFY(failure(m_dir.filePath("missing-" + name)).contains("the file does not exist")
            || name.endsWith(".bmp"));
}

void TestLocalPicture::tileCompressedByAstropy()
{
    // Written by astropy (data/make-astropy-rice.py): BSCALE and BZERO in
    // the table's header before ZIMAGE, nothing after them.
    const QString path = m_dir.filePath(QStringLiteral("astropy.fz"));
    QVERIFY(QFile::copy(QStringLiteral(KORVANE_PICTURE_TEST_DATA "/astropy-rice.fz"), path));
    const LocalPicture picture = openLocalPicture(path, StretchKind::Linear);
    QVERIFY(picture.isFits);
    QCOMPARE(picture.image.size(), QSize(60, 40));
    // Values 1000 to 1590 along each row: black at the left, white at the right.
    QCOMPARE(qGray(picture.image.pixel(0, 0)), 0);
    QCOMPARE(qGray(picture.image.pixel(59, 39)), 255);
    QCOMPARE(qGray(picture.image.pixel(30, 20)), qRound(300.0 / 590 * 255));
    QVERIFY(!picture.wcs.hasSkyCoordinates());
    QCOMPARE(picture.wcs.reason(), QString());
    QCOMPARE(picture.info.object, "astropy.fz");
}

void TestLocalPicture::gzipCompressedFits_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("named .fits.gz") << "m42.fits.gz";
    QTest::newRow("named .fz, as tile-compressed files are") << "m42.fz";
    QTest::newRow("named .fits") << "m42.fits";
}

void TestLocalPicture::gzipCompressedFits()
{
    // cfitsio reads a gzip-compressed FITS file whatever its name; its
    // length is the uncompressed one.
    QFETCH(QString, name);
    QVERIFY(isFitsPath(name));
    const QString path = m_dir.filePath(name);
    fitsfixture::writeBytes(path, gzipped(plateSolvedFits(QStringLiteral("M 42"))));
    const LocalPicture picture = openLocalPicture(path);
    QCOMPARE(picture.image.size(), QSize(60, 40));
    QVERIFY2(picture.wcs.hasSkyCoordinates(), qPrintable(picture.wcs.reason()));
    QVERIFY(std::fabs(picture.wcs.centre().raDeg - 83.82) < 1e-9);
    QCOMPARE(picture.info.object, "M 42");
}

void TestLocalPicture::notRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QString>("message");
    QTest::newRow("named pipe, .jpg") << "pipe.jpg" << true
                                      << "Error loading picture pipe.jpg: it is a named pipe, not a picture file";
    QTest::newRow("named pipe, .tif") << "pipe.tif" << true
                                      << "Error loading picture pipe.tif: it is a named pipe, not a picture file";
    QTest::newRow("named pipe, .fits") << "pipe.fits" << true
                                       << "Error loading picture pipe.fits: it is a named pipe, not a FITS file";
    QTest::newRow("folder, .fits") << "folder.fits" << false
                                   << "Error loading picture folder.fits: it is a folder, not a FITS file";
}

void TestLocalPicture::notRegularFiles()
{
    // Reading a pipe would wait for a writer for ever.
    QFETCH(QString, name);
    QFETCH(bool, pipe);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(name);
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir(m_dir.path()).mkdir(name));
    QCOMPARE(failure(path), message);
}

void TestLocalPicture::newStretchChecksTheFile()
{
    const QString path = m_dir.filePath(QStringLiteral("changing.fits"));
    const QByteArray first = plateSolvedFits(QStringLiteral("First"));
    fitsfixture::writeBytes(path, first);
    const LocalPicture shown = openLocalPicture(path);
    QCOMPARE(shown.path, path);

    // Unchanged: stretched from the open file.
    bool readAnew = true;
    LocalPicture again = restretchedLocalPicture(shown, StretchKind::Linear, readAnew);
    QVERIFY(!readAnew);
    QCOMPARE(again.info.object, "First");
    QVERIFY(again.fitsFile == shown.fitsFile);

    // Written again in place, the same size with another header and other
    // pixels: read anew, as it is now (the time set apart, as a later write's
    // would be, so that a coarse clock cannot hide it).
    QByteArray second = plateSolvedFits(QStringLiteral("Second"));
    QCOMPARE(second.size(), first.size());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(second), second.size());
        QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    }
    again = restretchedLocalPicture(shown, StretchKind::Linear, readAnew);
    QVERIFY(readAnew);
    QCOMPARE(again.info.object, "Second");
    QVERIFY(again.fitsFile != shown.fitsFile);

    // Cut short: said, with the file's name.
    QVERIFY(QFile::resize(path, 2880 + 1000));
    QCOMPARE(refusalOf([&] { restretchedLocalPicture(again, StretchKind::Automatic, readAnew); }),
             "Error loading picture changing.fits: the file ends before its pixels do: the header declares 4800 "
             "bytes of pixels, the file holds 1000");
    // Gone.
    QVERIFY(QFile::remove(path));
    QCOMPARE(refusalOf([&] { restretchedLocalPicture(again, StretchKind::Automatic, readAnew); }),
             "Error loading picture changing.fits: the file is no longer there");
}

QTEST_MAIN(TestLocalPicture)
#include "tst_localpicture.moc"
