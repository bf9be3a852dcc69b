#pragma once

#include <QImage>
#include <QString>

// Decodes a picture file by the kind its extension names (.jpg, .gif,
// .tif). Throws KorvaneError "Error loading picture <path>: <reason>" when
// the file is missing, unreadable, not such a picture or has no pixels.
QImage readPictureFile(const QString &path);
