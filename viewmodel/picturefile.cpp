#include "picturefile.h"

#include "korvaneerror.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

QByteArray formatOf(const QString &path)
{
    QString format = QFileInfo(path).suffix().toLower();
    if (format == QLatin1String("jpg"))
        format = QStringLiteral("jpeg");
    else if (format == QLatin1String("tif"))
        format = QStringLiteral("tiff");
    return format.toLatin1();
}

QImage decode(const QString &path, QIODevice &device)
{
    QImageReader reader(&device, formatOf(path));
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw KorvaneError(QStringLiteral("Error loading picture %1: %2").arg(path, reader.errorString()));
    return picture;
}

} // namespace

QImage readPictureFile(const QString &path)
{
    // A file that cannot be opened says so, as the catalogue files do, instead
    // of the decoder's "Unable to read image data".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return decode(path, file);
}

QImage decodePictureBytes(const QString &path, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(path, buffer);
}
