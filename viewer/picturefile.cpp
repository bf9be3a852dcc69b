#include "picturefile.h"

#include "korvaneerror.h"

#include <QFileInfo>
#include <QImageReader>

QImage readPictureFile(const QString &path)
{
    QString format = QFileInfo(path).suffix().toLower();
    if (format == QLatin1String("jpg"))
        format = QStringLiteral("jpeg");
    else if (format == QLatin1String("tif"))
        format = QStringLiteral("tiff");
    QImageReader reader(path, format.toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw KorvaneError(QStringLiteral("Error loading picture %1: %2").arg(path, reader.errorString()));
    return picture;
}
