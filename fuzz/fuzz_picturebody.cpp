// Downloaded bodies decoded as pictures, the way the download routines do
// (JPEG for DownloadPicture, GIF for DownloadGifPicture: the format fixed,
// never guessed from the content) and the way the Moon's high-resolution
// picture is read back from "tmp.tif". A decoded picture has pixels, a
// positive size and stays within Qt's allocation limit for the reader;
// time and memory stay bounded (libFuzzer's -timeout and -rss_limit_mb).

#include "fuzzsupport.h"
#include "korvaneerror.h"
#include "picturefile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

namespace {

QGuiApplication *application = nullptr;

void requireSound(const QImage &picture)
{
    if (picture.isNull())
        return;
    fuzzsupport::require(picture.width() > 0 && picture.height() > 0, "a decoded picture has a positive size");
    const double megabytes = double(picture.sizeInBytes()) / (1024 * 1024);
    fuzzsupport::require(megabytes <= QImageReader::allocationLimit(), "a decoded picture is within the limit");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::useOffscreenPlatform();
    application = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
    case 1: {
        QBuffer buffer;
        buffer.setData(body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, data[0] % 3 == 0 ? "jpeg" : "gif");
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        requireSound(reader.read());
        break;
    }
    case 2: {
        const QString path = fuzzsupport::writeScratch(QStringLiteral("tmp.tif"), data + 1, size - 1);
        try {
            requireSound(readPictureFile(path));
        } catch (const KorvaneError &) {
        }
        break;
    }
    }
    return 0;
}
