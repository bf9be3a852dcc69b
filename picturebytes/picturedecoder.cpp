/*
 * Decodes picture bytes in one named format, and refuses them before decoding when the bytes or
 * their declared size pass picturelimits or a JPEG does not run to its end. After decoding it also
 * refuses a picture whose size differs from the one it declared. Each refusal is a DecodedPicture
 * carrying a Fault, which pictureFaultText turns into words. The two format helpers map a file
 * suffix to a format and a format to the reader's name.
 */
#include "picturedecoder.h"

#include "jpegend.h"
#include "picturelimits.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace {

bool declaredTooLarge(const QSize &declared)
{
    // Four bytes a pixel, counted in 64 bits: 20,000 x 20,000 declares 1,600,000,000 bytes, over
    // the 512 MB cap, though each side is under MaxSide.
    const qint64 bytesNeeded = qint64(declared.width()) * declared.height() * 4;
    return declared.width() > picturelimits::MaxSide || declared.height() > picturelimits::MaxSide
           || bytesNeeded > picturelimits::MaxDisplayBytes;
}

DecodedPicture fault(DecodedPicture::Fault what, const QSize &declared = {}, const QString &readerText = {})
{
    DecodedPicture decoded;
    decoded.fault = what;
    decoded.declared = declared;
    decoded.readerText = readerText;
    return decoded;
}

} // namespace

DecodedPicture decodePicture(const QByteArray &bytes, PictureFormat format)
{
    using Fault = DecodedPicture::Fault;
    // Checked before any reader is made.
    if (bytes.size() > picturelimits::MaxEncodedBytes)
        return fault(Fault::TooManyBytes);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, pictureFormatName(format));
    // Both off: only the named format's handler reads, so bytes of another kind fail instead of
    // decoding as what they are.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);

    // The size the header declares, read before any pixel is allocated.
    const QSize declared = reader.size();
    // A header the reader cannot size gives an invalid size and skips this check, leaving the read
    // itself to fail or pass.
    if (declared.isValid() && declaredTooLarge(declared))
        return fault(Fault::TooLarge, declared);
    // Bytes that do not even start as a JPEG are left to the reader, which
    // says what it makes of them.
    if (format == PictureFormat::Jpeg && bytes.startsWith("\xFF\xD8") && !jpegRunsToItsEnd(bytes))
        return fault(Fault::CutShort, declared);

    DecodedPicture decoded;
    decoded.declared = declared;
    decoded.image = reader.read();
    if (decoded.image.isNull())
        return fault(Fault::Undecodable, declared, reader.errorString());
    // A picture with fewer rows or columns than its header declared has stopped early.
    if (declared.isValid() && decoded.image.size() != declared)
        return fault(Fault::CutShort, declared);
    return decoded;
}

QString pictureFaultText(const DecodedPicture &decoded)
{
    using Fault = DecodedPicture::Fault;
    switch (decoded.fault) {
    case Fault::None: return {};
    case Fault::TooManyBytes:
        // The byte cap divided by 1024 x 1024, which is 512 with today's cap.
        return QStringLiteral("the file is larger than Korvane reads (%1 MB)")
            .arg(picturelimits::MaxEncodedBytes / (1024 * 1024));
    case Fault::TooLarge:
        return QStringLiteral("the picture is %1 x %2 pixels, larger than Korvane shows")
            .arg(decoded.declared.width())
            .arg(decoded.declared.height());
    case Fault::CutShort: return QStringLiteral("the picture is cut short");
    case Fault::Undecodable: return decoded.readerText;
    }
    return decoded.readerText;
}

std::optional<PictureFormat> pictureFormatOfName(const QString &path)
{
    // Only the text after the last dot counts, so "scan.fits.JPG" is a JPEG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return PictureFormat::Jpeg;
    if (suffix == QLatin1String("gif"))
        return PictureFormat::Gif;
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return PictureFormat::Tiff;
    return std::nullopt;
}

QByteArray pictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Png: return "png";
    case PictureFormat::Tiff: return "tiff";
    }
    return {};
}
