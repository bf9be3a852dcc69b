// images.wcs from the update server, beside images.lst: every entry kept
// survives a write and a read unchanged, and its coordinates, taken through
// wcslib as a catalogue picture's are, map the picture's centre to the sky
// and back to the centre.

#include "cataloguesky.h"
#include "cataloguewcs.h"
#include "fuzzsupport.h"
#include "imagecatalogue.h"

#include <QFileInfo>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeScratch(QString::fromLatin1(cataloguewcs::FileName), data, size);
    const QHash<QString, cataloguewcs::PictureSky> entries = cataloguewcs::read(QFileInfo(path).absolutePath());
    if (qint64(size) > cataloguewcs::MaxFileBytes)
        fuzzsupport::require(entries.isEmpty(), "an oversized file is not read");
    fuzzsupport::require(cataloguewcs::parse(cataloguewcs::format(entries, entries.keys())) == entries,
                         "entries survive a write and a read");

    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const cataloguewcs::PictureSky &sky = it.value();
        fuzzsupport::require(pictureNameProblem(it.key()).isEmpty(), "every name is a plain file name");
        const PictureWcs wcs = catalogueWcs(sky, QSize(sky.width, sky.height));
        fuzzsupport::require(!catalogueWcs(sky, QSize(sky.width + 1, sky.height)).hasSkyCoordinates(),
                             "another size gets no coordinates");
        if (!wcs.hasSkyCoordinates())
            continue;
        const QPointF middle(sky.width / 2.0, sky.height / 2.0);
        const auto centre = wcs.pixelToSky(middle);
        fuzzsupport::require(bool(centre), "the centre has a sky position");
        const auto back = wcs.skyToPixel(*centre);
        if (back && wcs.scaleArcsecPerPixel() > 1e-3 && wcs.scaleArcsecPerPixel() < 1e5)
            fuzzsupport::require(std::hypot(back->x() - middle.x(), back->y() - middle.y()) < 1e-3 * (1 + sky.width + sky.height),
                                 "the centre maps back to itself");
    }
    return 0;
}
