// The one decoder of picture bytes from outside the program: the limits
// checked before decoding, a JPEG cut short refused through the marker walk,
// the named format only.
#include "jpegend.h"
#include "picturedecoder.h"
#include "picturelimits.h"

#include <QBuffer>
#include <QTest>

// This lets PictureFormat be a QTest data column (decode_data) and be read back with QFETCH.
Q_DECLARE_METATYPE(PictureFormat)

class TestPictureDecoder : public QObject
{
    Q_OBJECT

private slots:
    void jpegEnd_data();
    void jpegEnd();
    void decode_data();
    void decode();
    void formatOfName_data();
    void formatOfName();
};

namespace {

// Saves the image in the named format at quality 90. If Qt has no writer for the format, save
// fails and the array stays empty; the GIF row relies on this.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A fixed pattern, so every run encodes the same bytes, and varied enough that the coded data is
// not trivial. For example, pixel (1, 2) is (59, 2, 7).
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
    return image;
}

// A JPEG whose frame header (SOF0) declares `width` x `height`, its pixels
// those of a small picture: what a hostile file or server can send.
QByteArray jpegDeclaring(int width, int height)
{
    QByteArray bytes = encoded(noise(16, 16), "JPEG");
    // FF C0 is the SOF0 marker. It is followed by a two-byte length and a one-byte precision, then
    // height and width as big-endian 16-bit values at offsets 5 to 8. Values above 65535 would be
    // cut to their low 16 bits.
    const qsizetype frame = bytes.indexOf(QByteArrayLiteral("\xff\xc0"));
    Q_ASSERT(frame > 0);
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xff);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xff);
    return bytes;
}

// Reflected CRC-32 with polynomial 0xEDB88320, as PNG chunks use. 0 - (crc & 1) is all ones when
// the low bit is set and zero otherwise, so the polynomial is XORed in only then.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    return QByteArray(1, char(value >> 24)) + char(value >> 16) + char(value >> 8) + char(value);
}

// A PNG whose header (IHDR, its CRC right) declares `width` x `height`: a
// side past what the JPEG header can even say.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    const auto chunk = [](const QByteArray &typeAndData) {
        // The length field counts only the data, hence size - 4 for the type. The CRC covers both
        // type and data.
        return bigEndian(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian(crc32(typeAndData));
    };
    const QByteArray header =
        QByteArray("IHDR") + bigEndian(width) + bigEndian(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // The PNG signature, then the IHDR chunk, an empty IDAT and IEND. The size is declared but no
    // pixels follow, so the limit must be checked from the header alone.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk(header) + chunk("IDAT") + chunk("IEND");
}

} // namespace

void TestPictureDecoder::jpegEnd_data()
{
    // Segments with their lengths as a JPEG writes them: the start-of-scan
    // header "\x00\x03\x01" (length 3), then the coded data.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    // The length is given explicitly because the bytes contain zeros.
    QTest::newRow("scan then end") << QByteArray("\xff\xd8\xff\xda\x00\x03\x01..data..\xff\xd9", 17) << true;
    QTest::newRow("trailing bytes after the end")
        << QByteArray("\xff\xd8\xff\xda\x00\x03\x01.\xff\xd9trailer", 17) << true;
    // FF 00 (a stuffed byte) and FF D0 (a restart marker) inside the scan must not be taken as its
    // end.
    QTest::newRow("stuffed byte and restart in the scan")
        << QByteArray("\xff\xd8\xff\xda\x00\x03\x01.\xff\x00.\xff\xd0.\xff\xd9", 17) << true;
    QTest::newRow("cut inside the scan") << QByteArray("\xff\xd8\xff\xda\x00\x03\x01..da", 11) << false;
    // The only FF D9 comes before the scan, and the scan itself runs out.
    QTest::newRow("end only before the last scan (a thumbnail's)")
        << QByteArray("\xff\xd8\xff\xd9\xff\xda\x00\x03\x01..", 11) << false;
    // APP1's length 4 covers its two length bytes and the FF D9, so that end marker is segment
    // content, skipped over.
    QTest::newRow("an end inside an APP1 segment, the scan cut")
        << QByteArray("\xff\xd8\xff\xe1\x00\x04\xff\xd9\xff\xda\x00\x03\x01..", 15) << false;
    QTest::newRow("no scan") << QByteArray("\xff\xd8\xff\xd9", 4) << false;
    const QByteArray whole = encoded(noise(64, 48), "JPEG");
    QTest::newRow("a real JPEG") << whole << true;
    // Dropping the last byte removes half of the closing FF D9 marker.
    QTest::newRow("a real JPEG without its last byte") << whole.chopped(1) << false;
}

void TestPictureDecoder::jpegEnd()
{
    QFETCH(QByteArray, bytes);
    // QTEST compares the result with the current row's "whole" column.
    QTEST(jpegRunsToItsEnd(bytes), "whole");
}

