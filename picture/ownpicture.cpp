#include "ownpicture.h"

#include "fitsfile.h"
#include "fitspicture.h"
#include "wcsskymapping.h"

#include <memory>

bool takeSkyFromWcs(const PictureWcs &wcs, SourcePicture &shown)
{
    if (!wcs.hasSkyCoordinates())
        return false;
    const SkyPoint centre = wcs.centre();
    shown.sky = SourcePicture::Sky::Centre;
    shown.centreRaDeg = centre.raDeg;
    shown.centreDecDeg = centre.decDeg;
    shown.scaleArcsecPerPixel = wcs.scaleArcsecPerPixel();
    shown.skyMapping = std::make_shared<WcsSkyMapping>(wcs);
    return true;
}

SourcePicture ownSourcePicture(const LocalPicture &picture, double scaleWithoutWcs)
{
    SourcePicture shown;
    shown.picture = picture.image;
    shown.info = picture.info;
    if (!takeSkyFromWcs(picture.wcs, shown)) {
        shown.sky = SourcePicture::Sky::None;
        shown.scaleArcsecPerPixel = scaleWithoutWcs;
    }
    return shown;
}

QString skyCoordinatesNote(const PictureWcs &wcs)
{
    return wcs.hasSkyCoordinates() ? QString() : wcs.reason();
}

void takeFitsBody(const QByteArray &body, SourcePicture &shown)
{
    const FitsImageFile file = FitsImageFile::openMemory(body);
    QImage picture = stretchedFitsPicture(file, StretchKind::Automatic);
    const PictureWcs wcs = PictureWcs::fromHeader(file.headerCards(), file.geometry().width, file.geometry().height);
    shown.picture = std::move(picture);
    shown.skyMapping.reset();
    takeSkyFromWcs(wcs, shown);
}
