#include "rasterpicture.h"

#include "filekind.h"
#include "korvaneerror.h"
#include "picturelimits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

QByteArray rasterFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    if (suffix == QLatin1String("png"))
        return "png";
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return "tiff";
    return {};
}

bool jpegEndsWhole(const QByteArray &bytes)
{
    const qsizetype scan = bytes.lastIndexOf(QByteArrayLiteral("\xff\xda"));
    return scan >= 0 && bytes.indexOf(QByteArrayLiteral("\xff\xd9"), scan + 2) >= 0;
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
    // is held while it decodes, within the same cap.
    if (file.size() > picturelimits::MaxDisplayBytes)
        throw KorvaneError(QStringLiteral("the file is larger than Korvane reads (%1 MB)")
                               .arg(picturelimits::MaxDisplayBytes / (1024 * 1024)));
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
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);

    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();
    if (declared.isValid()) {
        const qint64 bytesNeeded = qint64(declared.width()) * declared.height() * 4;
        if (declared.width() > picturelimits::MaxSide || declared.height() > picturelimits::MaxSide
            || bytesNeeded > picturelimits::MaxDisplayBytes) {
            throw KorvaneError(QStringLiteral("the picture is %1 x %2 pixels, larger than Korvane shows")
                                   .arg(declared.width())
                                   .arg(declared.height()));
        }
    }
    QImage picture = reader.read();
    if (picture.isNull())
        throw KorvaneError(QStringLiteral("this is not a readable %1 picture (%2)").arg(formatName, reader.errorString()));
    if ((declared.isValid() && picture.size() != declared) || (format == "jpeg" && !jpegEndsWhole(bytes)))
        throw KorvaneError(QStringLiteral("the picture is cut short"));
    return picture;
}