void TestPictureDecoder::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PictureFormat>("format");
    QTest::addColumn<int>("fault"); // DecodedPicture::Fault
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text"); // pictureFaultText, its start

    using Fault = DecodedPicture::Fault;
    const QByteArray jpeg = encoded(noise(300, 200), "JPEG");
    const QByteArray png = encoded(noise(30, 20), "PNG");
    const QByteArray tiff = encoded(noise(30, 20), "TIFF");
    const QByteArray gif = encoded(noise(30, 20), "GIF");
    QTest::newRow("JPEG") << jpeg << PictureFormat::Jpeg << int(Fault::None) << QSize(300, 200) << "";
    QTest::newRow("PNG") << png << PictureFormat::Png << int(Fault::None) << QSize(30, 20) << "";
    QTest::newRow("TIFF") << tiff << PictureFormat::Tiff << int(Fault::None) << QSize(30, 20) << "";
    // If the GIF row is skipped, the other rows still run.
    if (!gif.isEmpty()) // Qt reads GIF but writes none
        QTest::newRow("GIF") << gif << PictureFormat::Gif << int(Fault::None) << QSize(30, 20) << "";
    // Qt's reader fills the missing part with grey and calls it a picture.
    QTest::newRow("JPEG cut in half") << jpeg.left(jpeg.size() / 2) << PictureFormat::Jpeg << int(Fault::CutShort)
                                      << QSize() << "the picture is cut short";
    // 70000 is past 65535, the most a JPEG's 16-bit size fields can hold, which is why this case
    // uses a PNG.
    QTest::newRow("70000 x 10 declared") << pngDeclaring(70000, 10) << PictureFormat::Png << int(Fault::TooLarge)
                                         << QSize() << "the picture is 70000 x 10 pixels, larger than Korvane shows";
    // 12000 x 12000 x 4 bytes passes 512 MB though neither side passes 65535.
    QTest::newRow("12000 x 12000 declared") << jpegDeclaring(12000, 12000) << PictureFormat::Jpeg
                                            << int(Fault::TooLarge) << QSize()
                                            << "the picture is 12000 x 12000 pixels, larger than Korvane shows";
    // The named format's decoder only: a PNG is no JPEG, whatever it holds.
    QTest::newRow("a PNG asked as JPEG") << png << PictureFormat::Jpeg << int(Fault::Undecodable) << QSize() << "";
    // Even a valid JPEG fails when TIFF is asked for, because only the named format's decoder is
    // tried.
    QTest::newRow("a JPEG asked as TIFF") << jpeg << PictureFormat::Tiff << int(Fault::Undecodable) << QSize() << "";
    QTest::newRow("an HTML page") << QByteArray("<html>Service busy</html>") << PictureFormat::Jpeg
                                  << int(Fault::Undecodable) << QSize() << "";
    // Empty bytes must be refused as undecodable, not as cut short.
    QTest::newRow("nothing") << QByteArray() << PictureFormat::Gif << int(Fault::Undecodable) << QSize() << "";
}

void TestPictureDecoder::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PictureFormat, format);
    QFETCH(int, fault);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    const DecodedPicture decoded = decodePicture(bytes, format);
    QCOMPARE(int(decoded.fault), fault);
    // fault, ok() and a null image must agree: an image exactly when there is no fault.
    QCOMPARE(decoded.ok(), fault == int(DecodedPicture::Fault::None));
    QCOMPARE(decoded.image.isNull(), !decoded.ok());
    if (decoded.ok())
        QCOMPARE(decoded.image.size(), size);
    else
        QVERIFY2(!pictureFaultText(decoded).isEmpty(), "a refusal says why");
    // An empty text column leaves the message unchecked, beyond the rule above that any refusal
    // must have one.
    if (!text.isEmpty())
        QVERIFY2(pictureFaultText(decoded).startsWith(text), qPrintable(pictureFaultText(decoded)));
}

void TestPictureDecoder::formatOfName_data()
{
    QTest::addColumn<QString>("path");
    // The format is held as an int so that -1 can stand for no format.
    QTest::addColumn<int>("format"); // -1: none
    // The directory part of the path is ignored.
    QTest::newRow("jpg") << "/a/M31.jpg" << int(PictureFormat::Jpeg);
    // The extension is matched regardless of case.
    QTest::newRow("JPEG") << "shot.JPEG" << int(PictureFormat::Jpeg);
    QTest::newRow("gif") << "map.gif" << int(PictureFormat::Gif);
    QTest::newRow("png") << "a.png" << int(PictureFormat::Png);
    QTest::newRow("tif") << "tmp.tif" << int(PictureFormat::Tiff);
    QTest::newRow("Tiff") << "x.Tiff" << int(PictureFormat::Tiff);
    QTest::newRow("bmp") << "map.bmp" << -1;
    // A bare "jpg" has no dot, so it is a name with no extension, not a format.
    QTest::newRow("no extension") << "jpg" << -1;
}

void TestPictureDecoder::formatOfName()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    const std::optional<PictureFormat> found = pictureFormatOfName(path);
    QCOMPARE(found ? int(*found) : -1, format);
}

QTEST_GUILESS_MAIN(TestPictureDecoder)
#include "tst_picturedecoder.moc"
