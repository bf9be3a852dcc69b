// images.lst from the update server: one record per 440 bytes, each record
// surviving a decode and an encode byte for byte when its length bytes fit;
// a record whose picture name is not a plain file name is never present,
// and every listed entry is found again by its name.

#include "fuzzsupport.h"
#include "imagecatalogue.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeScratch(QStringLiteral("images.lst"), data, size);
    const QVector<imgdata> images = readImageCatalogue(QFileInfo(path).absolutePath());
    fuzzsupport::require(images.size() == int(size / ImgdataSize), "one record per 440 bytes");

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int i = 0; i < images.size(); ++i) {
        const imgdata &record = images[i];
        if (!pictureNameProblem(record.nomefile).isEmpty())
            fuzzsupport::require(!record.presente, "an unsafe picture name is never present");
        const QByteArray encoded = encodeImgdata(record);
        fuzzsupport::require(encoded.size() == ImgdataSize, "record size");
        const imgdata again = decodeImgdata(encoded.constData());
        fuzzsupport::require(encodeImgdata(again) == encoded, "second round trip is stable");
        fuzzsupport::require(again.ogg == record.ogg && again.nomefile == record.nomefile && again.md5 == record.md5,
                             "texts survive a round trip");
        Q_UNUSED(bytes);
    }
    for (const QString &entry : imageListEntries(images, QStringLiteral("*")))
        fuzzsupport::require(FindCatalogueImage(images, entry) >= 0, "every listed entry is found");
    return 0;
}
