#include "localpicture.h"

#include "fitsfile.h"
#include "fitsinfo.h"
#include "fitspicture.h"
#include "korvaneerror.h"
#include "rasterpicture.h"

#include <QFileInfo>

QString localPictureFilter()
{
    return QStringLiteral("Pictures (*.fits *.fit *.fts *.fz *.jpg *.jpeg *.png *.tif *.tiff);;"
                          "FITS (*.fits *.fit *.fts *.fz);;JPEG (*.jpg *.jpeg);;PNG (*.png);;TIFF (*.tif *.tiff)");
}

bool isFitsPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("fits") || suffix == QLatin1String("fit") || suffix == QLatin1String("fts")
        || suffix == QLatin1String("fz");
}

LocalPicture openLocalPicture(const QString &path, StretchKind stretch)
{
    const QString fileName = QFileInfo(path).fileName();
    LocalPicture picture;
    try {
        if (isFitsPath(path)) {
            auto file = std::make_shared<const FitsImageFile>(FitsImageFile::openFile(path));
            picture.image = stretchedFitsPicture(*file, stretch);
            picture.wcs = PictureWcs::fromHeader(file->headerCards(), file->geometry().width, file->geometry().height);
            picture.info = fitsInfoLines(readFitsKeywords(*file), fileName);
            picture.isFits = true;
            picture.fitsFile = std::move(file);
        } else {
            picture.image = readRasterPicture(path);
            picture.info = plainPictureInfoLines(fileName);
        }
    } catch (const KorvaneError &error) {
        throw KorvaneError(QStringLiteral("Error loading picture %1: %2").arg(fileName, error.message()));
    }
    return picture;
}
