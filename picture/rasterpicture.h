#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG, PNG and TIFF pictures from the user's files, decoded by the format
// the extension names (never guessed from the content). The size the file
// declares is checked against picturelimits before decoding, and the
// picture must have decoded whole: Qt's JPEG reader fills a cut-off file
// with grey without failing, so a JPEG must also end its last scan with the
// end-of-image marker. A file of another kind (a JPEG named ".tif"), an
// empty file or a named pipe is refused with what it is. Failures raise
// KorvaneError with the reason alone.
QImage readRasterPicture(const QString &path);

// The Qt format name for a file's extension ("jpeg", "png", "tiff"), or
// empty when it names none of them.
QByteArray rasterFormatOf(const QString &path);

// True when the JPEG's last scan (start-of-scan marker) is followed by an
// end-of-image marker. Inside a scan's coded data 0xFF is always stuffed
// (FF 00) or a restart marker, so neither marker can appear there by chance.
bool jpegEndsWhole(const QByteArray &bytes);
