#include "rasterpicture.h"

#include "filekind.h"
#include "korvaneerror.h"
#include "picturedecoder.h"
#include "picturelimits.h"

#include <QFile>
#include <QFileInfo>

QByteArray rasterFormatOf(const QString &path)
{
    const std::optional<PictureFormat> format = pictureFormatOfName(path);
    // GIF is a download's format, not one of the user's pictures.
    if (!format || *format == PictureFormat::Gif)
        return {};
    return pictureFormatName(*format);
}

QImage readRasterPicture(const QString &path)
{
    const QByteArray format = rasterFormatOf(path);
    if (format.isEmpty())
        throw KorvaneError(QStringLiteral("Korvane opens FITS, JPEG, PNG and TIFF pictures"));
    // A pipe or a device would block the read or never end.
    if (const QString other = filekind::notARegularFile(path); !other.isEmpty())
        throw KorvaneError(QStringLiteral("it is %1, not a picture file").arg(other));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(file.exists() ? QStringLiteral("the file cannot be opened: %1").arg(file.errorString())
                                         : QStringLiteral("the file does not exist"));
    // A compressed picture is far smaller than its pixels: the file itself
    // is held while it decodes, within the decoder's cap.
    if (file.size() > picturelimits::MaxEncodedBytes)
        throw KorvaneError(QStringLiteral("the file is larger than Korvane reads (%1 MB)")
                               .arg(picturelimits::MaxEncodedBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw KorvaneError(QStringLiteral("the file is empty"));
    const QString formatName = QString::fromLatin1(format).toUpper();
    // The decoder of the named format only: a file that holds another kind
    // is refused, and said to be what it is.
    const filekind::Kind kind = filekind::ofBytes(bytes.left(64));
    const bool namedKind = (kind == filekind::Kind::Jpeg && format == "jpeg")
                        || (kind == filekind::Kind::Png && format == "png")
                        || (kind == filekind::Kind::Tiff && format == "tiff");
    if (!namedKind && kind != filekind::Kind::Unknown)
        throw KorvaneError(QStringLiteral("this is not a readable %1 picture: the file holds %2")
                               .arg(formatName, filekind::describe(kind)));
    // The one decoder of outside pictures, with its limits.
    const DecodedPicture decoded = decodePicture(bytes, *pictureFormatOfName(path));
    if (decoded.fault == DecodedPicture::Fault::Undecodable)
        throw KorvaneError(
            QStringLiteral("this is not a readable %1 picture (%2)").arg(formatName, decoded.readerText));
    if (!decoded.ok())
        throw KorvaneError(pictureFaultText(decoded));
    return decoded.image;
}
