#include "picturefile.h"

#include "korvaneerror.h"
#include "picturedecoder.h"
#include "picturelimits.h"

#include <QFile>

namespace {

QImage decode(const QString &path, const QByteArray &bytes)
{
    const std::optional<PictureFormat> format = pictureFormatOfName(path);
    if (!format)
        throw KorvaneError(QStringLiteral("Error loading picture %1: Unsupported image format").arg(path));
    const DecodedPicture decoded = decodePicture(bytes, *format);
    if (!decoded.ok())
        throw KorvaneError(QStringLiteral("Error loading picture %1: %2").arg(path, pictureFaultText(decoded)));
    return decoded.image;
}

} // namespace

QImage readPictureFile(const QString &path)
{
    // A file that cannot be opened says so, as the catalogue files do, instead
    // of the decoder's "Unable to read image data".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A file past the decoder's cap is refused before it is held.
    if (file.size() > picturelimits::MaxEncodedBytes) {
        DecodedPicture tooMany;
        tooMany.fault = DecodedPicture::Fault::TooManyBytes;
        throw KorvaneError(QStringLiteral("Error loading picture %1: %2").arg(path, pictureFaultText(tooMany)));
    }
    return decode(path, file.readAll());
}

QImage decodePictureBytes(const QString &path, const QByteArray &bytes)
{
    return decode(path, bytes);
}
