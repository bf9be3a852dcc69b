/*
 * Decodes a body as a JPEG or a GIF, the format given by the caller, never guessed. A failure
 * returns a null image and leaves the reason in errorText.
 */
#include "picturebody.h"

#include "jpegend.h"

#include <QBuffer>
#include <QImageReader>

QImage decodePictureBody(const QByteArray &bytes, PictureBodyFormat format, QString &errorText)
{
    const bool jpeg = format == PictureBodyFormat::Jpeg;
    // A body that starts as a JPEG but stops before its end is refused before decoding.
    if (jpeg && bytes.startsWith("\xFF\xD8") && !jpegRunsToItsEnd(bytes)) {
        errorText = QStringLiteral("The JPEG picture is cut short");
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, jpeg ? "jpeg" : "gif");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        errorText = reader.errorString();
    return image;
}
