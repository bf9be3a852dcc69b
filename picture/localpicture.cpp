/*
 * Opens a picture file from disk for display, and restretches a FITS picture already shown.
 * openLocalPicture picks the FITS or the raster path by file ending and prefixes any KorvaneError
 * with the file name. The FITS path keeps the open FitsImageFile, together with the file identity
 * recorded before reading. restretchedLocalPicture compares the current identity with that record,
 * reusing the kept file only when they match and otherwise reopening it.
 */
#include "localpicture.h"

#include "filekind.h"
#include "fitsfile.h"
#include "fitsinfo.h"
#include "fitspicture.h"
#include "korvaneerror.h"
#include "openablefile.h"
#include "rasterpicture.h"
#include "reducedcopies.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString localPictureFilter()
{
    // "Pictures (every ending);;FITS (...);;JPEG (...);;...", from the one
    // list the command line and dropped files are judged by too.
    QStringList every;
    // Each kind gives one entry such as "Name (*.a *.b)", and all its patterns also join the
    // combined first entry.
    QStringList kinds;
    for (const openablefile::PictureKind &kind : openablefile::pictureKinds()) {
        QStringList patterns;
        for (const QString &ending : kind.endings)
            patterns << QLatin1Char('*') + ending;
        every << patterns;
        kinds << QStringLiteral("%1 (%2)").arg(kind.name, patterns.join(QLatin1Char(' ')));
    }
    return QStringLiteral("Pictures (%1);;%2").arg(every.join(QLatin1Char(' ')), kinds.join(QStringLiteral(";;")));
}

bool isFitsPath(const QString &path)
{
    // Judged by the file name's ending alone, not by its content.
    return openablefile::endsWithAny(QFileInfo(path).fileName(), openablefile::fitsEndings());
}

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat status;
    // A failed stat or anything other than a regular file, such as a directory, gives nothing.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    FileIdentity identity;
    identity.size = qint64(status.st_size);
    // Nanoseconds since the epoch: 12 s and 500 ns gives 12000000500. The change time is kept too,
    // so a rewrite that restores the modification time still differs.
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    // Inode and device differ when another file has replaced this one under the same name.
    identity.inode = quint64(status.st_ino);
    identity.device = quint64(status.st_dev);
    return identity;
}

namespace {

[[noreturn]] void failLoading(const QString &fileName, const QString &reason)
{
    throw KorvaneError(QStringLiteral("Error loading picture %1: %2").arg(fileName, reason));
}

} // namespace

LocalPicture openLocalPicture(const QString &path, StretchKind stretch, ReadProgress *progress)
{
    const QString fileName = QFileInfo(path).fileName();
    LocalPicture picture;
    picture.path = path;
    try {
        // Taken before the pixels are read: a change while they are read
        // shows at the next stretch.
        if (const auto identity = fileIdentity(path))
            picture.identity = *identity;
        if (isFitsPath(path)) {
            // Shared and const, so copies of this LocalPicture read the same open file when
            // restretched.
            auto file = std::make_shared<const FitsImageFile>(FitsImageFile::openFile(path));
            picture.image = stretchedFitsPicture(*file, stretch, progress);
            picture.reducedCopies = reducedcopies::downTo(picture.image);
            picture.wcs = PictureWcs::fromHeader(file->headerCards(), file->geometry().width, file->geometry().height);
            picture.info = fitsInfoLines(readFitsKeywords(*file), fileName);
            picture.pointing = fitsPointing(*file);
            picture.isFits = true;
            picture.fitsFile = std::move(file);
        } else {
            picture.image = readRasterPicture(path);
            picture.info = plainPictureInfoLines(fileName);
        }
    } catch (const KorvaneError &error) {
        // Only KorvaneError is rethrown with the file name; any other exception passes on
        // unchanged.
        failLoading(fileName, error.message());
    }
    return picture;
}

LocalPicture restretchedLocalPicture(const LocalPicture &shown, StretchKind stretch, bool &readAnew,
                                     ReadProgress *progress)
{
    const QString fileName = QFileInfo(shown.path).fileName();
    const std::optional<FileIdentity> now = fileIdentity(shown.path);
    if (!now) {
        const QString other = filekind::notARegularFile(shown.path);
        failLoading(fileName, other.isEmpty() ? QStringLiteral("the file is no longer there")
                                              : QStringLiteral("it is %1 now, not a FITS file").arg(other));
    }
    // Raster pictures keep no FITS file, so they are always read anew, and so is a FITS file whose
    // identity has changed.
    readAnew = !shown.fitsFile || *now != shown.identity;
    if (readAnew)
        return openLocalPicture(shown.path, stretch, progress);
    // The copy keeps identity, WCS, info and pointing; only the image and its reduced copies are
    // replaced.
    LocalPicture picture = shown;
    try {
        picture.image = stretchedFitsPicture(*shown.fitsFile, stretch, progress);
        picture.reducedCopies = reducedcopies::downTo(picture.image);
    } catch (const KorvaneError &error) {
        failLoading(fileName, error.message());
    }
    return picture;
}
