/*
 * Turns either a picture from the user's files or a survey's FITS reply into the SourcePicture the
 * image window shows. takeSkyFromWcs is the shared step: when the header's WCS gives sky
 * coordinates it sets the centre, the scale and a WcsSkyMapping. ownSourcePicture and takeFitsBody
 * each handle the no-sky case differently.
 */
#include "ownpicture.h"

#include "fitsfile.h"
#include "fitspicture.h"
#include "sexagesimal.h"
#include "wcsskymapping.h"

#include <QFileInfo>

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
    // The mapping keeps its own PictureWcs copy, which shares the wcslib structure and its mutex
    // with `wcs`.
    shown.skyMapping = std::make_shared<WcsSkyMapping>(wcs);
    return true;
}

QString centreLine(const SkyPoint &centre)
{
    return QStringLiteral("Centre ") + sexagesimal::raText(centre.raDeg) + QLatin1Char(' ')
         + sexagesimal::decText(centre.decDeg);
}

SourcePicture ownSourcePicture(const LocalPicture &picture, double scaleWithoutWcs)
{
    SourcePicture shown;
    shown.picture = picture.image;
    shown.reducedCopies = picture.reducedCopies;
    shown.info = picture.info;
    // Named by its path, so that a framing on it can be saved and opened
    // again (never fetched: the plan names its digest too).
    if (!picture.path.isEmpty()) {
        shown.origin = PictureSource::File;
        shown.request = QFileInfo(picture.path).absoluteFilePath();
    }
    if (picture.pointing)
        shown.pointing = skyposition::SkyPoint{picture.pointing->raDeg, picture.pointing->decDeg};
    const auto addLine = [](QString &lines, const QString &line) {
        // The CRLF goes only between lines, so an empty Object line gets no leading separator: ""
        // plus "Centre …" stays "Centre …".
        lines += (lines.isEmpty() ? QString() : QStringLiteral("\r\n")) + line;
    };
    if (takeSkyFromWcs(picture.wcs, shown)) {
        // Below the object (the framing plan takes the first line as its
        // target).
        addLine(shown.info.object, centreLine(picture.wcs.centre()));
    } else {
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
    // All reading and parsing happens before `shown` is touched, so a body that fails to open or
    // stretch leaves `shown` as it was.
    const FitsImageFile file = FitsImageFile::openMemory(body);
    QImage picture = stretchedFitsPicture(file, StretchKind::Automatic);
    const PictureWcs wcs = PictureWcs::fromHeader(file.headerCards(), file.geometry().width, file.geometry().height);
    shown.picture = std::move(picture);
    // Dropped first so that a reply without usable sky keeps the request's centre and scale but no
    // stale mapping.
    shown.skyMapping.reset();
    takeSkyFromWcs(wcs, shown);
}
