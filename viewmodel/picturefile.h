#pragma once

#include <QImage>
#include <QString>

// Decodes a picture file (a catalogue picture, the placeholder) by the kind
// its extension names (.jpg, .gif, .png, .tif), through the one decoder of
// outside pictures and its limits (picturedecoder.h). Throws KorvaneError
// "Cannot open file "<path>". <reason>" when the file is missing or cannot
// be opened, and "Error loading picture <path>: <reason>" when it is not
// such a picture, has no pixels, is past the limits or is cut short.
QImage readPictureFile(const QString &path);

// The same decoding of a file's bytes already read from `path` (whose
// extension names the kind, and which the errors name).
QImage decodePictureBytes(const QString &path, const QByteArray &bytes);
