// Picture bytes from outside the program through the one decoder
// (picturebytes/picturedecoder.h), as the downloads and the picture cache
// use it (JPEG for DownloadPicture, GIF for DownloadGifPicture, TIFF for the
// Moon's high-resolution picture: the format fixed, never guessed from the
// content), and as a catalogue picture is read from its file ("tmp.tif").
// A decoded picture has pixels, the size its bytes declared, a size within
// picturelimits and Qt's allocation limit; a JPEG taken runs whole to its
// end-of-image marker; time and memory stay bounded (libFuzzer's -timeout
// and -rss_limit_mb).

#include "fuzzsupport.h"
#include "jpegend.h"
#include "korvaneerror.h"
#include "picturedecoder.h"
#include "picturefile.h"
#include "picturelimits.h"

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
    fuzzsupport::require(picture.width() <= picturelimits::MaxSide && picture.height() <= picturelimits::MaxSide,
                         "a decoded picture's sides are within the limit");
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
    switch (data[0] % 4) {
    case 0:
    case 1:
    case 2: {
        const PictureFormat format =
            data[0] % 4 == 0 ? PictureFormat::Jpeg : data[0] % 4 == 1 ? PictureFormat::Gif : PictureFormat::Tiff;
        const DecodedPicture decoded = decodePicture(body, format);
        fuzzsupport::require(decoded.ok() != decoded.image.isNull(), "a picture exactly when nothing is wrong");
        if (decoded.ok()) {
            requireSound(decoded.image);
            if (decoded.declared.isValid())
                fuzzsupport::require(decoded.image.size() == decoded.declared, "a picture has the size it declared");
            if (format == PictureFormat::Jpeg && body.startsWith("\xFF\xD8"))
                fuzzsupport::require(jpegRunsToItsEnd(body), "a JPEG taken runs to its end");
        }
        break;
    }
    case 3: {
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
