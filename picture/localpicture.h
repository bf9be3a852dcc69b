#pragma once

#include "fitspointing.h"
#include "infolines.h"
#include "picturewcs.h"
#include "readprogress.h"
#include "stretch.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class FitsImageFile;

// What tells one state of a file from another: a file written again or
// replaced since it was read differs in one of these.
struct FileIdentity
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // the inode's status change
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file at `path` now; nullopt when it is gone or no
// regular file.
std::optional<FileIdentity> fileIdentity(const QString &path);


// A picture from one of the user's files, ready for the image window: the
// displayable picture, its sky coordinates where the file carries them
// (FITS with a world coordinate system) and the five info lines.
struct LocalPicture
{
    QImage image;
    // A large grey picture's reduced copies (reducedcopies.h), made with it
    // so that its first view needs none made while the window waits.
    std::vector<QImage> reducedCopies;
    PictureWcs wcs;  // no sky coordinates for JPEG, PNG, TIFF and FITS without a WCS
    InfoLines info;
    std::optional<FitsPointing> pointing; // a FITS header's RA/DEC or OBJCTRA/OBJCTDEC
    bool isFits = false;
    // A FITS file stays open so that its picture can be stretched again
    // without the pixels being held: the display stretch reads them in
    // strips (null for the other formats).
    std::shared_ptr<const FitsImageFile> fitsFile;
    // The file as it was when it was read, so that a new stretch can tell
    // whether the pixels it would read are still the ones shown.
    QString path;
    FileIdentity identity;
};

// The open dialog's filter for the files openLocalPicture reads.
QString localPictureFilter();

// True for the FITS extensions: ".fits", ".fit", ".fts", tile-compressed
// ".fz" (also ".fits.fz"), and ".fits.gz", ".fit.gz", ".fts.gz". Which kind
// of FITS a file is (plain, tile-compressed, gzip-compressed) is read from
// its content, as cfitsio reads it, not from its name.
bool isFitsPath(const QString &path);

// Reads a FITS, JPEG, PNG or TIFF file (by its extension). Raises
// KorvaneError "Error loading picture <file name>: <reason>". A WCS the
// program cannot use is no error: the picture comes without sky
// coordinates and wcs.reason() says why. With `progress` it may run on a
// worker thread: it reports there and stops (PictureReadCancelled) when
// asked to.
LocalPicture openLocalPicture(const QString &path, StretchKind stretch = StretchKind::Automatic,
                              ReadProgress *progress = nullptr);

// A new stretch of the FITS picture `shown` was read from, from the file it
// keeps open, after checking that the file is still the one read (same
// size, times and inode): otherwise the file is read anew whole (header,
// sky coordinates and info too), as it is now. Raises KorvaneError "Error
// loading picture <file name>: <reason>" when it cannot be read.
LocalPicture restretchedLocalPicture(const LocalPicture &shown, StretchKind stretch, bool &readAnew,
                                     ReadProgress *progress = nullptr);
