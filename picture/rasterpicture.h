#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG, PNG and TIFF pictures from the user's files, decoded by the format
// the extension names (never guessed from the content) through the one
// decoder of outside pictures (picturedecoder.h): the size the file declares
// checked against picturelimits before decoding, a JPEG cut short of its
// end-of-image marker refused. A file of another kind (a JPEG named ".tif"), an
// empty file or a named pipe is refused with what it is. Failures raise
// KorvaneError with the reason alone.
QImage readRasterPicture(const QString &path);

// The Qt format name for a file's extension ("jpeg", "png", "tiff"), or
// empty when it names none of them.
QByteArray rasterFormatOf(const QString &path);
