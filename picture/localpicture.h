#pragma once

#include "infolines.h"
#include "picturewcs.h"
#include "stretch.h"

#include <QImage>
#include <QString>

#include <memory>

class FitsImageFile;

// A picture from one of the user's files, ready for the image window: the
// displayable picture, its sky coordinates where the file carries them
// (FITS with a world coordinate system) and the five info lines.
struct LocalPicture
{
    QImage image;
    PictureWcs wcs;  // no sky coordinates for JPEG, PNG, TIFF and FITS without a WCS
    InfoLines info;
    bool isFits = false;
    // A FITS file stays open so that its picture can be stretched again
    // without the pixels being held: the display stretch reads them in
    // strips (null for the other formats).
    std::shared_ptr<const FitsImageFile> fitsFile;
};

// The open dialog's filter for the files openLocalPicture reads.
QString localPictureFilter();

// True for the FITS extensions: ".fits", ".fit", ".fts", and tile-compressed
// ".fz" (also ".fits.fz").
bool isFitsPath(const QString &path);

// Reads a FITS, JPEG, PNG or TIFF file (by its extension). Raises
// KorvaneError "Error loading picture <file name>: <reason>". A WCS the
// program cannot use is no error: the picture comes without sky
// coordinates and wcs.reason() says why.
LocalPicture openLocalPicture(const QString &path, StretchKind stretch = StretchKind::Automatic);
