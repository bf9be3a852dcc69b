#include "picturefile.h"

#include "korvaneerror.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

QImage readPictureFile(const QString &path)
{
    QString format = QFileInfo(path).suffix().toLower();
    if (format == QLatin1String("jpg"))
        format = QStringLiteral("jpeg");
    else if (format == QLatin1String("tif"))
        format = QStringLiteral("tiff");
    // A file that cannot be opened says so, as the catalogue files do, instead
    // of the decoder's "Unable to read image data".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QImageReader reader(&file, format.toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw KorvaneError(QStringLiteral("Error loading picture %1: %2").arg(path, reader.errorString()));
    return picture;
}
