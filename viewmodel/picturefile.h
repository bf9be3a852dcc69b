#pragma once

#include <QImage>
#include <QString>

// Decodes a picture file by the kind its extension names (.jpg, .gif,
// .tif). Throws KorvaneError "Cannot open file "<path>". <reason>" when the
// file is missing or cannot be opened, and "Error loading picture <path>:
// <reason>" when it is not such a picture or has no pixels.
QImage readPictureFile(const QString &path);

// The same decoding of a file's bytes already read from `path` (whose
// extension names the kind, and which the errors name).
QImage decodePictureBytes(const QString &path, const QByteArray &bytes);
