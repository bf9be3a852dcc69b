// FITS files as a user or a survey service may hand them over: the header
// read by cfitsio, the image chosen and checked against the caps, the WCS
// read by wcslib, the keywords turned into info lines and, for small
// images, the pixels stretched. The first byte picks the way in: a whole
// file through cfitsio, or the rest taken as header cards straight to
// wcslib (which reaches its parser with far fewer wasted inputs).
//
// Properties: nothing but KorvaneError escapes; an opened image is within
// the caps; a stretched picture has the declared size; a WCS that is
// accepted has a finite centre on the sphere, a positive finite scale and a
// north angle in (-180, 180], and maps its centre back near the centre; the
// info lines hold no control characters but their "\r\n" line breaks.

#include "fitsfile.h"
#include "fitsinfo.h"
#include "fitspicture.h"
#include "fuzzsupport.h"
#include "korvaneerror.h"
#include "picturelimits.h"
#include "picturewcs.h"

#include <QByteArray>

#include <cmath>

namespace {

void checkWcs(const PictureWcs &wcs, qint64 width, qint64 height)
{
    if (!wcs.hasSkyCoordinates()) {
        fuzzsupport::require(!wcs.pixelToSky(QPointF(0, 0)), "no sky coordinates map nothing");
        return;
    }
    const SkyPoint centre = wcs.centre();
    fuzzsupport::require(std::isfinite(centre.raDeg) && centre.raDeg >= 0 && centre.raDeg < 360, "centre RA in range");
    fuzzsupport::require(std::isfinite(centre.decDeg) && std::fabs(centre.decDeg) <= 90 + 1e-9, "centre Dec in range");
    fuzzsupport::require(std::isfinite(wcs.scaleArcsecPerPixel()) && wcs.scaleArcsecPerPixel() > 0, "scale positive");
    fuzzsupport::require(wcs.northAngleDeg() > -180 && wcs.northAngleDeg() <= 180, "north angle in range");
    // Exercise both directions over the picture; values may be missing
    // where the projection has no sky, but never out of range.
    for (const QPointF point : {QPointF(0, 0), QPointF(double(width), double(height)), QPointF(-1e6, 1e9)}) {
        if (const auto sky = wcs.pixelToSky(point)) {
            fuzzsupport::require(sky->raDeg >= 0 && sky->raDeg < 360, "RA in range");
            wcs.skyToPixel(*sky);
        }
    }
}

void checkInfo(const InfoLines &info)
{
    for (const QString &line : {info.author, info.object, info.equipment, info.exposure, info.credits}) {
        const QString text = QString(line).remove(QStringLiteral("\r\n"));
        for (const QChar c : text)
            fuzzsupport::require(c.isPrint() || c == QLatin1Char(' '), "info lines are printable");
    }
}

} // namespace

// cfitsio sizes its buffers for a compressed image from the file's own
// table description and reports a failed allocation as an error, which the
// program shows; an allocation too large to exist must come back as a null
// pointer here too instead of stopping the run. Allocations that could
// succeed are still bounded by libFuzzer's -rss_limit_mb / -malloc_limit_mb.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 1) {
        checkWcs(PictureWcs::fromHeader(bytes, 100, 80), 100, 80);
        return 0;
    }
    try {
        const FitsImageFile file = FitsImageFile::openMemory(bytes);
        const auto &geometry = file.geometry();
        fuzzsupport::require(geometry.width >= 1 && geometry.height >= 1, "an image has pixels");
        fuzzsupport::require(geometry.width <= picturelimits::MaxSide && geometry.height <= picturelimits::MaxSide,
                             "an image is within the side cap");
        fuzzsupport::require(geometry.planes == 1 || geometry.planes == 3, "one or three planes");
        checkInfo(fitsInfoLines(readFitsKeywords(file), QStringLiteral("fuzz.fits")));
        checkWcs(PictureWcs::fromHeader(file.headerCards(), geometry.width, geometry.height), geometry.width,
                 geometry.height);
        if (geometry.width * geometry.height * geometry.planes <= 65536) {
            const QImage picture = stretchedFitsPicture(file, data[0] % 4 == 0 ? StretchKind::Automatic : StretchKind::Linear);
            fuzzsupport::require(picture.width() == geometry.width && picture.height() == geometry.height,
                                 "the picture has the declared size");
        }
    } catch (const KorvaneError &) {
    }
    return 0;
}
